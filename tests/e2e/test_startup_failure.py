#!/usr/bin/python3
"""End to end on a host whose packet filter refuses the probes: the first search cannot send
them, so the program shows the "Application Error" box instead of its window and exits with status 1. SIGTERM,
SIGINT and the session manager's end of the session while the box is up end it at once with that
status, without anyone pressing OK."""

import os
import signal
import subprocess

import screen
import support
from program import WINDOW_TIMEOUT, Netlocus
from testkit import wait_until

SESSION_MANAGER = os.environ.get("NETLOCUS_E2E_SESSION_MANAGER", "netlocus-test-session-manager")


def wait_for_error_box(program):
    """The accessible tree and the box's node once the "Application Error" box is up."""
    def error_box():
        if program.process.poll() is not None:
            raise AssertionError(f"ended with status {program.process.returncode} before "
                                 f"showing a box\n{program.log()}")
        tree = program.tree()
        boxes = [w for w in tree.children if w.name == "Application Error"] if tree else []
        return boxes and boxes[0].find("push button") and (tree, boxes[0])
    return wait_until(error_box, WINDOW_TIMEOUT, "the Application Error box")


class StartupFailure(support.DesktopTestCase):
    def test_failed_first_search_shows_application_error_and_exits_1(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        tree, box = wait_for_error_box(program)
        # The half-built main window is gone before the box appears.
        self.assertEqual([w.name for w in tree.children], ["Application Error"])
        windows = wait_until(lambda: "Application Error" in program.x_windows() and
                             program.x_windows(), WINDOW_TIMEOUT, "the box on the screen")
        self.assertEqual(windows, ["Application Error"])
        # It names the error's kind and gives the socket layer's message.
        text = " ".join(node.name for node in box.find("label"))
        self.assertIn("EIdSocketError", text)
        self.assertIn("Operation not permitted", text)
        self.assertEqual([button.name for button in box.find("push button")], ["OK"])

        # The box is task-modal and has the keyboard focus: Return dismisses it.
        screen.key("Return")
        self.assertEqual(program.wait_exit(support.CLOSE_BOUND * 5), 1, program.log())

    def test_a_termination_signal_while_the_box_is_up_ends_the_program_with_status_1(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                program = Netlocus(self.desktop)
                self.addCleanup(program.end)
                wait_for_error_box(program)
                status, seconds = program.timed_exit(lambda: program.signal(number),
                                                     support.CLOSE_BOUND * 5)
                self.assertEqual(status, 1, program.log())
                self.assertLess(seconds, support.CLOSE_BOUND, f"{number.name} took {seconds:.2f} s")

    def test_the_end_of_the_session_while_the_box_is_up_ends_the_program_with_status_1(self):
        manager = subprocess.Popen([SESSION_MANAGER], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(manager.stdout.close)
        self.addCleanup(manager.stdin.close)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.kill)
        address = manager.stdout.readline().strip()
        self.assertTrue(address.startswith("SESSION_MANAGER="), address)
        program = Netlocus(self.desktop, dict([address.split("=", 1)]))
        self.addCleanup(program.end)
        wait_for_error_box(program)
        self.assertEqual(manager.stdout.readline().strip(), "registered",
                         "the program did not join the session")

        def end_session():
            manager.stdin.write("end\n")
            manager.stdin.flush()
        status, seconds = program.timed_exit(end_session, support.CLOSE_BOUND * 5)
        self.assertEqual(status, 1, program.log())
        self.assertLess(seconds, support.CLOSE_BOUND, f"the end of the session took {seconds:.2f} s")


if __name__ == "__main__":
    support.main()
