#!/usr/bin/python3
"""netlocus.exe under Wine while another program holds UDP port 2198 in the test network: the
window comes up alone, with an empty list and no message, and sends no probe; once the port is
free, Search finds the device."""

import os
import socket
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # this directory's modules and tests/e2e's
import screen  # noqa: E402
import support  # noqa: E402
from devices import Devices  # noqa: E402
from winewindow import TITLE, WineNetlocus, WineScreen  # noqa: E402

LABEL = "192.0.2.3 [KNX Hubline Server 1.0]"
# How long "nothing happens" is watched: a probe or a copied entry here takes milliseconds.
OBSERVATION = 2.0


class DiscoveryPort(support.DesktopTestCase):
    def test_port_held_leaves_the_list_empty_and_the_window_up(self):
        device = Devices(self.desktop, "knx-device", "--kind", "knx", "--detail", "1.0",
                         "--bind", "192.0.2.3")
        holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        holder.bind(("0.0.0.0", 2198))
        with holder:
            program = WineNetlocus(self.desktop)
            self.addCleanup(program.end)
            window = program.window()
            program.wait_active(window)
            # The list has no entry to select, so the copy keys leave the clipboard alone.
            for key in ("Tab", "Tab", "Tab", "End", "ctrl+c", "ctrl+shift+c"):
                screen.key(key)
            with WineScreen() as display:
                support.assert_stays(
                    lambda: display.clipboard_text() is None and device.received() == [] and
                    program.titles() == [TITLE],
                    OBSERVATION, "the window alone, with an empty list, and no probe")

        # Once the port is free, the next search opens it and finds the device: from the list,
        # Tab reaches Search and Space presses it; Tab to Exit and on into the list again.
        for key in ("Tab", "space", "Tab", "Tab"):
            screen.key(key)
        program.wait_for_last(LABEL)
        program.click_exit(window)
        self.assertEqual(program.wait_exit(), 0, program.log())


if __name__ == "__main__":
    support.main()
