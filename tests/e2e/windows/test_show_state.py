#!/usr/bin/python3
"""netlocus.exe under Wine started with a start-up show command, as a shortcut or the shell hands
it over (STARTF_USESHOWWINDOW): 3 maximises the window, 7 minimises it without activating it,
and any other value leaves it as shown, as does a start without one. Among the others is 2, which
Wine's "start /min" gives where Windows' gives 7. The window's size is fixed, so a window manager
leaves a maximised one at its size: under openbox that is all that shows of show command 3
(tests/app/desktop_win32_test.cpp sees it maximised as Windows has it, IsZoomed). Each run ends
with a close request from the window manager (the only way to a minimised window's end without a
taskbar) and status 0."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # this directory's modules and tests/e2e's
import support  # noqa: E402
from testkit import WAIT_CEILING, wait_until  # noqa: E402
from winewindow import (CLIENT_HEIGHT, CLIENT_WIDTH, PROGRAM, WineNetlocus,  # noqa: E402
                        WineScreen, windows_path)

MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
OBSERVATION = 2.0  # how long the state reached is watched for a change


def kept_its_size(state):
    """What a maximised window of fixed size shows under a window manager that honours the fixed
    size: openbox maximises no such window, and the X window is not stretched past the client
    area."""
    return not state["net"] & {"_NET_WM_STATE_HIDDEN"} and \
        state["area"][2:] == (CLIENT_WIDTH, CLIENT_HEIGHT)


def minimised(state):
    return "_NET_WM_STATE_HIDDEN" in state["net"] and not state["active"]


def as_shown(state):
    return not state["net"] & (MAXIMISED | {"_NET_WM_STATE_HIDDEN"}) and \
        state["area"][2:] == (CLIENT_WIDTH, CLIENT_HEIGHT)


# (what, how the program is started, the WM_STATE it comes up in, what else holds of it)
CASES = [
    ("no show command", {}, "Normal", as_shown),
    ("show command 3", {"show": 3}, "Normal", kept_its_size),
    ("show command 7", {"show": 7}, "Iconic", minimised),
    ("show command 2", {"show": 2}, "Normal", as_shown),
    ("start /min", {"argv": ["start", "/min", "/wait", windows_path(PROGRAM)]}, "Normal",
     as_shown),
]


class ShowState(support.DesktopTestCase):
    def assert_reached_and_kept(self, program, window, holds):
        """The window comes to a state that `holds` and stays so: the program applies the show
        command once, at the start."""
        def state():
            return holds(program.describe(window))
        try:
            wait_until(state, WAIT_CEILING, f"the window {holds.__name__}")
            support.assert_stays(state, OBSERVATION, f"the window {holds.__name__}")
        except AssertionError as error:
            raise AssertionError(f"{error}: {program.describe(window)}") from None

    def test_the_start_up_show_command_is_applied(self):
        for what, start, wm_state, holds in CASES:
            with self.subTest(what):
                program = WineNetlocus(self.desktop, **start)
                self.addCleanup(program.end)
                window = program.window(state=wm_state)
                self.assert_reached_and_kept(program, window, holds)
                with WineScreen() as display:
                    display.request_close(display.resource(window))
                self.assertEqual(program.wait_exit(), 0, program.log())


if __name__ == "__main__":
    support.main()
