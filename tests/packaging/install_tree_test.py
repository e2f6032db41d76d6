#!/usr/bin/python3
"""Installs the build into a scratch DESTDIR, as a distribution does, and checks what lands there.

The tree must hold exactly the expected files at the standard paths; the launcher and metainfo
must pass the freedesktop validators and agree with each other, with the icons and with the
programs; the version and product name must be the ones the build was configured with.

    install_tree_test.py --build-dir DIR --version V --product-name NAME --app-id ID
"""

import argparse
import configparser
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ARGS = None
ICON_SIZES = (16, 24, 32, 48, 256)
# Each program's package is named after it; netlocus-common holds the files that they share.
PROGRAMS = ("netlocus", "netlocus-devsim", "netlocus-scan")
PACKAGES = (*PROGRAMS, "netlocus-common")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="netlocus-install-")
        cls.root = cls.scratch.name
        environment = dict(os.environ, DESTDIR=cls.root)
        result = run(["cmake", "--install", ARGS.build_dir, "--prefix", "/usr", "--strip"],
                     env=environment)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        app_id = ARGS.app_id
        cls.desktop_path = cls.path(f"usr/share/applications/{app_id}.desktop")
        cls.metainfo_path = cls.path(f"usr/share/metainfo/{app_id}.metainfo.xml")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def path(cls, relative):
        return os.path.join(cls.root, relative)

    def expected_files(self):
        app_id = ARGS.app_id
        files = {
            "usr/bin/netlocus",
            "usr/bin/netlocus-devsim",
            "usr/bin/netlocus-scan",
            f"usr/share/applications/{app_id}.desktop",
            f"usr/share/metainfo/{app_id}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
            "usr/share/man/man1/netlocus.1.gz",
            "usr/share/man/man1/netlocus-devsim.1.gz",
            "usr/share/man/man1/netlocus-scan.1.gz",
        }
        files |= {f"usr/share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in ICON_SIZES}
        # The firewall profiles, in the package that the programs share.
        files |= {"etc/ufw/applications.d/netlocus", "usr/lib/firewalld/services/netlocus.xml"}
        for package in PACKAGES:
            files |= {f"usr/share/doc/{package}/copyright", f"usr/share/doc/{package}/changelog.gz"}
        return files

    def test_exactly_the_expected_files_are_installed(self):
        installed = set()
        for directory, _, names in os.walk(self.root):
            for name in names:
                installed.add(os.path.relpath(os.path.join(directory, name), self.root))
        expected = self.expected_files()
        self.assertEqual(sorted(expected - installed), [], "missing from the install tree")
        self.assertEqual(sorted(installed - expected), [], "installed but not expected")

    def test_programs_are_executables(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                path = self.path(f"usr/bin/{program}")
                self.assertTrue(os.access(path, os.X_OK), f"{path} is not executable")
                with open(path, "rb") as binary:
                    self.assertEqual(binary.read(4), b"\x7fELF")

    def test_launcher_passes_desktop_file_validate(self):
        result = run(["desktop-file-validate", self.desktop_path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # It also reports hints and deprecations without failing; the launcher has none.
        self.assertEqual(result.stdout + result.stderr, "")

    def test_metainfo_passes_appstream_validation(self):
        for command in (["validate", self.metainfo_path], ["validate-tree", self.path("usr")]):
            with self.subTest(command=command[0]):
                result = run(["appstreamcli", *command, "--no-net", "--explain"])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                # Warnings and infos fail here too; only pedantic remarks are accepted.
                self.assertNotRegex(result.stdout, r"(?m)^\s*[EWI]: ", result.stdout)

    def test_launcher_starts_the_installed_program_with_its_icon(self):
        entry = read_desktop_entry(self.desktop_path)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], ARGS.product_name)
        self.assertEqual(entry["Exec"], "netlocus", "the program takes no arguments")
        self.assertTrue(os.path.isfile(self.path("usr/bin/" + entry["Exec"])))
        self.assertEqual(entry["Icon"], ARGS.app_id)
        for size in ICON_SIZES:
            icon = f"usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png"
            self.assertTrue(os.path.isfile(self.path(icon)), f"{icon} is missing")
        self.assertEqual(entry["Terminal"], "false")
        # The desktop matches the running window to the launcher (and so shows its icon in the
        # taskbar) by the X11 class that Qt derives from the executable's name.
        self.assertEqual(entry["StartupWMClass"], "netlocus")

    def test_icons_have_their_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = self.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{ARGS.app_id}.png")
                self.assertEqual(png_size(path), (size, size))
        svg = ElementTree.parse(self.path(f"usr/share/icons/hicolor/scalable/apps/{ARGS.app_id}.svg"))
        self.assertEqual(svg.getroot().tag, "{http://www.w3.org/2000/svg}svg")

    def test_metainfo_names_the_launcher_version_and_license(self):
        component = ElementTree.parse(self.metainfo_path).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), ARGS.app_id)
        self.assertEqual(component.findtext("name"), ARGS.product_name)
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertEqual(launchable.text, os.path.basename(self.desktop_path))
        self.assertEqual(component.findtext("provides/binary"), "netlocus")
        releases = [release.get("version") for release in component.findall("releases/release")]
        self.assertEqual(releases[:1], [ARGS.version], "the newest release is this version")
        with open(self.path("usr/share/doc/netlocus/copyright"), encoding="utf-8") as copyright:
            licenses = re.findall(r"(?m)^License: (\S+)", copyright.read())
        self.assertEqual(set(licenses), {component.findtext("project_license")})

    def test_changelogs_name_this_version(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                with gzip.open(self.path(f"usr/share/doc/{package}/changelog.gz"), "rt") as log:
                    first = log.readline()
                self.assertEqual(first.split()[:2], ["netlocus", f"({ARGS.version})"])

    def test_manual_pages_format_without_warnings(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = self.path(f"usr/share/man/man1/{program}.1.gz")
                environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
                result = run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=environment)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "", "troff warnings")
                self.assertIn(f"{ARGS.product_name} {ARGS.version}", result.stdout)

    def test_tool_manual_pages_describe_every_option(self):
        options = re.compile(r"--[a-z][a-z-]*")
        for program in ("netlocus-devsim", "netlocus-scan"):
            with self.subTest(program=program):
                usage = run([self.path(f"usr/bin/{program}"), "--help"])
                self.assertEqual(usage.returncode, 0, usage.stderr)
                page = run(["man", "-l", self.path(f"usr/share/man/man1/{program}.1.gz")],
                           env=dict(os.environ, MANWIDTH="200"))
                self.assertEqual(sorted(set(options.findall(usage.stdout)) -
                                        set(options.findall(page.stdout))), [],
                                 "options of --help that the manual page does not describe")

    def test_scan_links_no_qt(self):
        libraries = run(["ldd", self.path("usr/bin/netlocus-scan")])
        self.assertEqual(libraries.returncode, 0, libraries.stderr)
        self.assertNotRegex(libraries.stdout, r"(?i)qt|libX|libGL|wayland|dbus")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--build-dir", "--version", "--product-name", "--app-id"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
