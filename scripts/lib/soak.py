"""The soak run behind scripts/soak.sh; runs inside tests/netns/netns-run.sh (topology lan).
Prints its figures and exits non-zero when a check fails."""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "robustness"))

import accessibility  # noqa: E402
import screen  # noqa: E402
import support  # noqa: E402
from desktop import Desktop  # noqa: E402
from devices import HOST_IPV4, HOST_IPV6, Devices, send  # noqa: E402
from flood_test import SENT, queued_bytes, resident_bytes, udp_delivered, udp_drops  # noqa: E402
from program import Netlocus  # noqa: E402
from testkit import refuse_outside_test_network, wait_until  # noqa: E402

FLOOD_RATE = 1000  # random datagrams a second from each flooder
FLOODERS = [
    (f"{HOST_IPV4}:2198", ["192.0.2.3", "192.0.2.4"]),
    (f"{HOST_IPV4}:2198", ["192.0.2.5"]),
    (f"[{HOST_IPV6}]:2198", ["2001:db8::3", "2001:db8::4"]),
    (f"[{HOST_IPV6}]:2198", ["2001:db8::5"]),
]
GENUINE_RATE = 200  # genuine replies a second from each device
GENUINE = [(f"{HOST_IPV4}:2198", "192.0.2.7", "Here I am\\nSL soak"),
           (f"[{HOST_IPV6}]:2198", "2001:db8::7", "Here I am\\nKNX soak")]
SEARCH_EVERY = 20  # seconds
SAMPLE_EVERY = 5  # seconds
# The list's worst case, as the README states it: 64 MiB of label text and 256 bytes for each of
# 100,000 entries.
LIST_BOUND = 64 * 1024 * 1024 + 100_000 * 256


def button(program, name):
    x, y, width, height = accessibility.box(program.pid, "push button", name)
    return x + width // 2, y + height // 2


def main(minutes):
    seconds = int(minutes * 60)
    warm_up = max(30, seconds // 5)
    refuse_outside_test_network()
    failures = []
    with Desktop() as desktop:
        drops_before = udp_drops()
        delivered_before = udp_delivered()
        listener = Devices(desktop, "probe-listener", "--answer", "probes",
                           "--reply-to", "192.0.2.2:9", "--bind", "192.0.2.2")
        program = Netlocus(desktop)
        program.window()
        at_rest = resident_bytes(program.pid)
        search = button(program, "Search . . .")

        senders = []
        for index, (to, sources) in enumerate(FLOODERS):
            binds = [option for source in sources for option in ("--bind", source)]
            senders.append(send(desktop, f"flood-{index}", to, "--random", "--max-size", "9000",
                                "--seed", str(index + 1), "--rate", str(FLOOD_RATE),
                                "--count", str(FLOOD_RATE * seconds), *binds))
        for index, (to, source, text) in enumerate(GENUINE):
            senders.append(send(desktop, f"genuine-{index}", to, "--bind", source,
                                "--reply-text", text, "--rate", str(GENUINE_RATE),
                                "--count", str(GENUINE_RATE * seconds)))

        started = time.monotonic()
        searches = 1
        warm_level = None
        samples = []
        next_search = started + SEARCH_EVERY
        while any(sender.poll() is None for sender in senders):
            time.sleep(SAMPLE_EVERY)
            now = time.monotonic()
            if now >= next_search:
                screen.click(*search)
                searches += 1
                next_search = now + SEARCH_EVERY
            resident = resident_bytes(program.pid)
            if now - started >= warm_up:
                if warm_level is None:
                    warm_level = resident
                samples.append(resident)
            if now - started > seconds * 2 + 120:
                failures.append("the senders did not finish in time")
                break

        sent = 0
        for sender in senders:
            status = sender.wait(timeout=60)
            if status != 0:
                failures.append(f"a sender ended with status {status}: {desktop.log(sender)}")
            else:
                sent += int(SENT.search(desktop.output(sender)).group(1))
        wait_until(lambda: queued_bytes() == 0, 60, "the program to take in every datagram")

        # Alive and answering: Search empties the list and a fresh reply is listed.
        screen.click(*search)
        searches += 1
        answer = send(desktop, "answer", f"{HOST_IPV4}:2198", "--bind", "192.0.2.8",
                      "--reply-text", "Here I am\\nKNX still answering")
        answer.wait(timeout=30)
        sent += 1
        program.wait_for_labels(["192.0.2.8 [KNX Hubline Server still answering]"], timeout=30)
        wait_until(lambda: len(listener.received()) == 2 * searches, 30,
                   f"{2 * searches} probes at the device side")
        probes = len(listener.received())

        started_exit = time.monotonic()
        screen.click(*button(program, "Exit"))
        status = program.wait_exit(support.CLOSE_BOUND * 5)
        exit_seconds = time.monotonic() - started_exit
        dropped = udp_drops() - drops_before
        read = udp_delivered() - delivered_before

    if status != 0:
        failures.append(f"Exit ended the program with status {status}")
    # Counted from outside: every datagram that the kernel did not drop, the program read.
    if read != sent + probes - dropped:
        failures.append(f"{sent + probes} datagrams sent, the kernel dropped {dropped}, the "
                        f"program read {read}")
    if not samples:
        failures.append("no memory sample after the warm-up")
    else:
        highest = max(samples)
        if highest > warm_level * 1.05:
            failures.append(f"resident memory grew from {warm_level} to {highest} bytes")
        if highest > at_rest + LIST_BOUND:
            failures.append(f"resident memory {highest} passed the bound {at_rest + LIST_BOUND}")

    mib = 1 << 20
    print(f"soak of {minutes:g} min: sent {sent} datagrams ({len(FLOODERS)} random flooders at "
          f"{FLOOD_RATE}/s, {len(GENUINE)} devices at {GENUINE_RATE}/s), {searches} searches, "
          f"{probes} probes")
    print(f"kernel dropped {dropped}; the program read {read}")
    if samples:
        print(f"resident memory: at rest {at_rest / mib:.1f} MiB, at warm-up "
              f"{warm_level / mib:.1f} MiB, after it {min(samples) / mib:.1f}-"
              f"{max(samples) / mib:.1f} MiB ({len(samples)} samples); Exit took "
              f"{exit_seconds:.2f} s, status {status}")
    for failure in failures:
        print(f"soak: FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(float(sys.argv[1]) if len(sys.argv) > 1 else 10))
