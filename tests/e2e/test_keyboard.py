#!/usr/bin/python3
"""End to end on a small LAN, without the pointer: an entry reached with Tab and an arrow key
opens with Return, another opens through its action as a screen reader performs it, the screen
reader hears the entry that gains the focus, and the copy keys put the label and the web address
on the clipboard, where another X client pastes them from."""

import accessibility
import screen
import support
from devices import HOST_IPV4, send
from program import Netlocus
from testkit import WAIT_CEILING, wait_until

KNX_A = "192.0.2.3 [KNX Hubline Server 2.1]"
KNX_B = "192.0.2.4 [KNX Hubline Server 2.1]"
VOICE = "192.0.2.5 [Orvel-Speakline 1.4]"


class Keyboard(support.DesktopTestCase):
    def start(self, replies):
        """The program with one entry per (address, line 2 of the reply), in this order."""
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        for index, (address, line) in enumerate(replies):
            reply = send(self.desktop, f"reply-{index}", f"{HOST_IPV4}:2198", "--bind", address,
                         "--reply-text", f"Here I am\\n{line}")
            self.assertEqual(reply.wait(timeout=WAIT_CEILING), 0, self.desktop.log(reply))
        wait_until(lambda: program.entry_count() == len(replies), WAIT_CEILING,
                   f"{len(replies)} entries")
        # Keys go to the window that has the input focus: the window manager gives it to the
        # new window.
        wait_until(lambda: "active" in (accessibility.states(program.pid, "frame", "Netlocus")
                                        or ()), WAIT_CEILING, "the window to be active")
        return program

    def wait_for_state(self, program, name, state):
        wait_until(lambda: state in (accessibility.states(program.pid, "list item", name) or ()),
                   WAIT_CEILING, f"{name!r} to be {state}")

    def wait_for_page(self, before, url):
        opened = wait_until(lambda: self.desktop.opened_urls()[before:], WAIT_CEILING,
                            f"the browser to be asked for {url}")
        self.assertEqual(opened, [url])

    def test_keyboard_and_screen_reader_each_open_an_entry(self):
        program = self.start([("192.0.2.3", "KNX 2.1"), ("192.0.2.4", "KNX 2.1"),
                              ("192.0.2.5", "SL 1.4")])
        self.assertEqual(program.labels(), [KNX_A, KNX_B, VOICE])
        self.assertEqual(accessibility.actions(program.pid, "list item", KNX_B), ["Press"])

        with accessibility.FocusEvents() as focus:
            # Search, Exit, then the list; Down selects its first entry.
            for key in ("Tab", "Tab", "Tab", "Down"):
                screen.key(key)
            self.wait_for_state(program, KNX_A, "selected")
            self.wait_for_state(program, KNX_A, "focused")
            wait_until(lambda: ("list item", KNX_A) in focus.gained(), WAIT_CEILING,
                       "the screen reader to hear the selected entry gain the focus")
            self.assertNotIn("focused", accessibility.states(program.pid, "list item", KNX_B))

            before = len(self.desktop.opened_urls())
            screen.key("Return")
            self.wait_for_page(before, "http://192.0.2.3/")

            # Round the Tab order and back into the list: the selected entry has the focus again.
            heard = len(focus.gained())
            for key in ("Tab", "Tab", "Tab"):
                screen.key(key)
            wait_until(lambda: ("list item", KNX_A) in focus.gained()[heard:], WAIT_CEILING,
                       "the selected entry to gain the focus again on Tab into the list")

        before = len(self.desktop.opened_urls())
        accessibility.do_action(program.pid, "list item", VOICE, "Press")
        self.wait_for_page(before, "http://192.0.2.5/")
        self.wait_for_state(program, VOICE, "selected")
        self.assertNotIn("selected", accessibility.states(program.pid, "list item", KNX_A))

        # Search's press action presses it: the list empties for the new search.
        accessibility.do_action(program.pid, "push button", "Search . . .", "Press")
        wait_until(lambda: program.entry_count() == 0, WAIT_CEILING, "Search to empty the list")
        self.assertEqual(self.desktop.opened_urls()[before:], ["http://192.0.2.5/"])

    def test_copy_keys_put_the_label_and_the_address_on_the_clipboard(self):
        long_detail = "W" * (8192 - 14)
        program = self.start([("192.0.2.3", r"KNX \x01A\tB\x1b[1m\x7fC"),
                              ("192.0.2.4", f"KNX {long_detail}")])
        readable = "192.0.2.3 [KNX Hubline Server AB[1mC]"
        long_label = f"192.0.2.4 [KNX Hubline Server {long_detail}]"
        self.assertEqual(program.labels(), [readable, long_label])

        with screen.Screen() as display:
            def pasted(expected):
                wait_until(lambda: display.clipboard_text() == expected, WAIT_CEILING,
                           f"the clipboard to hold {expected[:60]!r}")

            for key in ("Tab", "Tab", "Tab", "Down"):
                screen.key(key)
            self.wait_for_state(program, readable, "selected")
            screen.key("ctrl+c")
            pasted(readable)
            screen.key("ctrl+shift+c")
            pasted("http://192.0.2.3/")

            # From Search, with the second entry selected: copying works anywhere in the window.
            for key in ("Down", "Tab"):
                screen.key(key)
            self.wait_for_state(program, long_label, "selected")
            screen.key("ctrl+c")
            pasted(long_label)
            self.assertEqual(program.entry_count(), 2)


if __name__ == "__main__":
    support.main()
