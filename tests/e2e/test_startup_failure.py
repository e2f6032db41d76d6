#!/usr/bin/python3
"""End to end on a host with loopback alone: the first search cannot send its probes, so the
program shows the "Application Error" box instead of its window and exits with status 1."""

import screen
import support
from desktop import wait_until
from program import WINDOW_TIMEOUT, Netlocus


class StartupFailure(support.DesktopTestCase):
    def test_failed_first_search_shows_application_error_and_exits_1(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)

        def error_box():
            if program.process.poll() is not None:
                raise AssertionError(f"ended with status {program.process.returncode} before "
                                     f"showing a box\n{program.log()}")
            tree = program.tree()
            boxes = [w for w in tree.children if w.name == "Application Error"] if tree else []
            return boxes and boxes[0].find("push button") and (tree, boxes[0])

        tree, box = wait_until(error_box, WINDOW_TIMEOUT, "the Application Error box")
        # The half-built main window is gone before the box appears.
        self.assertEqual([w.name for w in tree.children], ["Application Error"])
        windows = wait_until(lambda: "Application Error" in program.x_windows() and
                             program.x_windows(), WINDOW_TIMEOUT, "the box on the screen")
        self.assertEqual(windows, ["Application Error"])
        # It names the error's kind and gives the socket layer's message.
        text = " ".join(node.name for node in box.find("label"))
        self.assertIn("EIdSocketError", text)
        self.assertIn("Network is unreachable", text)
        self.assertEqual([button.name for button in box.find("push button")], ["OK"])

        # The box is task-modal and has the keyboard focus: Return dismisses it.
        screen.key("Return")
        self.assertEqual(program.wait_exit(support.CLOSE_BOUND * 5), 1, program.log())


if __name__ == "__main__":
    support.main()
