"""Simulated devices for end-to-end runs: netlocus-devsim processes in the harness's device
namespace, which answer the program's probes and report every datagram they receive."""

import os

import desktop  # noqa: F401  puts the tests' kit on the path
from testkit import WAIT_CEILING, in_device_namespace, reported_datagrams, wait_until

DEVSIM = os.environ.get("NETLOCUS_E2E_DEVSIM", "netlocus-devsim")
HOST_IPV4 = os.environ.get("NETLOCUS_TEST_HOST_IPV4", "192.0.2.1")
HOST_IPV6 = os.environ.get("NETLOCUS_TEST_HOST_IPV6", "2001:db8::1")

class Devices:
    """One simulator process: devices of one kind at the given addresses, answering probes.
    Several of them share the device namespace's port 2198, and each hears every probe. It runs
    in the harness's device namespace, or in the one named (the second LAN's)."""

    def __init__(self, session, name, *options, namespace=None):
        self._session = session
        argv = [DEVSIM, "--report", "--share-port", *options]
        self.process = session.start(in_device_namespace(argv, namespace), name=name)
        wait_until(lambda: self._fail_if_ended() or "listening on" in self._output(), WAIT_CEILING,
                   f"{name} to listen")

    def received(self):
        """Every datagram the devices received so far, in order."""
        return reported_datagrams(self._output().splitlines())

    def _output(self):
        return self._session.output(self.process)

    def _fail_if_ended(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the simulator ended with status {self.process.returncode}:\n"
                                 f"{self._session.log(self.process)}")


def send(session, name, to, *options):
    """Starts a simulator that sends datagrams to `to` at once, without waiting for a probe
    (a flood, or a single unasked reply); returns its process."""
    return session.start(in_device_namespace([DEVSIM, "--flood", to, *options]), name=name)
