#!/usr/bin/python3
"""netlocus.exe under Wine on a small LAN, with the Linux simulator as the devices: it lists the
shared table of replies as the Linux window does, read back through the keyboard and the copy
keys; a click on an entry hands its web address to the desktop's browser (through Wine's
winebrowser and the real xdg-open); Exit, pressed from the keyboard or clicked, ends it
with status 0."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# This directory's modules, the Linux end-to-end tests' (tests/e2e) and the scan's tests', whose
# reader of the shared table of replies this takes.
sys.path[:0] = [HERE, os.path.dirname(HERE), os.path.join(HERE, "..", "..", "scan")]
import screen  # noqa: E402
import support  # noqa: E402
from testkit import WAIT_CEILING, wait_until  # noqa: E402
from devices import HOST_IPV4, HOST_IPV6, send  # noqa: E402
from scan_test import read_table  # noqa: E402
from test_discovery import page  # noqa: E402
from winewindow import WineNetlocus, readable, web_address  # noqa: E402


class List(support.DesktopTestCase):
    def start(self):
        program = WineNetlocus(self.desktop)
        self.addCleanup(program.end)
        window = program.window()
        # Keys go to the window that has the input focus: the window manager gives it to the
        # new window. Search, Exit, then the list: Tab three times focuses the list.
        program.wait_active(window)
        for key in ("Tab", "Tab", "Tab"):
            screen.key(key)
        return program, window

    def send_replies(self, replies):
        """Sends each (sender, datagram) from the device side, one after the other."""
        for index, (sender, datagram) in enumerate(replies):
            host = f"[{HOST_IPV6}]:2198" if ":" in sender else f"{HOST_IPV4}:2198"
            reply = send(self.desktop, f"reply-{index}", host, "--bind", sender,
                         "--reply-text", datagram)
            self.assertEqual(reply.wait(timeout=WAIT_CEILING), 0, self.desktop.log(reply))

    def test_the_reply_table_is_listed_as_by_the_linux_window(self):
        program, window = self.start()
        # The IPv4 and IPv6 sockets hand over in no fixed order between them, so one family
        # goes first and is listed whole before the other is sent: the list's order is then
        # the table's within each family, IPv6 first.
        expected = []
        for ipv6 in (True, False):
            cases = [case for case in read_table() if (":" in case[1]) == ipv6]
            self.send_replies([(sender, datagram) for _, sender, datagram, _ in cases])
            labels = [label for *_, label in cases if label is not None]
            program.wait_for_last(readable(labels[-1]))
            expected += labels

        entries = program.read_list(len(expected))
        self.assertEqual([label for label, _ in entries],
                         [readable(label) for label in expected + expected[-1:]])
        self.assertEqual([url for _, url in entries],
                         [web_address(label) for label in expected + expected[-1:]])

        # From the list, Tab reaches Search, then Exit; Space presses it.
        for key in ("Tab", "Tab", "space"):
            screen.key(key)
        self.assertEqual(program.wait_exit(), 0, program.log())

    def test_a_click_hands_the_entry_s_web_address_to_the_browser(self):
        program, window = self.start()
        entries = [("192.0.2.3", "Here I am\\nKNX 2.1"), ("192.0.2.4", "Here I am\\nSL"),
                   ("2001:db8::7", "Here I am\\nKNX")]
        urls = ["http://192.0.2.3/", "http://192.0.2.4/", "http://[2001:DB8:0:0:0:0:0:7]/"]
        self.send_replies(entries)
        program.wait_for_last("2001:DB8:0:0:0:0:0:7 [KNX Hubline Server]")
        for row, url in enumerate(urls):
            with self.subTest(url=url):
                before = len(self.desktop.opened_urls())
                program.click_entry(window, row)
                opened = wait_until(lambda: self.desktop.opened_urls()[before:], WAIT_CEILING,
                                    f"the browser to be asked for {url}\n{program.log()}")
                # The address as listed, byte for byte; only an IPv6 host comes in its short
                # form, as Wine's winebrowser writes it on the way to xdg-open. The shell itself
                # is handed the label's form (tests/ui/desktopshell_win32_test.cpp).
                self.assertEqual([page(u) for u in opened], [page(url)], opened)
                if "[" not in url:
                    self.assertEqual(opened, [url])

        program.click_exit(window)
        self.assertEqual(program.wait_exit(), 0, program.log())


if __name__ == "__main__":
    support.main()
