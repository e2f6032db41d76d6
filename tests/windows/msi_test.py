#!/usr/bin/python3
"""The Windows installer: its tables, read with msitools' msiinfo, and installs, upgrades and
uninstalls under Wine. On Windows 7 the install is refused with its message. After an install the
files are in C:\\Program Files\\Netlocus as they were staged, the Start menu has the shortcut
"Netlocus" to the program, and Add/Remove Programs has the product with its version and maker; a
rebuild of the same version and a later version each replace the installed one, and an earlier
version is refused over a later one; after the uninstall none of it is left.

    msi_test.py --staging DIR --wxs netlocus.wxs --version V --manufacturer M \\
                --message-box-reader messageboxreader.exe NETLOCUS.msi

DIR is the folder the installer was built from (wixl's SourceDir); the rebuild and the later
version are built from the same description, the later one with the third number of the version
one higher (Windows Installer does not compare the fourth). The message box reader is
tests/windows/messageboxreader.cpp, built for Windows. The Wine steps run
tests/windows/msi-steps.bat inside one "$NETLOCUS_WINE_RUN" (tests/wine/wine-run.sh), so run this
inside tests/netns/netns-run.sh, on a display (tests/wine/wine-display.sh), where Windows
Installer shows its message boxes.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# Never to change: Windows Installer knows a later version of Netlocus by it.
UPGRADE_CODE = "{D76F8D8C-5B69-496C-884C-2A62CEC1B950}"
INSTALLED_FILES = ["README.txt", "copyright.txt", "netlocus-scan.exe", "netlocus-scan.txt",
                   "netlocus.exe"]
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
# msiexec's exit status for a reboot that the installer asks for: a success as well.
SUCCESS = (0, 3010)
ERROR_INSTALL_FAILURE = 1603
# The launch conditions: the oldest Windows that the program starts on, and no downgrade.
WINDOWS_10 = ("Installed OR WINDOWSBUILDNUMBER >= 15063",
              "Netlocus needs Windows 10 version 1703 or later.")
NO_DOWNGRADE = ("NOT WIX_DOWNGRADE_DETECTED", "A later version of Netlocus is already installed.")
# The ceiling for the whole Wine run: ten msiexec runs take some seconds each on a quiet machine.
WINE_CEILING = 600

options = None


def msiinfo(*arguments, cwd=None):
    return subprocess.run(["msiinfo", *arguments], check=True, capture_output=True, text=True,
                          cwd=cwd).stdout


def table(msi, name):
    """A table's rows as lists of strings (msiinfo prints names, types and key before them).
    msiinfo writes a table's binary streams (the Icon table's) into the folder it runs in."""
    with tempfile.TemporaryDirectory() as streams:
        lines = msiinfo("export", os.path.abspath(msi), name, cwd=streams).splitlines()
    return [line.split("\t") for line in lines[3:]]


def properties(msi):
    return {row[0]: row[1] for row in table(msi, "Property")}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_registry_export(path):
    """A .reg file of reg export: {key: {value name: text as written}}."""
    keys = {}
    key = None
    with open(path, encoding="utf-16") as file:
        for line in file.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                key = keys.setdefault(line[1:-1], {})
            elif key is not None and line.startswith('"'):
                name, _, value = line.partition("=")
                key[name.strip('"')] = value.strip('"') if value.startswith('"') else value
    return keys


def products(look):
    """The uninstall entries of Netlocus that a look found: {ProductCode: values}."""
    keys = read_registry_export(os.path.join(look, "uninstall.reg"))
    return {key[len(UNINSTALL_KEY):]: values for key, values in keys.items()
            if key.startswith(UNINSTALL_KEY) and values.get("DisplayName") == "Netlocus"}


class Tables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.msi = options.msi
        cls.properties = properties(cls.msi)
        cls.sequence = {row[0]: (row[1], int(row[2]))
                        for row in table(cls.msi, "InstallExecuteSequence")}

    def test_product(self):
        for name, expected in (("ProductName", "Netlocus"),
                               ("ProductVersion", options.version),
                               ("Manufacturer", options.manufacturer),
                               ("UpgradeCode", UPGRADE_CODE),
                               ("ARPPRODUCTICON", "netlocus.ico")):
            with self.subTest(name=name):
                self.assertEqual(self.properties.get(name), expected)
        self.assertRegex(self.properties.get("ProductCode", ""), r"^\{[0-9A-F-]{36}\}$")
        # The project has no web address, so Add/Remove Programs names none.
        self.assertNotIn("ARPURLINFOABOUT", self.properties)

    def test_a_64_bit_package_for_every_user(self):
        self.assertEqual(self.properties.get("ALLUSERS"), "1")
        self.assertIn("Template: x64;1033", msiinfo("suminfo", self.msi).splitlines())
        directories = {row[0]: row[1:] for row in table(self.msi, "Directory")}
        self.assertEqual(directories["INSTALLDIR"], ["ProgramFiles64Folder", "Netlocus"])
        msidbComponentAttributes64bit = 256
        for component, _, directory, attributes, _, _ in table(self.msi, "Component"):
            with self.subTest(component=component):
                self.assertEqual(directory, "INSTALLDIR")
                self.assertTrue(int(attributes) & msidbComponentAttributes64bit)

    def test_files(self):
        names = sorted(row[2] for row in table(self.msi, "File"))
        self.assertEqual(names, sorted(INSTALLED_FILES))

    def test_start_menu_shortcut_with_the_icon(self):
        ((shortcut, directory, name, _, target, _, _, _, icon, *_),) = table(self.msi, "Shortcut")
        self.assertEqual((directory, name, target, icon),
                         ("ProgramMenuFolder", "Netlocus", "[#netlocus.exe]", "netlocus.ico"))
        self.assertEqual([row[0] for row in table(self.msi, "Icon")], ["netlocus.ico"])

    def test_it_replaces_an_earlier_or_the_same_version_and_detects_a_later_one(self):
        msidbUpgradeAttributesOnlyDetect = 2
        msidbUpgradeAttributesVersionMinInclusive = 256
        upgrades = {row[6]: (row[0], row[1], row[2], int(row[4]))
                    for row in table(self.msi, "Upgrade")}
        self.assertEqual(upgrades, {
            # Every installed version; a later one stops the install at its launch condition.
            "WIX_UPGRADE_DETECTED": (UPGRADE_CODE, "0.0.0", "",
                                     msidbUpgradeAttributesVersionMinInclusive),
            "WIX_DOWNGRADE_DETECTED": (UPGRADE_CODE, options.version, "",
                                       msidbUpgradeAttributesOnlyDetect),
        })
        self.assertIn("WIX_UPGRADE_DETECTED", self.properties["SecureCustomProperties"].split(";"))
        # The installed version goes before this one installs, outside the installation script.
        self.assertLess(self.sequence["InstallValidate"][1],
                        self.sequence["RemoveExistingProducts"][1])
        self.assertLess(self.sequence["RemoveExistingProducts"][1],
                        self.sequence["InstallInitialize"][1])

    def test_launch_conditions_for_windows_10_and_against_a_downgrade(self):
        conditions = {tuple(row[:2]) for row in table(self.msi, "LaunchCondition")}
        self.assertEqual(conditions, {WINDOWS_10, NO_DOWNGRADE})
        # The build number from the registry's 64-bit view, as it is (msidbLocatorTypeRawValue).
        self.assertEqual(table(self.msi, "AppSearch"), [["WINDOWSBUILDNUMBER", "WindowsBuildNumber"]])
        msidbRegistryRootLocalMachine, msidbLocatorTypeRawValue, msidbLocatorType64bit = 2, 2, 16
        self.assertEqual(table(self.msi, "RegLocator"), [[
            "WindowsBuildNumber", str(msidbRegistryRootLocalMachine),
            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuildNumber",
            str(msidbLocatorTypeRawValue | msidbLocatorType64bit)]])
        # Searched and checked before anything is costed, in the quiet and the full interface.
        for name in ("InstallExecuteSequence", "InstallUISequence"):
            sequence = {row[0]: int(row[2]) for row in table(self.msi, name)}
            with self.subTest(sequence=name):
                self.assertLess(sequence["FindRelatedProducts"], sequence["LaunchConditions"])
                self.assertLess(sequence["AppSearch"], sequence["LaunchConditions"])
                self.assertLess(sequence["LaunchConditions"], sequence["CostInitialize"])

    def test_firewall_rules_by_netsh_inside_the_installation_script(self):
        actions = {row[0]: row[1:] for row in table(self.msi, "CustomAction")}
        self.assertEqual(actions["FindNetsh"][1:3], ["NetshPath", "[System64Folder]netsh.exe"])
        deferred_exe = 50 | 64 | 1024 | 2048  # property's exe, ignore status, deferred, as system
        start = self.sequence["InstallInitialize"][1]
        end = self.sequence["InstallFinalize"][1]
        self.assertLess(self.sequence["CostFinalize"][1], self.sequence["FindNetsh"][1])
        self.assertLess(self.sequence["FindNetsh"][1], start)
        for action, program, verb, condition in (
                ("AddProgramRule", "netlocus.exe", "add", "NOT Installed AND NOT REMOVE"),
                ("AddScanRule", "netlocus-scan.exe", "add", "NOT Installed AND NOT REMOVE"),
                ("RemoveProgramRule", "netlocus.exe", "delete", 'REMOVE~="ALL"'),
                ("RemoveScanRule", "netlocus-scan.exe", "delete", 'REMOVE~="ALL"')):
            with self.subTest(action=action):
                kind, source, command = actions[action][:3]
                self.assertEqual((int(kind), source), (deferred_exe, "NetshPath"))
                self.assertTrue(command.startswith(
                    f'advfirewall firewall {verb} rule name="Netlocus" '), command)
                self.assertIn(f'program="[INSTALLDIR]{program}"', command)
                if verb == "add":
                    self.assertIn("dir=in action=allow", command)
                    self.assertIn("protocol=UDP localport=2198 profile=private", command)
                self.assertEqual(self.sequence[action][0], condition)
                self.assertTrue(start < self.sequence[action][1] < end)
        self.assertLess(self.sequence["RemoveProgramRule"][1], self.sequence["RemoveFiles"][1])
        self.assertGreater(self.sequence["AddProgramRule"][1], self.sequence["InstallFiles"][1])


class UnderWine(unittest.TestCase):
    """One Wine prefix: refused on Windows 7; then on Windows 10 install, uninstall, install again,
    install a rebuild of the same version over it, then the later version, refuse this version
    over that one, uninstall; each step's traces kept for the tests below."""

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="netlocus-msi-")
        cls.addClassCleanup(shutil.rmtree, cls.out)
        msi = windows_path(options.msi)
        # Windows Installer compares the first three numbers of a version only.
        major, minor, patch, *_ = (int(number) for number in options.version.split("."))
        cls.later_version = f"{major}.{minor}.{patch + 1}.0"
        rebuilt = cls.build(options.version, "rebuilt.msi")
        later = cls.build(cls.later_version, "later.msi")
        # Each version of Windows set explicitly: Debian's Wine 8 makes its prefixes Windows 7.
        steps = ["windows", "win7", "refuse", msi, "refused-windows-7", "look", "on-windows-7",
                 "windows", "win10",
                 "install", msi, "install", "look", "installed",
                 "remove", msi, "remove", "look", "removed",
                 "install", msi, "reinstall", "install", rebuilt, "same-version",
                 "look", "rebuilt",
                 "install", later, "upgrade", "look", "upgraded",
                 "refuse", msi, "downgrade", "look", "not-downgraded",
                 "remove", later, "remove-later", "look", "removed-later"]
        wine_run = os.environ["NETLOCUS_WINE_RUN"]
        run = subprocess.run(
            [wine_run, "cmd", "/c", windows_path(os.path.join(HERE, "msi-steps.bat")),
             windows_path(cls.out), windows_path(options.message_box_reader), *steps],
            capture_output=True, timeout=WINE_CEILING)
        assert run.returncode == 0, run.stderr.decode(errors="replace")
        cls.product_code = properties(options.msi)["ProductCode"]
        cls.rebuilt_code = properties(os.path.join(cls.out, "rebuilt.msi"))["ProductCode"]
        cls.later_code = properties(os.path.join(cls.out, "later.msi"))["ProductCode"]

    @classmethod
    def build(cls, version, name):
        """The installer built again from its description and files, with a new ProductCode."""
        msi = os.path.join(cls.out, name)
        # wixl takes the files' paths relative to the folder it runs in.
        subprocess.run(["wixl", "-a", "x64", "-D", f"Version={version}",
                        "-D", f"Manufacturer={options.manufacturer}", "-D", "SourceDir=.",
                        "-o", msi, os.path.abspath(options.wxs)],
                       check=True, capture_output=True, cwd=options.staging)
        return windows_path(msi)

    def step_status(self, name):
        with open(os.path.join(self.out, name + ".status")) as file:
            return int(file.read().strip())

    def log(self, name):
        with open(os.path.join(self.out, name + ".log"), errors="replace") as file:
            return file.read()

    def look(self, name):
        return os.path.join(self.out, name)

    def shortcuts(self, look):
        return sorted(name for name in ("common-menu.lnk", "user-menu.lnk")
                      if os.path.exists(os.path.join(self.look(look), name)))

    def message(self, name):
        """The text of the message boxes that a refused step showed, or None without one."""
        path = os.path.join(self.out, name + ".message")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as file:
            return file.read()

    def test_every_step_succeeds(self):
        for name in ("install", "remove", "reinstall", "same-version", "upgrade", "remove-later"):
            with self.subTest(step=name):
                self.assertIn(self.step_status(name), SUCCESS, self.log(name)[-2000:])

    def test_install_puts_the_staged_files_into_program_files(self):
        program = os.path.join(self.look("installed"), "program")
        self.assertEqual(sorted(os.listdir(program)), sorted(INSTALLED_FILES))
        for name in INSTALLED_FILES:
            with self.subTest(file=name):
                with open(os.path.join(program, name), "rb") as installed, \
                        open(os.path.join(options.staging, name), "rb") as staged:
                    self.assertEqual(installed.read(), staged.read())

    def test_install_adds_the_shortcut_to_the_program(self):
        # Windows puts a per-machine shortcut into the common Start menu; Wine 8 into the user's.
        (shortcut,) = self.shortcuts("installed")
        with open(os.path.join(self.look("installed"), shortcut), "rb") as file:
            link = file.read()
        # A shell link keeps its paths in the ANSI code page, in UTF-16 or both.
        for text in ("C:\\Program Files\\Netlocus\\netlocus.exe",
                     f"\\Installer\\{self.product_code}\\netlocus.ico"):
            with self.subTest(text=text):
                self.assertTrue(text.encode("ascii") in link or text.encode("utf-16-le") in link)

    def test_install_registers_the_product_for_add_remove_programs(self):
        entries = products(self.look("installed"))
        self.assertEqual(list(entries), [self.product_code])
        entry = entries[self.product_code]
        self.assertEqual(entry.get("DisplayVersion"), options.version)
        self.assertEqual(entry.get("Publisher"), options.manufacturer)
        self.assertEqual(entry.get("NoModify"), "dword:00000001")

    def test_the_firewall_rules_are_added_and_removed(self):
        # Wine's netsh does not keep firewall rules; that the actions ran is what shows here.
        for step, actions in (("install", ("AddProgramRule", "AddScanRule")),
                              ("remove", ("RemoveProgramRule", "RemoveScanRule"))):
            for action in actions:
                with self.subTest(step=step, action=action):
                    self.assertRegex(self.log(step),
                                     rf"Action ended \S+: {action}\. Return value 1\.")

    def test_windows_7_is_refused_with_the_message(self):
        self.assertEqual(self.step_status("refused-windows-7"), ERROR_INSTALL_FAILURE)
        self.assertEqual(self.message("refused-windows-7"), WINDOWS_10[1] + "\n")
        # The prefix said Windows 7 to the search, and nothing was installed.
        self.assertIn("Property(S): WINDOWSBUILDNUMBER = 7601", self.log("refused-windows-7"))
        self.assertFalse(os.path.exists(os.path.join(self.look("on-windows-7"), "program")))
        self.assertEqual(products(self.look("on-windows-7")), {})

    def test_a_rebuild_of_the_same_version_replaces_the_installed_one(self):
        self.assertNotEqual(self.rebuilt_code, self.product_code)
        entries = products(self.look("rebuilt"))
        self.assertEqual(list(entries), [self.rebuilt_code])
        self.assertEqual(entries[self.rebuilt_code]["DisplayVersion"], options.version)
        self.assertEqual(sorted(os.listdir(os.path.join(self.look("rebuilt"), "program"))),
                         sorted(INSTALLED_FILES))
        self.assertEqual(len(self.shortcuts("rebuilt")), 1)

    def test_the_later_version_replaces_this_one(self):
        self.assertEqual(list(products(self.look("upgraded"))), [self.later_code])
        self.assertNotEqual(self.later_code, self.product_code)
        self.assertEqual(products(self.look("upgraded"))[self.later_code]["DisplayVersion"],
                         self.later_version)
        self.assertEqual(sorted(os.listdir(os.path.join(self.look("upgraded"), "program"))),
                         sorted(INSTALLED_FILES))
        self.assertEqual(len(self.shortcuts("upgraded")), 1)

    def test_this_version_is_refused_over_the_later_one(self):
        self.assertEqual(self.step_status("downgrade"), ERROR_INSTALL_FAILURE)
        self.assertEqual(self.message("downgrade"), NO_DOWNGRADE[1] + "\n")
        self.assertEqual(list(products(self.look("not-downgraded"))), [self.later_code])

    def test_uninstall_leaves_nothing_behind(self):
        for look, codes in (("removed", [self.product_code]),
                            ("removed-later",
                             [self.product_code, self.rebuilt_code, self.later_code])):
            with self.subTest(after=look):
                self.assertFalse(os.path.exists(os.path.join(self.look(look), "program")))
                self.assertEqual(self.shortcuts(look), [])
                self.assertEqual(products(self.look(look)), {})
                with open(os.path.join(self.look(look), "installer-cache.txt")) as file:
                    cache = file.read()
                for code in codes:
                    self.assertNotIn(code, cache)


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--staging", required=True)
    parser.add_argument("--wxs", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--manufacturer", required=True)
    parser.add_argument("--message-box-reader", required=True)
    parser.add_argument("msi")
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
