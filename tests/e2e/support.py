"""What every end-to-end test module shares: the refusal to run outside the private test network,
a desktop per test class, and bounded observation of something that must not happen."""

import os
import socket
import time
import unittest

from desktop import Desktop

# Sanitizer builds run the same tests several times slower; the bounds grow with them.
TIME_SCALE = 3 if any(key in os.environ for key in ("ASAN_OPTIONS", "TSAN_OPTIONS")) else 1

# The program ends within about a second after any close request, even while devices flood
# it: the endpoint stops its receiving threads at once, and at worst each needs one waiting
# slice of a second. Beyond that, something hangs.
CLOSE_BOUND = 2.0 * TIME_SCALE


def refuse_outside_test_network():
    """The program broadcasts as soon as its window exists: stop unless this process runs in the
    host namespace that tests/netns/netns-run.sh made, which holds only the interfaces that it
    made for the topology (NETLOCUS_TEST_INTERFACES)."""
    host = os.environ.get("NETLOCUS_TEST_NETNS_HOST")
    if not host:
        raise SystemExit("not started by tests/netns/netns-run.sh (NETLOCUS_TEST_NETNS_HOST is "
                         "unset); refusing to start a broadcasting program here")
    own, named = os.stat("/proc/self/ns/net"), os.stat(f"/run/netns/{host}")
    if (own.st_dev, own.st_ino) != (named.st_dev, named.st_ino):
        raise SystemExit(f"this is not the namespace {host} that tests/netns/netns-run.sh made; "
                         "refusing to start a broadcasting program here")
    allowed = os.environ.get("NETLOCUS_TEST_INTERFACES", "").split()
    if not allowed:
        raise SystemExit("NETLOCUS_TEST_INTERFACES names no interface; refusing to start a "
                         "broadcasting program here")
    foreign = sorted(name for _, name in socket.if_nameindex() if name not in allowed)
    if foreign:
        raise SystemExit(f"interfaces {foreign} are not the test network's; refusing to start "
                         "a broadcasting program here")


def assert_stays(condition, seconds, what):
    """Watches condition() for the given time and fails as soon as it turns false."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            raise AssertionError(f"{what} no longer holds")
        time.sleep(0.02)


class DesktopTestCase(unittest.TestCase):
    """A test class whose tests share one private desktop (X server, buses, window manager)."""

    @classmethod
    def setUpClass(cls):
        refuse_outside_test_network()
        cls.desktop = cls.enterClassContext(Desktop())


def main():
    unittest.main(verbosity=2)
