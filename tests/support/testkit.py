"""What every Python test shares: the time scale of a sanitizer build, the ceiling of its waits,
the wait on a condition, the refusal to send anything outside the private test network that
tests/netns/netns-run.sh made, commands run in the test network's device namespace, and the
datagrams that a simulator there reports.

A test's directory is not this one: a script puts tests/support on sys.path before it imports
this module (tests/e2e/desktop.py does so for everything built on the end-to-end harness)."""

import os
import re
import socket
import time
from dataclasses import dataclass

# A sanitizer build's tests run with its runtime's options set (netlocus_sanitizer_environment in
# tests/CMakeLists.txt), and the same programs run several times slower: every ceiling and bound
# of a test grows by TIME_SCALE there, as the C++ tests' waitCeiling() does (tests/support/waits.h).
SANITIZED = any(key in os.environ for key in ("ASAN_OPTIONS", "TSAN_OPTIONS"))
TIME_SCALE = 4 if SANITIZED else 1

# How long a test waits for something that must happen. The waits end as soon as it does; the
# ceiling only turns what never happens into a failure, so it lies far beyond what a quiet machine
# needs, and a machine busy with other work, or a sanitizer build, still gets there within it.
WAIT_CEILING = 60 * TIME_SCALE


def wait_until(condition, timeout, what, interval=0.02):
    """Polls condition() until it returns something true and returns that, or fails after
    timeout seconds with a message naming what was awaited; `what` may be a function that says
    it at that moment."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            said = what() if callable(what) else what
            raise AssertionError(f"timed out after {timeout:g} s waiting for {said}")
        time.sleep(interval)


def refuse_outside_test_network():
    """Stops the test unless this process runs in the host namespace that
    tests/netns/netns-run.sh made, which holds only the interfaces that it made for the topology
    (NETLOCUS_TEST_INTERFACES): every probe a test sends, or a program it starts, must stay in
    there."""
    host = os.environ.get("NETLOCUS_TEST_NETNS_HOST")
    if not host:
        raise SystemExit("not started by tests/netns/netns-run.sh (NETLOCUS_TEST_NETNS_HOST is "
                         "unset); refusing to broadcast here")
    own = os.stat("/proc/self/ns/net")
    try:
        named = os.stat(f"/run/netns/{host}")
    except OSError:
        named = None
    if named is None or (own.st_dev, own.st_ino) != (named.st_dev, named.st_ino):
        raise SystemExit(f"this is not the namespace {host} that tests/netns/netns-run.sh made; "
                         "refusing to broadcast here")
    allowed = os.environ.get("NETLOCUS_TEST_INTERFACES", "").split()
    if not allowed:
        raise SystemExit("NETLOCUS_TEST_INTERFACES names no interface; refusing to broadcast "
                         "here")
    foreign = sorted(name for _, name in socket.if_nameindex() if name not in allowed)
    if foreign:
        raise SystemExit(f"interfaces {foreign} are not the test network's; refusing to "
                         "broadcast here")


def in_device_namespace(argv, namespace=None):
    """The command line that runs argv in the harness's device namespace, or in the one named (the
    second LAN's). "ip netns exec" enters the namespace and then executes the command in its own
    process, so the PID a test holds is the command's."""
    namespace = namespace or os.environ.get("NETLOCUS_TEST_NETNS_DEVICE")
    if not namespace:
        raise AssertionError("this topology has no device namespace")
    return ["ip", "netns", "exec", namespace, *argv]


@dataclass(frozen=True)
class Datagram:
    """One datagram that reached a simulator started with --report."""
    source: str  # ADDRESS:PORT
    destination: str  # ADDRESS
    size: int
    text: str  # as devsim escapes it: "Searching olts\n" arrives as 'Searching olts\\n'


_REPORT = re.compile(r'received from=(\S+) to=(\S+) bytes=(\d+) text="(.*)"$')


def reported_datagrams(lines):
    """The datagrams that a simulator's --report output lines name, in order; its other lines
    ("listening on ...") are passed over."""
    found = []
    for line in lines:
        match = _REPORT.match(line)
        if match:
            source, destination, size, text = match.groups()
            found.append(Datagram(source, destination, int(size), text))
    return found
