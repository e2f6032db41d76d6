#!/usr/bin/python3
"""The firewall profiles of netlocus-common at work in Debian's own ufw and firewalld.

With the firewall on (ufw's default deny incoming, firewalld's public zone) a search finds
nothing: the device's answer to a broadcast matches no connection, reaches the host and is
dropped. netlocus-scan then names the firewall and the command that opens it on standard error,
and the window's empty list says the same (read as a screen reader reads it). Once the admin
allows the profile from the source tree, the device is found, by the scan and by Search.

Run inside tests/netns/netns-run.sh (topology lan) as `firewall_test.py Ufw` or
`firewall_test.py Firewalld`, with the programs named by NETLOCUS_SCAN, NETLOCUS_DEVSIM and
NETLOCUS_E2E_PROGRAM (the window; the desktop comes from ../e2e) and the profiles' directory by
NETLOCUS_FIREWALL_PROFILES. The scan and the window run in the firewall's view of the
configuration, as they would on the host it protects. The firewall filters the host namespace
only, and runs in a mount namespace of its own over private copies of its configuration (for
firewalld with a private system bus); the machine's own ruleset and firewall configuration are
checked to be as they were.
"""

import hashlib
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop  # noqa: E402
from program import PROGRAM, Netlocus  # noqa: E402
from testkit import (WAIT_CEILING, in_device_namespace,  # noqa: E402
                     refuse_outside_test_network, wait_until)

SCAN = os.environ.get("NETLOCUS_SCAN", "netlocus-scan")
DEVSIM = os.environ.get("NETLOCUS_DEVSIM", "netlocus-devsim")
PROFILES = os.environ.get("NETLOCUS_FIREWALL_PROFILES", "")
DEVICE_IPV4 = os.environ.get("NETLOCUS_TEST_DEVICE_IPV4", "192.0.2.2")
FOUND = f"{DEVICE_IPV4} [Orvel-Speakline firewall]\n"
# How long the devices have to answer before the silence is explained.
ANSWER_WAIT = 3.0
# What the firewalls keep on the machine; the test works on copies of it and leaves it alone.
UFW_CONFIGURATION = ("/etc/ufw", "/etc/default/ufw")
FIREWALLD_CONFIGURATION = ("/etc/firewalld", "/usr/lib/firewalld")


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, text=True, timeout=WAIT_CEILING)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result


def end(process):
    """Ends a process that the test started, by its PID."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=WAIT_CEILING)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def files_under(top):
    """Every entry under `top` (itself included) with its type, owner, mode, time and content."""
    entries = {}
    paths = [top]
    while paths:
        path = paths.pop()
        info = os.lstat(path)
        entry = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode), info.st_uid, info.st_gid,
                 info.st_mtime_ns)
        if stat.S_ISLNK(info.st_mode):
            entry += (os.readlink(path),)
        elif stat.S_ISREG(info.st_mode):
            with open(path, "rb") as file:
                entry += (hashlib.sha256(file.read()).hexdigest(),)
        elif stat.S_ISDIR(info.st_mode):
            paths += [os.path.join(path, name) for name in os.listdir(path)]
        entries[path] = entry
    return entries


def machine_network_namespace():
    """The network namespace that the test network was made from: netns-run.sh's, whose
    `ip netns exec` execs this script, so that netns-run.sh is the parent process."""
    namespace = f"/proc/{os.getppid()}/ns/net"
    if os.stat(namespace).st_ino == os.stat("/proc/self/ns/net").st_ino:
        raise SystemExit("the parent process is inside the test network; "
                         "run this script by tests/netns/netns-run.sh")
    return namespace


def machine_state():
    """The machine's own ruleset and the firewalls' configuration on the machine."""
    ruleset = run("nsenter", f"--net={machine_network_namespace()}", "nft", "list",
                  "ruleset").stdout
    files = {}
    for top in UFW_CONFIGURATION + FIREWALLD_CONFIGURATION:
        files.update(files_under(top))
    return ruleset, files


class PrivateConfiguration:
    """A mount namespace of its own, held open by a sleeping process, where private copies of
    the given paths lie over the real ones and /run is an empty tmpfs (for ufw's and the packet
    filter's locks, firewalld's runtime files and the bus socket). Commands enter it by nsenter;
    the test changes the copies' files directly."""

    def __init__(self, test, paths):
        scratch = tempfile.TemporaryDirectory(prefix="netlocus-firewall-")
        test.addCleanup(scratch.cleanup)
        self.copies = {}
        for path in paths:
            self.copies[path] = os.path.join(scratch.name, path.strip("/").replace("/", "-"))
            run("cp", "-a", path, self.copies[path])
        self.holder = subprocess.Popen(
            ["unshare", "--mount", "--propagation", "private", "--",
             "sh", "-c", "echo unshared; exec sleep infinity"],
            stdout=subprocess.PIPE, text=True)
        self.namespace = None
        test.addCleanup(self._end, test)
        test.assertEqual(self.holder.stdout.readline(), "unshared\n")
        self.namespace = self._namespace_of(self.holder.pid)
        self.run("mount", "-t", "tmpfs", "-o", "mode=755", "netlocus-test-run", "/run")
        for path, copy in self.copies.items():
            self.run("mount", "--bind", copy, path)

    def copy_of(self, path):
        """Where the test finds `path` of the private view from outside."""
        for top, copy in self.copies.items():
            if path == top or path.startswith(top + "/"):
                return copy + path[len(top):]
        raise ValueError(f"{path} is not private")

    def command(self, *argv):
        return ["nsenter", f"--target={self.holder.pid}", "--mount", "--", *argv]

    def run(self, *argv, check=True):
        return run(*self.command(*argv), check=check)

    def start(self, test, *argv, **options):
        """A process in the private view (nsenter execs it: its PID is the program's), ended
        by the test's cleanup."""
        process = subprocess.Popen(self.command(*argv), **options)
        test.addCleanup(end, process)
        return process

    @staticmethod
    def _namespace_of(pid):
        try:
            info = os.stat(f"/proc/{pid}/ns/mnt")
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            return None
        return info.st_dev, info.st_ino

    def _end(self, test):
        end(self.holder)
        self.holder.stdout.close()
        if self.namespace is None:
            return
        left = [pid for pid in os.listdir("/proc")
                if pid.isdigit() and self._namespace_of(pid) == self.namespace]
        test.assertEqual(left, [], "processes left in the private mount namespace")


class ReplyCounters:
    """Counts the device's answers in a table of the test's own in the host namespace: as they
    reach the host, before any firewall's filter, and as they come through, after all of them."""

    TABLE = "netlocus_firewall_test"

    def __init__(self):
        match = f"ip saddr {DEVICE_IPV4} udp dport 2198 counter"
        rules = (f"table inet {self.TABLE} {{\n"
                 f"  chain arrived {{ type filter hook input priority raw; {match}; }}\n"
                 f"  chain passed {{ type filter hook input priority 100; {match}; }}\n"
                 "}\n")
        subprocess.run(["nft", "-f", "-"], input=rules, text=True, check=True, timeout=WAIT_CEILING)

    def __getitem__(self, chain):
        listing = json.loads(run("nft", "-j", "list", "chain", "inet", self.TABLE, chain).stdout)
        return sum(expression["counter"]["packets"]
                   for item in listing["nftables"] if "rule" in item
                   for expression in item["rule"]["expr"] if "counter" in expression)


class FirewallTestCase(unittest.TestCase):
    def setUp(self):
        refuse_outside_test_network()
        for program in ("ufw", "firewalld", "firewall-cmd", "dbus-daemon"):
            self.assertIsNotNone(shutil.which(program), f"{program} is missing; run "
                                 "scripts/setup-deps.sh")
        before = machine_state()
        self.addCleanup(lambda: self.assert_machine_unchanged(before))
        device = subprocess.Popen(
            in_device_namespace([DEVSIM, "--kind", "voice", "--detail", "firewall",
                                 "--bind", DEVICE_IPV4]),
            stdout=subprocess.PIPE, text=True)
        self.addCleanup(device.stdout.close)
        self.addCleanup(end, device)
        self.assertTrue(device.stdout.readline().startswith("listening on"))

    def assert_machine_unchanged(self, before):
        ruleset, files = machine_state()
        self.assertEqual(ruleset, before[0], "the machine's own ruleset changed")
        changed = sorted(path for path in files.keys() | before[1].keys()
                         if files.get(path) != before[1].get(path))
        self.assertEqual(changed, [], "the machine's firewall configuration changed")

    def assert_nothing_found(self, private, counters, advice):
        """A search that the device answers finds nothing: the answer reached the host and the
        firewall dropped it. Once the answer wait is over, the scan gives `advice`."""
        scan = private.start(self, SCAN, "--timeout", "0", stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        wait_until(lambda: counters["arrived"] > 0, WAIT_CEILING,
                   "the device's answer to reach the host")
        # The probes went out before the answer came, give or take the scan's reading of its
        # clock once both are sent: well within the margin.
        time.sleep(ANSWER_WAIT + 2)
        scan.send_signal(signal.SIGINT)
        output, errors = scan.communicate(timeout=WAIT_CEILING)
        self.assertEqual((scan.returncode, output), (1, ""), "none answered, nothing printed")
        self.assertEqual(errors, f"netlocus-scan: no device answered, and {advice}\n")
        self.assertEqual(counters["passed"], 0, "the answer came through the firewall")

    def assert_found(self, private, counters):
        scan = private.run(SCAN, "--count", "1", "--timeout", str(WAIT_CEILING))
        self.assertEqual((scan.returncode, scan.stdout, scan.stderr), (0, FOUND, ""))
        self.assertGreater(counters["passed"], 0)

    def start_window(self, private):
        """The window on a desktop of its own, started in the firewall's view."""
        desktop = self.enterContext(Desktop())
        program = PrivateNetlocus(desktop, private)
        self.addCleanup(program.end)
        program.window()
        return program

    def assert_window_found_after_search(self, program):
        """Search finds the device; Exit gives the port back for the scan."""
        program.click("push button", "Search . . .")
        program.wait_for_labels([FOUND.strip()])
        self.assertEqual(program.notice(), "")
        program.click("push button", "Exit")
        self.assertEqual(program.wait_exit(WAIT_CEILING), 0, program.log())


class PrivateNetlocus(Netlocus):
    """The window in the private view of the firewall's configuration."""

    def __init__(self, session, private):  # pylint: disable=super-init-not-called
        self.session = session
        self.process = session.start(private.command(PROGRAM), name="netlocus")
        self.pid = self.process.pid


UFW_ADVICE = ("the firewall ufw is active: it drops the devices' replies unless UDP port 2198 is "
              "open; open it with: sudo ufw allow Netlocus")
FIREWALLD_ADVICE = ("the firewall firewalld is running: it drops the devices' replies unless UDP "
                    "port 2198 is open; open it with: sudo firewall-cmd --permanent "
                    "--add-service=netlocus && sudo firewall-cmd --reload")


class Ufw(FirewallTestCase):
    def test_allowing_the_profile_lets_the_answers_in(self):
        private = PrivateConfiguration(self, UFW_CONFIGURATION)
        profile = private.copy_of("/etc/ufw/applications.d/netlocus")
        if os.path.exists(profile):  # installed on this machine by netlocus-common
            os.remove(profile)
        private.run("ufw", "default", "deny", "incoming")
        private.run("ufw", "--force", "enable")
        counters = ReplyCounters()
        self.assert_nothing_found(private, counters, UFW_ADVICE)
        window = self.start_window(private)
        window.wait_for_notice("No device answered. The firewall ufw may be blocking the "
                               "answers. To let them in: sudo ufw allow Netlocus")

        shutil.copyfile(os.path.join(PROFILES, "netlocus.ufw"), profile)
        private.run("ufw", "allow", "Netlocus")
        self.assert_window_found_after_search(window)
        self.assert_found(private, counters)


class Firewalld(FirewallTestCase):
    def test_adding_the_service_lets_the_answers_in(self):
        private = PrivateConfiguration(self, FIREWALLD_CONFIGURATION)
        service = private.copy_of("/usr/lib/firewalld/services/netlocus.xml")
        if os.path.exists(service):  # installed on this machine by netlocus-common
            os.remove(service)
        # What the bus and firewalld say, for a failure's message.
        log = tempfile.TemporaryFile(mode="w+")
        self.addCleanup(log.close)
        private.run("mkdir", "/run/dbus")
        bus = private.start(self, "dbus-daemon", "--system", "--nofork", "--nopidfile",
                            "--print-address", stdout=subprocess.PIPE, stderr=log, text=True)
        self.addCleanup(bus.stdout.close)
        self.assertIn("/run/dbus/system_bus_socket", bus.stdout.readline())
        firewalld = private.start(self, "firewalld", "--nofork", "--nopid",
                                  "--log-target", "console", stdout=log, stderr=log)

        def running():
            if firewalld.poll() is not None:
                log.seek(0)
                raise AssertionError(f"firewalld ended ({firewalld.returncode}):\n{log.read()}")
            return private.run("firewall-cmd", "--state", check=False).returncode == 0

        wait_until(running, WAIT_CEILING, "firewalld to run")
        self.assertEqual(private.run("firewall-cmd", "--get-default-zone").stdout, "public\n")
        counters = ReplyCounters()
        self.assert_nothing_found(private, counters, FIREWALLD_ADVICE)
        window = self.start_window(private)
        window.wait_for_notice("No device answered. The firewall firewalld may be blocking the "
                               "answers. To let them in: sudo firewall-cmd --permanent "
                               "--add-service=netlocus && sudo firewall-cmd --reload")

        # As the package installs it beside a running firewalld, which reads it some seconds
        # later.
        shutil.copyfile(os.path.join(PROFILES, "netlocus.xml"), service)
        wait_until(lambda: "netlocus" in private.run("firewall-cmd", "--permanent",
                                                     "--get-services").stdout.split(),
                   WAIT_CEILING, "firewalld to read the new service")
        private.run("firewall-cmd", "--permanent", "--add-service=netlocus")
        private.run("firewall-cmd", "--reload")
        self.assert_window_found_after_search(window)
        self.assert_found(private, counters)


if __name__ == "__main__":
    unittest.main(verbosity=2)
