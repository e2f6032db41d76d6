"""Simulated devices for end-to-end runs: netlocus-devsim processes in the harness's device
namespace, which answer the program's probes and report every datagram they receive."""

import os
import re
from dataclasses import dataclass

import desktop  # noqa: F401  puts the tests' kit on the path
from testkit import WAIT_CEILING, wait_until

DEVSIM = os.environ.get("NETLOCUS_E2E_DEVSIM", "netlocus-devsim")
HOST_IPV4 = os.environ.get("NETLOCUS_TEST_HOST_IPV4", "192.0.2.1")
HOST_IPV6 = os.environ.get("NETLOCUS_TEST_HOST_IPV6", "2001:db8::1")

_REPORT = re.compile(r'received from=(\S+) to=(\S+) bytes=(\d+) text="(.*)"$')


@dataclass(frozen=True)
class Datagram:
    source: str  # ADDRESS:PORT
    destination: str  # ADDRESS
    size: int
    text: str  # as devsim escapes it: "Searching olts\n" arrives as 'Searching olts\\n'


def _in_device_namespace(argv, namespace=None):
    namespace = namespace or os.environ.get("NETLOCUS_TEST_NETNS_DEVICE")
    if not namespace:
        raise AssertionError("this topology has no device namespace")
    # "ip netns exec" enters the namespace and then executes the command in its own process,
    # so the PID we hold is the simulator's.
    return ["ip", "netns", "exec", namespace] + argv


class Devices:
    """One simulator process: devices of one kind at the given addresses, answering probes.
    Several of them share the device namespace's port 2198, and each hears every probe. It runs
    in the harness's device namespace, or in the one named (the second LAN's)."""

    def __init__(self, session, name, *options, namespace=None):
        self._session = session
        argv = [DEVSIM, "--report", "--share-port", *options]
        self.process = session.start(_in_device_namespace(argv, namespace), name=name)
        wait_until(lambda: self._fail_if_ended() or "listening on" in self._output(), WAIT_CEILING,
                   f"{name} to listen")

    def received(self):
        """Every datagram the devices received so far, in order."""
        found = []
        for line in self._output().splitlines():
            match = _REPORT.match(line)
            if match:
                source, destination, size, text = match.groups()
                found.append(Datagram(source, destination, int(size), text))
        return found

    def _output(self):
        return self._session.output(self.process)

    def _fail_if_ended(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the simulator ended with status {self.process.returncode}:\n"
                                 f"{self._session.log(self.process)}")


def send(session, name, to, *options):
    """Starts a simulator that sends datagrams to `to` at once, without waiting for a probe
    (a flood, or a single unasked reply); returns its process."""
    return session.start(_in_device_namespace([DEVSIM, "--flood", to, *options]), name=name)
