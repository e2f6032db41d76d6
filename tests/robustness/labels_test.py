"""What a screen reader gets over AT-SPI for labels holding whatever a device sent: markup, NUL,
control characters and bytes that decode to U+FFFD. Every entry is on the bus, in order, named by
its label as the list shows it (control characters left out, nothing cut short at a NUL, markup
as written), and the program stays up.

Run inside tests/netns/netns-run.sh (topology lan), with the program and the simulator named by
NETLOCUS_E2E_PROGRAM and NETLOCUS_E2E_DEVSIM.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import support  # noqa: E402
from devices import HOST_IPV4, send  # noqa: E402
from program import Netlocus  # noqa: E402
from testkit import WAIT_CEILING, wait_until  # noqa: E402

# (line 1 as netlocus-devsim's --reply-text escapes it, the entry's name over AT-SPI)
REPLIES = [
    (r"KNX A\0B", "192.0.2.3 [KNX Hubline Server AB]"),
    (r"KNX \x01\x02\x1b[31m\t\r\x7fZ", "192.0.2.3 [KNX Hubline Server [31mZ]"),
    (r"KNX \xef\xbf\xbd\xff", "192.0.2.3 [KNX Hubline Server \ufffd\ufffd\ufffd\ufffd]"),
    (r"SL <b>bold</b> &amp; <a href=\"http://192.0.2.9/\">link</a>",
     '192.0.2.3 [Orvel-Speakline <b>bold</b> &amp; <a href="http://192.0.2.9/">link</a>]'),
]


class UntrustedLabels(support.DesktopTestCase):
    def test_every_entry_reaches_the_screen_reader_whole(self):
        program = Netlocus(self.desktop)
        self.addCleanup(program.end)
        program.window()
        # One at a time, so that they arrive in this order.
        for index, (line, _) in enumerate(REPLIES):
            reply = send(self.desktop, f"reply-{index}", f"{HOST_IPV4}:2198",
                         "--bind", "192.0.2.3", "--reply-text", f"Here I am\\n{line}")
            self.assertEqual(reply.wait(timeout=WAIT_CEILING), 0, self.desktop.log(reply))
        wait_until(lambda: program.entry_count() == len(REPLIES), WAIT_CEILING,
                   f"{len(REPLIES)} entries")
        self.assertEqual(program.labels(), [name for _, name in REPLIES])
        self.assertIsNone(program.process.poll(), program.log())


if __name__ == "__main__":
    support.main()
