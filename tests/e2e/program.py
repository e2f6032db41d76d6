"""One run of the real netlocus program, seen and driven from outside: its window through AT-SPI
and X, its input through real pointer and key events, its end through its exit status. It runs
in a Desktop (or, shown on another display, in a plain Session, where only starting and ending
it apply)."""

import os
import subprocess
import time

import accessibility
import screen
from desktop import end_process
from testkit import WAIT_CEILING, wait_until

PROGRAM = os.environ.get("NETLOCUS_E2E_PROGRAM", "netlocus")

WINDOW_TIMEOUT = WAIT_CEILING  # start-up under Xvfb; normally well under a second


class Netlocus:
    def __init__(self, session, environment=None, name="netlocus"):
        self.session = session
        self.process = session.start([PROGRAM], environment, name=name)
        self.pid = self.process.pid

    # -- what a screen reader sees ------------------------------------------------------------

    def tree(self):
        """The program's accessible tree, read once, or None while it is not on the bus."""
        return accessibility.snapshot(self.pid)

    def window(self, timeout=WINDOW_TIMEOUT):
        """The main window's node, once it is on the accessibility bus with its list."""
        def shown():
            self._fail_if_ended("its window")
            tree = self.tree()
            windows = [node for node in tree.children if node.name == "Netlocus"] if tree else []
            return windows and windows[0].find("list") and windows[0]
        return wait_until(shown, timeout, f"the Netlocus window\n{self.log()}")

    def labels(self):
        return [item.name for item in self.window().find("list")[0].children]

    def wait_for_labels(self, expected, timeout=WAIT_CEILING):
        """Waits until the list holds exactly these labels (compared in any order: replies from
        different devices race) and returns them in list order."""
        def listed():
            labels = self.labels()
            return sorted(labels) == sorted(expected) and labels
        try:
            return wait_until(listed, timeout, "the expected entries")
        except AssertionError:
            raise AssertionError(f"list shows {self.labels()!r}, expected {sorted(expected)!r}")

    def notice(self):
        """The notice of the empty list, as its accessible description gives it ("" for none)."""
        return accessibility.description(self.pid, "list")

    def wait_for_notice(self, *parts, timeout=WINDOW_TIMEOUT):
        """Waits until the list's notice holds every one of `parts`, and returns it."""
        def shown():
            self._fail_if_ended("a notice")
            notice = self.notice() or ""
            return all(part in notice for part in parts) and notice
        try:
            return wait_until(shown, timeout, "the notice")
        except AssertionError:
            raise AssertionError(f"the notice reads {self.notice()!r}, not one with {parts!r}")

    def entry_count(self):
        """How many entries the list holds, without reading each one (a flood makes many)."""
        return accessibility.child_count(self.pid, "list")

    # -- real input ----------------------------------------------------------------------------

    def click(self, role, name):
        """Clicks the centre of the first control with this role and name, with the pointer."""
        area = accessibility.box(self.pid, role, name)
        if area is None:
            raise AssertionError(f"no {role} named {name!r} in the window")
        x, y, width, height = area
        screen.click(x + width // 2, y + height // 2)

    def x_windows(self):
        with screen.Screen() as display:
            return [title for _, title in display.windows_of(self.pid)]

    def request_close(self):
        """A close request through the window manager, as a taskbar's close command sends it."""
        with screen.Screen() as display:
            windows = wait_until(lambda: display.windows_of(self.pid), WINDOW_TIMEOUT,
                                 "the program's X window")
            display.request_close(windows[0][0])

    def signal(self, number):
        self.process.send_signal(number)

    # -- its end ------------------------------------------------------------------------------

    def wait_exit(self, timeout):
        """The exit status once the process has ended; fails if it is still running after
        timeout seconds (it is then ended, so that it cannot outlive the test)."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_process(self.process)
            raise AssertionError(f"still running {timeout:g} s later\n{self.log()}")

    def timed_exit(self, request, timeout):
        """Runs request() and returns (exit status, seconds until the process ended)."""
        started = time.monotonic()
        request()
        status = self.wait_exit(timeout)
        return status, time.monotonic() - started

    def end(self):
        """Ends the program, however it is doing, when a test is finished with it."""
        if self.process.poll() is None:
            end_process(self.process)

    def log(self):
        text = self.session.log(self.process)
        return f"program's stderr:\n{text}" if text else "(the program wrote nothing to stderr)"

    def _fail_if_ended(self, what):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with status {self.process.returncode} "
                                 f"before showing {what}\n{self.log()}")

