"""The built program against forged senders: raw Ethernet frames from the device side of the test
network carry replies whose sender cannot be a device, among them those the kernel delivers
(0.0.0.0 and other 0.x senders to 255.255.255.255; ::, ::ffff:127.0.0.1, ::7f00:1 and the host's
own IPv6 address). None of them may become an entry, whose web address would lead the browser to
the user's own machine. Genuine device senders, forged the same way, still become entries: the
frames themselves are sound. Counted from outside: the kernel's UDP counters show that the
program read every one of the forged datagrams, and the list over AT-SPI holds the genuine ones
alone.

Run inside tests/netns/netns-run.sh (topology lan), with the program named by
NETLOCUS_E2E_PROGRAM."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import support  # noqa: E402
from desktop import WAIT_CEILING, wait_until  # noqa: E402
from devices import HOST_IPV4, HOST_IPV6  # noqa: E402
from flood_test import queued_bytes, udp_delivered  # noqa: E402
from program import Netlocus  # noqa: E402
from testkit import in_device_namespace  # noqa: E402

FORGED = [
    ("0.0.0.0", "255.255.255.255"),
    ("0.1.2.3", "255.255.255.255"),
    ("::", HOST_IPV6),
    ("::ffff:127.0.0.1", HOST_IPV6),
    ("::7f00:1", HOST_IPV6),
    (HOST_IPV6, HOST_IPV6),
]
# Sent behind the forged ones on each socket, so once they are listed the forged ones are handled.
GENUINE = [("192.0.2.5", HOST_IPV4, "192.0.2.5 [KNX Hubline Server forged]"),
           ("2001:db8::5", HOST_IPV6, "2001:DB8:0:0:0:0:0:5 [KNX Hubline Server forged]")]



def forge(pairs):
    """Sends one reply per (source, destination) pair as raw frames from the device side."""
    with open("/sys/class/net/nlveth0/address") as address:
        host_mac = address.read().strip()
    subprocess.run(in_device_namespace(["/usr/bin/python3", os.path.join(HERE, "forge.py"),
                                        "nlveth0", host_mac, "Here I am\\nKNX forged",
                                        *(f"{s}>{d}" for s, d in pairs)]), check=True)


class ForgedSenders(support.DesktopTestCase):
    def test_senders_that_cannot_be_a_device_leave_no_trace(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        # The first search's probes come back to the program; once read, only the frames follow.
        wait_until(lambda: queued_bytes() == 0, WAIT_CEILING, "the program to read its probes")
        delivered_before = udp_delivered()

        forge(FORGED + [(source, destination) for source, destination, _ in GENUINE])
        expected = [label for *_, label in GENUINE]
        program.wait_for_labels(expected)
        wait_until(lambda: queued_bytes() == 0, WAIT_CEILING, "the program to read every frame")
        self.assertEqual(udp_delivered() - delivered_before, len(FORGED) + len(GENUINE),
                         "the kernel did not hand the program every forged datagram")
        self.assertEqual(sorted(program.labels()), sorted(expected))

        program.click("push button", "Exit")
        self.assertEqual(program.wait_exit(support.CLOSE_BOUND * 5), 0, program.log())


if __name__ == "__main__":
    support.main()
