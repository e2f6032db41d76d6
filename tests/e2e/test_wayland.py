#!/usr/bin/python3
"""The window's frame on Wayland desktops, under weston's headless compositor: with Xwayland
beside it the window goes through X11, whether Qt's Wayland platform is installed or not, and
its X11 hints ask for a title bar without buttons and a fixed size; where Qt's platform is
chosen with QT_QPA_PLATFORM, or only Wayland is there, it is a native Wayland window of the fixed
size. In every case its client area is the design's.

The whole run has a mount namespace and a socket directory for X servers (/tmp/.X11-unix) of its
own: weston's Xwayland picks its display number by the lock files in the machine's /tmp, which it
shares with every X server there, and its socket then replaces no other server's; a case without
Qt's Wayland platform hides its plugins by mounting over their directories."""

import contextlib
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import support
from desktop import WAIT_CEILING, WaylandDesktop, wait_until
from program import Netlocus
from screen import Screen

CLIENT_AREA = (250, 289)
BUTTON_SIZE = (250, 33)
LIST_SIZE = (250, 223)

QTPATHS = "/usr/lib/qt6/bin/qtpaths6"
# What qt6-wayland installs beside Qt's other plugins.
WAYLAND_PLUGIN_DIRECTORIES = ("wayland-decoration-client", "wayland-shell-integration",
                              "wayland-graphics-integration-client")

# _MOTIF_WM_HINTS: its flags, and the functions and decorations they make valid.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 8, 16, 32
MWM_DECOR_ALL, MWM_DECOR_TITLE, MWM_DECOR_MENU = 1, 8, 16
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 32, 64
# WM_NORMAL_HINTS flags.
P_MIN_SIZE, P_MAX_SIZE = 16, 32

# Each case by the name that the command line gives: whether Xwayland runs beside weston, whether
# Qt's Wayland platform is installed, the program's environment beyond the desktop's, and the
# platform that its window is expected on. Each runs in a process of its own: the AT-SPI library
# stays with the accessibility bus that it found first.
CASES = {
    "xwayland": (True, True, {}, "x11"),
    "xwayland-without-qt-wayland": (True, False, {}, "x11"),
    "wayland-chosen": (True, True, {"QT_QPA_PLATFORM": "wayland"}, "wayland"),
    "wayland-alone": (False, True, {}, "wayland"),
    # A DISPLAY left over from elsewhere: X11 is tried first and fails, then Wayland serves.
    "wayland-alone-stale-display": (False, True, {"DISPLAY": ":99"}, "wayland"),
}


def enter_private_mounts():
    """Moves this process into a mount namespace of its own, whose mounts reach no other, and
    gives it an empty directory for X servers' sockets. Everything it starts inherits both. The
    rest of /tmp stays the machine's: the build tree and the display lock files may be there."""
    clone_newns = 0x00020000
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(clone_newns) != 0:
        raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWNS)")
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)
    sockets = "/tmp/.X11-unix"
    os.makedirs(sockets, mode=0o1777, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", sockets], check=True)


def qt_plugins():
    return subprocess.run([QTPATHS, "--query", "QT_INSTALL_PLUGINS"], check=True,
                          capture_output=True, text=True).stdout.strip()


@contextlib.contextmanager
def qt_wayland(installed):
    """Qt's Wayland platform as the machine has it, or, with installed false, hidden for as
    long as the block runs: a copy of the platform plugins without the Wayland ones and empty
    directories are mounted over Qt's own."""
    plugins = qt_plugins()
    platforms = os.path.join(plugins, "platforms")
    present = [name for name in os.listdir(platforms) if "wayland" in name]
    if not present:
        raise AssertionError(f"Qt's Wayland platform is not in {platforms}: install qt6-wayland "
                             "(scripts/setup-deps.sh)")
    if installed:
        yield
        return
    hidden = tempfile.mkdtemp(prefix="netlocus-no-qt-wayland-")
    mounted = []
    try:
        filtered, empty = os.path.join(hidden, "platforms"), os.path.join(hidden, "empty")
        os.mkdir(filtered)
        os.mkdir(empty)
        for name in os.listdir(platforms):
            if name not in present:
                shutil.copy2(os.path.join(platforms, name), filtered)
        overlays = [(filtered, platforms)] + [
            (empty, os.path.join(plugins, name)) for name in WAYLAND_PLUGIN_DIRECTORIES
            if os.path.isdir(os.path.join(plugins, name))]
        for source, target in overlays:
            subprocess.run(["mount", "--bind", source, target], check=True)
            mounted.append(target)
        left = [name for name in os.listdir(platforms) if "wayland" in name]
        if left:
            raise AssertionError(f"Qt's Wayland platform plugins still show: {left}")
        yield
    finally:
        for target in reversed(mounted):
            subprocess.run(["umount", "--lazy", target], check=False)
        shutil.rmtree(hidden, ignore_errors=True)


def wayland_toplevel(log, title):
    """What the client that made the toplevel of this title asked of it, as weston logged it:
    {request: its last arguments}, or None while there is no such toplevel."""
    named = re.search(rf'client (\S+) rq xdg_toplevel@(\d+)\.set_title\("{re.escape(title)}"\)',
                      log)
    if not named:
        return None
    client, toplevel = named.groups()
    requests = {}
    for request, arguments in re.findall(
            rf"client {re.escape(client)} rq xdg_toplevel@{toplevel}\.(\w+)\(([^)]*)\)", log):
        requests[request] = arguments
    return requests


class WaylandFrame(unittest.TestCase):
    case = None  # from the command line

    def test_frame_and_size(self):
        xwayland, installed, environment, platform = CASES[self.case]
        with qt_wayland(installed), WaylandDesktop(xwayland) as desktop:
            program = Netlocus(desktop, environment)
            self.check_client_area(program.window())
            if platform == "x11":
                self.check_x11_frame(program)
            else:
                self.check_wayland_frame(desktop, program, xwayland)

    def check_client_area(self, window):
        """Search at the top, the list, Exit at the bottom, each of the design's size."""
        controls = [(node.role, node.box[2:]) for node in window.find("push button") +
                    window.find("list")]
        self.assertEqual(controls, [("push button", BUTTON_SIZE), ("push button", BUTTON_SIZE),
                                    ("list", LIST_SIZE)])

    def check_x11_frame(self, program):
        with Screen() as screen:
            windows = wait_until(lambda: screen.windows_of(program.pid), WAIT_CEILING,
                                 f"the program's X window\n{program.log()}")
            self.assertEqual([title for _, title in windows], ["Netlocus"])
            window = windows[0][0]
            geometry = window.get_geometry()
            self.assertEqual((geometry.width, geometry.height), CLIENT_AREA)

            hints = screen.property(window, "_MOTIF_WM_HINTS")
            self.assertIsNotNone(hints, "no _MOTIF_WM_HINTS")
            flags, functions, decorations = hints[0], hints[1], hints[2]
            # The functions that a window manager offers, and so the buttons that it draws: a
            # window manager that honours them draws none.
            self.assertTrue(flags & MWM_HINTS_FUNCTIONS, f"hints {list(hints)}")
            self.assertFalse(functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE
                                          | MWM_FUNC_CLOSE), f"functions {functions:#x}")
            if flags & MWM_HINTS_DECORATIONS:
                self.assertTrue(decorations & MWM_DECOR_TITLE, f"decorations {decorations:#x}")
                self.assertFalse(decorations & (MWM_DECOR_ALL | MWM_DECOR_MENU
                                                | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
                                 f"decorations {decorations:#x}")

            size = window.get_wm_normal_hints()
            self.assertEqual(size.flags & (P_MIN_SIZE | P_MAX_SIZE), P_MIN_SIZE | P_MAX_SIZE)
            self.assertEqual((size.min_width, size.min_height), CLIENT_AREA)
            self.assertEqual((size.max_width, size.max_height), CLIENT_AREA)

    def check_wayland_frame(self, desktop, program, xwayland):
        def limited():
            requests = wayland_toplevel(desktop.wayland_log(), "Netlocus")
            return requests and {"set_min_size", "set_max_size"} <= requests.keys() and requests
        requests = wait_until(limited, WAIT_CEILING, "a Wayland toplevel titled Netlocus with "
                              f"size limits\n{program.log()}")
        # A fixed size, the client area's (Qt 6.4 leaves its decoration's margins out of it): the
        # compositor lets nobody resize or maximise the window beyond it. The decoration's buttons
        # are Qt's: it draws minimise, maximise and close whatever the window asks for.
        self.assertEqual(requests["set_max_size"], requests["set_min_size"])
        self.assertEqual(requests["set_min_size"], "{}, {}".format(*CLIENT_AREA))
        if xwayland:
            with Screen() as screen:
                self.assertEqual(screen.windows_of(program.pid), [])


if __name__ == "__main__":
    WaylandFrame.case = sys.argv.pop(1) if len(sys.argv) > 1 else None
    if WaylandFrame.case not in CASES:
        raise SystemExit(f"usage: test_wayland.py {{{'|'.join(CASES)}}} [unittest options]")
    support.refuse_outside_test_network()
    enter_private_mounts()
    support.main()
