"""The built program under a flood: simulated devices send random bytes of random sizes (0 to
65,507) from several addresses, over IPv4 and IPv6, as fast as they can, while Search is pressed
again and again; between the floods, devices answer calmly. Then Exit.

The counts must reconcile. Every datagram that reached the host's port 2198 was either dropped
by the kernel (the namespace's Udp and Udp6 RcvbufErrors and MemErrors), handed to the reply
handler (a read event) or refused for its size (an error event of the socket layer): nothing is
lost in between, and no flooding sender (all of them device addresses) is dropped. The calm
answers, and only those, became entries, as the list shows them over AT-SPI after each round.
The window's events are counted inside, which only netlocus-counted does: the program's main
block and window with those counts written at the window's end (tests/support/countednetlocus.cpp);
the program itself counts nothing. Exit ends it with status 0, which under AddressSanitizer also
means LeakSanitizer found no leak, and its resident memory stays bounded after the first round.
SIGTERM in the middle of a flood ends the program itself the same way.

Run inside tests/netns/netns-run.sh (topology lan), with the program, netlocus-counted and the
simulator named by NETLOCUS_E2E_PROGRAM, NETLOCUS_E2E_COUNTED_PROGRAM and NETLOCUS_E2E_DEVSIM.
"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import accessibility  # noqa: E402
import screen  # noqa: E402
import support  # noqa: E402
from desktop import end_process  # noqa: E402
from devices import HOST_IPV4, HOST_IPV6, Devices, send  # noqa: E402
from program import Netlocus  # noqa: E402
from testkit import SANITIZED, WAIT_CEILING, wait_until  # noqa: E402

ROUNDS = 4
FLOOD_PER_SENDER = 4000
# Two senders per family, each sending from two addresses in turn.
FLOODERS = [
    (f"{HOST_IPV4}:2198", ["192.0.2.3", "192.0.2.4"]),
    (f"{HOST_IPV4}:2198", ["192.0.2.5", "192.0.2.6"]),
    (f"[{HOST_IPV6}]:2198", ["2001:db8::3", "2001:db8::4"]),
    (f"[{HOST_IPV6}]:2198", ["2001:db8::5", "2001:db8::6"]),
]
# The calm answers of one round: (destination, source, reply text, label), sent slowly enough
# that the kernel keeps every one of them.
CALM_PER_DEVICE = 150
CALM = [
    (f"{HOST_IPV4}:2198", "192.0.2.7", "Here I am\\nSL calm", "192.0.2.7 [Orvel-Speakline calm]"),
    (f"[{HOST_IPV6}]:2198", "2001:db8::7", "Here I am\\nKNX calm",
     "2001:DB8:0:0:0:0:0:7 [KNX Hubline Server calm]"),
]
SEARCHES_PER_FLOOD = 5
# Resident memory after the first round is the baseline; a leak of a few bytes per datagram
# would pass this many within the rounds that follow. Under the sanitizers resident memory says
# little (ASan's allocator keeps freed memory by size class for a long while, TSan adds shadow
# memory), and LeakSanitizer checks for leaks at exit instead.
MEMORY_SLACK = 1.1
MEMORY_SLACK_BYTES = 8 << 20

COUNTED_PROGRAM = os.environ.get("NETLOCUS_E2E_COUNTED_PROGRAM", "netlocus-counted")

SENT = re.compile(r"^sent (\d+) datagrams", re.MULTILINE)
STAT = re.compile(r"^netlocus: (read events|entries appended|error events (\S+)) (\d+)$",
                  re.MULTILINE)


class CountedNetlocus(Netlocus):
    """netlocus-counted, driven like the program; its log ends with the window's counts."""

    def __init__(self, session, environment=None):
        self.session = session
        self.process = session.start([COUNTED_PROGRAM], environment, name="netlocus-counted")
        self.pid = self.process.pid


def udp_counters():
    """This namespace's UDP counters, both families: Udp's by name, Udp6's by their own."""
    with open("/proc/net/snmp") as snmp:
        lines = [line.split() for line in snmp if line.startswith("Udp:")]
    counters = dict(zip(lines[0][1:], map(int, lines[1][1:])))
    with open("/proc/net/snmp6") as snmp6:
        counters.update((name, int(value)) for name, value in (line.split() for line in snmp6))
    return counters


def udp_delivered():
    """The datagrams that this namespace's UDP sockets have handed to their readers so far, both
    families: the kernel counts one as it is read."""
    counters = udp_counters()
    return counters["InDatagrams"] + counters["Udp6InDatagrams"]


def udp_drops():
    """The datagrams this namespace's kernel dropped at a UDP socket so far, both families."""
    counters = udp_counters()
    return (counters["RcvbufErrors"] + counters["MemErrors"] + counters["Udp6RcvbufErrors"]
            + counters["Udp6MemErrors"])


def queued_bytes():
    """Bytes waiting in the receive queues of this namespace's port 2198 sockets."""
    total = 0
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        with open(table) as lines:
            next(lines)
            for line in lines:
                fields = line.split()
                if int(fields[1].rsplit(":", 1)[1], 16) == 2198:
                    total += int(fields[4].split(":")[1], 16)
    return total


def resident_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmRSS for process {pid}")


class Flood(support.DesktopTestCase):
    def start_program(self, kind=Netlocus):
        environment = {}
        if "ASAN_OPTIONS" in os.environ:
            # A small quarantine, so that resident memory settles within the first round.
            environment["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":quarantine_size_mb=16"
        program = kind(self.desktop, environment)
        self.addCleanup(program.end)
        program.window()
        return program

    def button(self, program, name):
        """The centre of a push button, found without reading the list's entries."""
        box = accessibility.box(program.pid, "push button", name)
        self.assertIsNotNone(box, f"no push button {name!r}")
        x, y, width, height = box
        return x + width // 2, y + height // 2

    def start_floods(self, round_number, count=FLOOD_PER_SENDER):
        floods = []
        for index, (to, sources) in enumerate(FLOODERS):
            binds = [option for source in sources for option in ("--bind", source)]
            floods.append(send(self.desktop, f"flood-{round_number}-{index}", to, "--random",
                               "--seed", str(round_number * 10 + index + 1),
                               "--count", str(count), *binds))
        return floods

    def sent_by(self, process, timeout):
        status = process.wait(timeout=timeout)
        output = self.desktop.output(process)
        self.assertEqual(status, 0, self.desktop.log(process))
        return int(SENT.search(output).group(1))

    def wait_until_drained(self):
        wait_until(lambda: queued_bytes() == 0, WAIT_CEILING,
                   "the program to take in every queued datagram")

    def test_counts_reconcile_under_a_flood_while_searching(self):
        drops_before = udp_drops()
        listener = Devices(self.desktop, "probe-listener", "--answer", "probes",
                           "--reply-to", "192.0.2.2:9", "--bind", "192.0.2.2")
        program = self.start_program(CountedNetlocus)
        search = self.button(program, "Search . . .")
        flooded = calm = 0
        baseline = None
        for round_number in range(1, ROUNDS + 1):
            floods = self.start_floods(round_number)
            for _ in range(SEARCHES_PER_FLOOD):
                screen.click(*search)
            flooded += sum(self.sent_by(flood, 2 * WAIT_CEILING) for flood in floods)
            self.wait_until_drained()

            # The calm part starts after a Search, so the list then holds exactly its entries.
            screen.click(*search)
            searches = 1 + SEARCHES_PER_FLOOD * round_number + round_number
            wait_until(lambda: len(listener.received()) == 2 * searches, WAIT_CEILING,
                       f"{2 * searches} probes at the device side")
            drops_at_calm = udp_drops()
            answers = [send(self.desktop, f"calm-{round_number}-{index}", to, "--bind", source,
                            "--reply-text", text, "--count", str(CALM_PER_DEVICE),
                            "--rate", "2000")
                       for index, (to, source, text, _) in enumerate(CALM)]
            calm += sum(self.sent_by(answer, WAIT_CEILING) for answer in answers)
            self.wait_until_drained()
            self.assertEqual(udp_drops(), drops_at_calm, "the kernel dropped a calm answer")
            expected = len(CALM) * CALM_PER_DEVICE
            wait_until(lambda: program.entry_count() == expected, WAIT_CEILING,
                       f"{expected} entries after Search")

            resident = resident_bytes(program.pid)
            print(f"round {round_number}: resident memory {resident >> 20} MiB", file=sys.stderr)
            if baseline is None:
                baseline = resident
            elif not SANITIZED:
                self.assertLess(resident, baseline * MEMORY_SLACK + MEMORY_SLACK_BYTES,
                                f"resident memory grew from {baseline} to {resident} bytes "
                                f"by round {round_number}")

        labels = set(program.labels())
        self.assertEqual(labels, {label for *_, label in CALM})
        probes = len(listener.received())
        status, _ = program.timed_exit(lambda: screen.click(*self.button(program, "Exit")),
                                       support.CLOSE_BOUND * 5)
        self.assertEqual(status, 0, program.log())
        dropped = udp_drops() - drops_before

        stats = self.stats(program)
        too_large = stats.get("error events netlocus::EIdSocketError", 0)
        print(f"sent {flooded} flood datagrams and {calm} calm answers; the program sent "
              f"{probes} probes; the kernel dropped {dropped}; read events "
              f"{stats['read events']}, too large {too_large}; entries "
              f"{stats['entries appended']}", file=sys.stderr)
        # The program's probes come back to its own IPv4 socket, one for each probe.
        self.assertEqual(flooded + calm + probes, dropped + stats["read events"] + too_large,
                         f"datagrams lost between the kernel and the reply handler: {stats}")
        self.assertGreater(too_large, 0, "no datagram was too large: the flood did not vary")
        self.assertEqual(stats["entries appended"], calm, stats)

    def test_sigterm_in_the_middle_of_a_flood(self):
        program = self.start_program()
        floods = self.start_floods(0, count=10_000_000)
        for flood in floods:
            self.addCleanup(end_process, flood)
        wait_until(lambda: udp_drops() > 0 or queued_bytes() > 0, WAIT_CEILING,
                   "the flood to arrive")
        status, seconds = program.timed_exit(lambda: program.signal(signal.SIGTERM),
                                             support.CLOSE_BOUND * 5)
        self.assertEqual(status, 0, program.log())
        self.assertLess(seconds, support.CLOSE_BOUND, f"SIGTERM took {seconds:.2f} s")

    def stats(self, program):
        text = program.log()
        found = {match.group(1): int(match.group(3)) for match in STAT.finditer(text)}
        self.assertIn("read events", found, f"no test statistics in:\n{program.log()}")
        return found


if __name__ == "__main__":
    support.main()
