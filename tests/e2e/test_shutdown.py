#!/usr/bin/python3
"""End to end: every way of ending the program ends it promptly with status 0, even while a
device floods it with replies (each of which the receiving thread hands to the UI thread and
waits for, so a close that does not keep serving those hand-overs would hang)."""

import signal

import screen
import support
from desktop import end_process
from devices import HOST_IPV4, send
from program import Netlocus
from testkit import WAIT_CEILING, wait_until

WAYS_TO_CLOSE = [
    ("the Exit button", lambda program: program.click("push button", "Exit")),
    ("the keyboard's close command", lambda program: screen.key("alt+F4")),
    ("a taskbar's close command", lambda program: program.request_close()),
    ("SIGTERM", lambda program: program.signal(signal.SIGTERM)),
    ("SIGINT", lambda program: program.signal(signal.SIGINT)),
]


class Shutdown(support.DesktopTestCase):
    def test_every_close_request_ends_the_program_promptly_during_a_flood(self):
        for way, request in WAYS_TO_CLOSE:
            with self.subTest(way=way):
                program = Netlocus(self.desktop)
                self.addCleanup(program.end)
                program.window()
                flood = self.flood(program)

                status, seconds = program.timed_exit(lambda: request(program),
                                                     support.CLOSE_BOUND * 5)
                self.assertEqual(status, 0, program.log())
                self.assertLess(seconds, support.CLOSE_BOUND, f"{way} took {seconds:.2f} s")
                self.assertIsNone(flood.poll(), "the flood ended before the program did")
                end_process(flood)

    def flood(self, program):
        """Starts a device that floods the program with replies from two addresses, and
        returns it once the replies show in the list."""
        flood = send(self.desktop, "flood", f"{HOST_IPV4}:2198", "--count", "10000000",
                     "--rate", "20000", "--bind", "192.0.2.8", "--bind", "192.0.2.9",
                     "--reply-text", "Here I am\\nSL flood")
        self.addCleanup(end_process, flood)
        try:
            wait_until(lambda: (program.entry_count() or 0) > 100, WAIT_CEILING,
                       "the flood to reach the list")
        except AssertionError as error:
            state = "running" if flood.poll() is None else f"ended with {flood.returncode}"
            raise AssertionError(f"{error}: {program.entry_count()} entries, the flood "
                                 f"{state}\n{self.desktop.log(flood)}\n{program.log()}") from None
        return flood


if __name__ == "__main__":
    support.main()
