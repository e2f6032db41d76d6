#!/usr/bin/python3
"""End to end on a small LAN: the program finds simulated devices of both kinds, a screen reader
reads what it lists, and a click opens a device's page through the desktop's real xdg-open."""

import ipaddress
import urllib.parse

import support
from devices import HOST_IPV6, Devices, send
from program import Netlocus
from testkit import WAIT_CEILING, wait_until

KNX_PROBE = "Searching olts\\n"
VOICE_PROBE = "Searching osls\\n"

ANSWERING = [
    "192.0.2.3 [KNX Hubline Server 2.1 beta]",
    "192.0.2.4 [KNX Hubline Server 2.1 beta]",
    "192.0.2.5 [Orvel-Speakline 1.4]",
    "192.0.2.6 [Orvel-Speakline 1.4]",
]
# A device that speaks up over IPv6 without being asked: the probes go over IPv4 only.
IPV6_SENDER = "2001:db8::7"
IPV6_LABEL = "2001:DB8:0:0:0:0:0:7 [KNX Hubline Server]"


def page(url):
    """What a web address names, as a browser reads it: the desktop may write an IPv6 host in
    its short form (http://[2001:db8::7]/) on the way to the browser."""
    parts = urllib.parse.urlsplit(url)
    return (parts.scheme, ipaddress.ip_address(parts.hostname), parts.port, parts.path,
            parts.query, parts.fragment)


class Discovery(support.DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.knx = Devices(cls.desktop, "knx-devices", "--kind", "knx", "--detail", "2.1 beta",
                          "--bind", "192.0.2.3", "--bind", "192.0.2.4")
        cls.voice = Devices(cls.desktop, "voice-devices", "--kind", "voice", "--detail", "1.4",
                            "--bind", "192.0.2.5", "--bind", "192.0.2.6")

    def start(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        return program

    def probes_since(self, mark):
        """The datagrams each simulator received after the counts in mark."""
        return [self.knx.received()[mark[0]:], self.voice.received()[mark[1]:]]

    def mark(self):
        return (len(self.knx.received()), len(self.voice.received()))

    def test_found_devices_are_listed_and_read_by_a_screen_reader(self):
        mark = self.mark()
        program = self.start()
        program.window()
        send(self.desktop, "ipv6-device", f"[{HOST_IPV6}]:2198", "--bind", IPV6_SENDER,
             "--kind", "knx")
        program.wait_for_labels(ANSWERING + [IPV6_LABEL])

        # Both simulators heard exactly the two probes, KNX server probe first, each 15 bytes
        # from the program's port 2198 to the limited broadcast address.
        for received in self.probes_since(mark):
            self.assertEqual([(d.text, d.size, d.destination) for d in received],
                             [(KNX_PROBE, 15, "255.255.255.255"),
                              (VOICE_PROBE, 15, "255.255.255.255")])
            self.assertTrue(all(d.source == "192.0.2.1:2198" for d in received), received)

        # One read of the tree, as a screen reader makes it.
        tree = program.tree()
        windows = [node for node in tree.children if node.name == "Netlocus"]
        self.assertEqual(len(windows), 1, tree)
        window = windows[0]
        self.assertEqual(window.role, "frame")
        self.assertEqual([b.name for b in window.find("push button")], ["Search . . .", "Exit"])
        lists = window.find("list")
        self.assertEqual(len(lists), 1)
        self.assertEqual({child.role for child in lists[0].children}, {"list item"})
        self.assertCountEqual([child.name for child in lists[0].children],
                              ANSWERING + [IPV6_LABEL])

    def test_clicking_an_entry_opens_its_page_in_the_default_browser(self):
        program = self.start()
        program.window()
        send(self.desktop, "ipv6-device", f"[{HOST_IPV6}]:2198", "--bind", IPV6_SENDER,
             "--kind", "knx")
        program.wait_for_labels(ANSWERING + [IPV6_LABEL])
        cases = [
            ("192.0.2.5 [Orvel-Speakline 1.4]", "http://192.0.2.5/"),
            # A bare IPv6 literal is no web address: it goes between brackets. The desktop's way
            # (QDesktopServices, then xdg-open) takes it as a QUrl, which writes the host in its
            # short lower-case form; Windows' shell gets the label's form.
            (IPV6_LABEL, "http://[2001:db8::7]/"),
        ]
        for label, url in cases:
            with self.subTest(label=label):
                before = len(self.desktop.opened_urls())
                program.click("list item", label)
                opened = wait_until(lambda: self.desktop.opened_urls()[before:], WAIT_CEILING,
                                    f"the browser to be asked for {url}")
                self.assertEqual(opened, [url])

    def test_search_empties_the_list_and_finds_the_devices_again(self):
        program = self.start()
        program.window()
        send(self.desktop, "ipv6-device", f"[{HOST_IPV6}]:2198", "--bind", IPV6_SENDER,
             "--kind", "knx")
        program.wait_for_labels(ANSWERING + [IPV6_LABEL])
        mark = self.mark()
        program.click("push button", "Search . . .")
        # The unasked IPv6 entry leaves with the old list and does not come back.
        program.wait_for_labels(ANSWERING)
        for received in self.probes_since(mark):
            self.assertEqual([d.text for d in received], [KNX_PROBE, VOICE_PROBE])


if __name__ == "__main__":
    support.main()
