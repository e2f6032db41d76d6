#!/usr/bin/python3
"""End to end: only one holder of the discovery port finds devices. A program that cannot bind
it comes up with an empty list whose notice names the holder; a second copy is such a
program."""

import os
import socket

import support
from devices import Devices
from program import WINDOW_TIMEOUT, Netlocus
from testkit import wait_until

LABEL = "192.0.2.3 [KNX Hubline Server 1.0]"
OBSERVATION = 1.0  # how long "nothing happens" is watched; replies here take milliseconds


class DiscoveryPort(support.DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.device = Devices(cls.desktop, "knx-device", "--kind", "knx", "--detail", "1.0",
                             "--bind", "192.0.2.3")

    def start(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        return program

    def assert_quiet_and_empty(self, program, holder):
        """The window is up, alone, with an empty list that names the holder, and no probe left
        the host."""
        notice = program.wait_for_notice(f"UDP port 2198 is in use by {holder}.")
        self.assertEqual(notice, f"Cannot search: UDP port 2198 is in use by {holder}. Close it, "
                         "then press Search.")
        heard = len(self.device.received())
        support.assert_stays(
            lambda: program.labels() == [] and len(self.device.received()) == heard,
            OBSERVATION, "an empty list and no probe")
        tree = program.tree()
        self.assertEqual([(w.role, w.name) for w in tree.children], [("frame", "Netlocus")],
                         "a second window (a message?) is open")
        wait_until(lambda: program.x_windows() == ["Netlocus"], WINDOW_TIMEOUT,
                   f"the window alone on the screen, not {program.x_windows()}")

    def test_port_held_by_another_program(self):
        holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        holder.bind(("0.0.0.0", 2198))
        with holder:
            program = self.start()
            self.assert_quiet_and_empty(program, f"python3 (pid {os.getpid()})")
        # Once the port is free, the next search opens it and finds the device.
        program.click("push button", "Search . . .")
        program.wait_for_labels([LABEL])
        self.assertEqual(program.notice(), "")

    def test_second_copy_beside_the_first(self):
        first = self.start()
        first.wait_for_labels([LABEL])
        second = self.start()
        self.assert_quiet_and_empty(second, f"netlocus (pid {first.pid})")
        self.assertEqual(first.labels(), [LABEL])

        second.click("push button", "Exit")
        self.assertEqual(second.wait_exit(support.CLOSE_BOUND * 5), 0, second.log())
        self.assertEqual(first.labels(), [LABEL])
        first.click("push button", "Exit")
        self.assertEqual(first.wait_exit(support.CLOSE_BOUND * 5), 0, first.log())


if __name__ == "__main__":
    support.main()
