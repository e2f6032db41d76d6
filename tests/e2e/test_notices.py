#!/usr/bin/python3
"""End to end with a cable plugged in without an IPv4 address, alone (topology cable) or beside an
office LAN (cable-lan), a factory-new device waiting at a link-local address on it: the window
comes up with a notice that names the cable and gives the link-local advice, read as a screen
reader reads the list; once the host has a link-local address, Search finds the device and the
notice is gone; Exit ends the program with status 0."""

import os
import subprocess

import support
from devices import Devices
from program import Netlocus

ADVICE = "A factory-new device uses a link-local address (169.254.x.y)"


class Cable(support.DesktopTestCase):
    def test_the_cable_is_named_until_the_host_has_a_link_local_address(self):
        beside_lan = os.environ["NETLOCUS_TEST_TOPOLOGY"] == "cable-lan"
        suffix = "2" if beside_lan else ""
        cable = os.environ[f"NETLOCUS_TEST_HOST{suffix}_INTERFACE"]
        device = os.environ[f"NETLOCUS_TEST_DEVICE{suffix}_IPV4"]
        Devices(self.desktop, "new-device", "--kind", "knx", "--detail", "new",
                namespace=os.environ[f"NETLOCUS_TEST_NETNS_DEVICE{suffix}"])
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        first = "No device answered." if beside_lan else "No network to search:"
        notice = program.wait_for_notice(first, f"without an IPv4 address: {cable}.", ADVICE)
        self.assertTrue(notice.startswith(first), notice)
        self.assertEqual(program.labels(), [])

        subprocess.run(["ip", "addr", "add", "169.254.1.1/16", "dev", cable], check=True)
        program.click("push button", "Search . . .")
        program.wait_for_labels([f"{device} [KNX Hubline Server new]"])
        self.assertEqual(program.notice(), "")

        program.click("push button", "Exit")
        self.assertEqual(program.wait_exit(support.CLOSE_BOUND * 5), 0, program.log())


if __name__ == "__main__":
    support.main()
