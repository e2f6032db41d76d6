"""What every end-to-end test module shares beyond tests/support/testkit.py: a desktop per test
class, in the private test network only, and bounded observation of something that must not
happen."""

import time
import unittest

from desktop import Desktop
from testkit import TIME_SCALE, refuse_outside_test_network

# The program ends within about a second after any close request, even while devices flood
# it: the endpoint stops its receiving threads at once, and at worst each needs one waiting
# slice of a second. Beyond that, something hangs. A sanitizer build's bound grows by the kit's
# time scale.
CLOSE_BOUND = 2.0 * TIME_SCALE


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
