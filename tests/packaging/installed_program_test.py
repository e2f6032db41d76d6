#!/usr/bin/python3
"""The installed packages at work: the program, started from its installed launcher the way a
desktop starts it, lists the devices that the installed netlocus-devsim simulates.

It runs in the host namespace of tests/netns/netns-run.sh (lan topology) after the packages
netlocus and netlocus-devsim have been installed, on a private desktop (Xvfb, D-Bus, AT-SPI)
from the end-to-end harness in tests/e2e.

    netns-run.sh /usr/bin/python3 installed_program_test.py [--screenshot FILE]
"""

import argparse
import configparser
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import accessibility  # noqa: E402
import screen  # noqa: E402
from desktop import Desktop  # noqa: E402
from testkit import WAIT_CEILING, in_device_namespace, wait_until  # noqa: E402
from Xlib import X, display, error  # noqa: E402

ARGS = None
START_TIMEOUT = WAIT_CEILING  # start-up under Xvfb; normally well under a second
# One simulator of each kind, beside each other on the port; each answers the probe of its kind.
DEVICES = (("knx", "192.0.2.2", "192.0.2.2 [KNX Hubline Server packaged]"),
           ("voice", "192.0.2.3", "192.0.2.3 [Orvel-Speakline packaged]"))


def package_files(package):
    listing = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True,
                             check=True)
    return listing.stdout.splitlines()


def the_launcher():
    launchers = [path for path in package_files("netlocus")
                 if path.startswith("/usr/share/applications/") and path.endswith(".desktop")]
    if len(launchers) != 1:
        raise AssertionError(f"the package netlocus should ship one launcher, not {launchers}")
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(launchers[0], encoding="utf-8")
    return launchers[0], parser["Desktop Entry"]


def installed_program_window():
    """(PID, WM_CLASS) of a shown top-level window of a running /usr/bin/netlocus, or None."""
    server = display.Display()
    try:
        pid_atom = server.intern_atom("_NET_WM_PID")
        for window in server.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                owner = window.get_full_property(pid_atom, X.AnyPropertyType)
                wm_class = window.get_wm_class()
            except error.BadWindow:
                continue  # gone while we looked
            if owner and os.path.realpath(f"/proc/{owner.value[0]}/exe") == "/usr/bin/netlocus":
                return int(owner.value[0]), wm_class
        return None
    finally:
        server.close()


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return False
    return text[text.rindex(")") + 2] not in "ZX"


class InstalledProgram(unittest.TestCase):
    def setUp(self):
        self.launcher, self.entry = the_launcher()
        # No window manager: the program needs none to show its window and list, and the top-level
        # windows are then simply the root window's children.
        self.desktop = Desktop(window_manager=False)
        self.desktop.__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def start_devices(self):
        for kind, address, _ in DEVICES:
            device = self.desktop.start(
                in_device_namespace(["/usr/bin/netlocus-devsim", "--share-port", "--kind", kind,
                                     "--detail", "packaged", "--bind", address]),
                name=f"devsim-{kind}")
            log = os.path.join(self.desktop.directory, "logs", f"devsim-{kind}.out")

            def listening():
                self.assertIsNone(device.poll(), f"netlocus-devsim ended\n{self.desktop.log(device)}")
                with open(log, errors="replace") as out:
                    return "listening on" in out.read()
            wait_until(listening, START_TIMEOUT, f"netlocus-devsim --kind {kind} to bind its ports")

    def launch(self):
        """Starts the program through GIO from the launcher, as a desktop's menu does, and
        returns the program's PID and the X11 class of its window. The program outlives gio,
        which ends once it has started it."""
        launch = self.desktop.start(["gio", "launch", self.launcher], name="gio")
        self.assertEqual(launch.wait(timeout=START_TIMEOUT), 0, self.desktop.log(launch))
        pid, wm_class = wait_until(installed_program_window, START_TIMEOUT, "the program's window")
        self.addCleanup(self.end, pid)
        return pid, wm_class

    def end(self, pid):
        if running(pid):
            os.kill(pid, signal.SIGTERM)
            wait_until(lambda: not running(pid), WAIT_CEILING, f"the program (PID {pid}) to end")

    def test_launcher_starts_the_program_and_it_lists_the_simulated_devices(self):
        self.start_devices()
        pid, wm_class = self.launch()
        # The desktop finds the launcher (and with it the taskbar's icon) for the window by the
        # X11 class of the window.
        self.assertEqual(wm_class[1], self.entry["StartupWMClass"])

        expected = sorted(label for _, _, label in DEVICES)
        seen = []

        def listed():
            tree = accessibility.snapshot(pid)
            windows = [node for node in tree.children if node.name == "Netlocus"] if tree else []
            lists = windows[0].find("list") if windows else []
            seen[:] = sorted(item.name for item in lists[0].children) if lists else []
            return seen == expected
        try:
            wait_until(listed, START_TIMEOUT, "the simulated devices in the list")
        except AssertionError:
            self.fail(f"the list shows {seen}, expected {expected}")
        finally:
            if ARGS.screenshot:
                screen.screenshot(ARGS.screenshot)
        self.assertTrue(running(pid))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--screenshot", help="write the screen to this PNG at the end")
    ARGS, rest = parser.parse_known_args()
    if not os.environ.get("NETLOCUS_TEST_NETNS_DEVICE"):
        sys.exit("installed_program_test.py: run it inside tests/netns/netns-run.sh --topology=lan")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
