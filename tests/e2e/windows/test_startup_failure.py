#!/usr/bin/python3
"""netlocus.exe under Wine on a LAN whose packet filter drops the probes: Linux refuses each send
with EPERM, which Wine hands the program as WSAEACCES, so the first search fails and the program
shows the "Application Error" box instead of its window; dismissed with Return, it exits with
status 1."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # this directory's modules and tests/e2e's
import screen  # noqa: E402
import support  # noqa: E402
from testkit import WAIT_CEILING  # noqa: E402
from winewindow import ERROR_TITLE, WineNetlocus  # noqa: E402

# In this test's own host namespace (netns-run.sh's), which the filter goes with.
DROP_PROBES = [
    ["add", "table", "inet", "netlocus_test"],
    ["add", "chain", "inet", "netlocus_test", "out",
     "{ type filter hook output priority 0; }"],
    ["add", "rule", "inet", "netlocus_test", "out", "udp", "dport", "2198", "drop"],
]


class StartupFailure(support.DesktopTestCase):
    def drop_probes(self):
        nft = shutil.which("nft", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
        if nft is None:
            self.fail("needs nft (Debian's nftables) to filter the test network's packets")
        for command in DROP_PROBES:
            subprocess.run([nft, *command], check=True, timeout=WAIT_CEILING)
        self.addCleanup(subprocess.run, [nft, "delete", "table", "inet", "netlocus_test"],
                        timeout=WAIT_CEILING)

    def test_a_refused_first_search_shows_application_error_and_exits_1(self):
        self.drop_probes()
        program = WineNetlocus(self.desktop)
        self.addCleanup(program.end)
        box = program.window(ERROR_TITLE)
        # The half-built main window is gone before the box appears.
        self.assertEqual(program.titles(), [ERROR_TITLE])
        # The box has the keyboard focus, on its one button: Return presses it. (Its text stays
        # unread: Wine's message box has no Ctrl+C copy, as Windows' has.)
        program.wait_active(box)
        screen.key("Return")
        self.assertEqual(program.wait_exit(), 1, program.log())


if __name__ == "__main__":
    support.main()
