#!/usr/bin/python3
"""End to end on a host with more than one way out: the real program lists the devices of two
LANs (the default route leaves by the first), or of a LAN whose default route has gone into a
VPN tunnel; each device hears both probes from the host's address on its own network."""

import os

import support
from devices import Devices
from program import Netlocus
from testkit import WAIT_CEILING, wait_until

KNX_PROBE = "Searching olts\\n"
VOICE_PROBE = "Searching osls\\n"


def networks():
    """(namespace, host address, simulator options, label) of each network with devices."""
    found = [(None, "192.0.2.1", ("--kind", "knx", "--detail", "2.1", "--bind", "192.0.2.3"),
              "192.0.2.3 [KNX Hubline Server 2.1]")]
    if os.environ.get("NETLOCUS_TEST_TOPOLOGY") == "two-lans":
        found.append((os.environ["NETLOCUS_TEST_NETNS_DEVICE2"],
                      os.environ["NETLOCUS_TEST_HOST2_IPV4"],
                      ("--kind", "voice", "--detail", "1.4", "--bind", "198.51.100.3"),
                      "198.51.100.3 [Orvel-Speakline 1.4]"))
    return found


class Networks(support.DesktopTestCase):
    def test_the_devices_of_every_network_are_listed(self):
        simulators = []
        for number, (namespace, host, options, _) in enumerate(networks()):
            simulators.append((host, Devices(self.desktop, f"devices-{number}", *options,
                                             namespace=namespace)))
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        program.wait_for_labels([label for *_, label in networks()])

        for host, devices in simulators:
            wait_until(lambda: len(devices.received()) >= 2, WAIT_CEILING,
                       f"both probes on {host}")
            self.assertEqual([(d.text, d.size, d.source, d.destination)
                              for d in devices.received()],
                             [(KNX_PROBE, 15, f"{host}:2198", "255.255.255.255"),
                              (VOICE_PROBE, 15, f"{host}:2198", "255.255.255.255")])


if __name__ == "__main__":
    support.main()
