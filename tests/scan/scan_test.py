#!/usr/bin/python3
"""netlocus-scan against simulated devices in the private test network: the probes it sends, the
lines and JSON it prints for the shared table of replies, its options, its exit statuses and its
end on a signal.

Run inside tests/netns/netns-run.sh (topology lan; NoNetwork alone with loopback, Interfaces alone
with two-lans, Cable alone with cable or cable-lan), with the programs named by NETLOCUS_SCAN, NETLOCUS_DEVSIM and the table by
NETLOCUS_REPLY_TABLE.
"""

import codecs
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testkit import (WAIT_CEILING, Datagram, in_device_namespace,  # noqa: E402
                     refuse_outside_test_network, reported_datagrams, wait_until)

SCAN = os.environ.get("NETLOCUS_SCAN", "netlocus-scan")
DEVSIM = os.environ.get("NETLOCUS_DEVSIM", "netlocus-devsim")
TABLE = os.environ.get("NETLOCUS_REPLY_TABLE", "")
HOST_IPV4 = os.environ.get("NETLOCUS_TEST_HOST_IPV4", "192.0.2.1")
HOST_IPV6 = os.environ.get("NETLOCUS_TEST_HOST_IPV6", "2001:db8::1")
CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")


def unescape(text):
    """The table's escapes (those of netlocus-devsim's --reply-text) to bytes."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "r": 13, "t": 9, "0": 0, "\\": 92, '"': 34}
    while i < len(text):
        if text[i] != "\\":
            out += text[i].encode("utf-8")
            i += 1
        elif text[i + 1] in simple:
            out.append(simple[text[i + 1]])
            i += 2
        else:
            assert text[i + 1] == "x", text
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
    return bytes(out)


def read_table():
    cases = []
    with open(TABLE, encoding="utf-8") as table:
        for line in table.read().splitlines():
            if not line or line.startswith("#"):
                continue
            name, sender, datagram, label = line.split("\t")
            cases.append((name, sender, datagram,
                          None if label == "-" else unescape(label).decode("utf-8")))
    return cases


def family(label):
    return ":" in label.split(" [", 1)[0]


def of_family(labels, ipv6):
    return [label for label in labels if family(label) == ipv6]


def send_reply(sender, datagram_escaped):
    """Sends one datagram from the device address `sender` to the host, and waits until sent."""
    host = f"[{HOST_IPV6}]:2198" if ":" in sender else f"{HOST_IPV4}:2198"
    subprocess.run(in_device_namespace([DEVSIM, "--flood", host, "--bind", sender,
                                        "--reply-text", datagram_escaped]),
                   check=True, capture_output=True, timeout=WAIT_CEILING)


def send_reply_bytes(sender, datagram):
    with tempfile.NamedTemporaryFile() as file:
        file.write(datagram)
        file.flush()
        host = f"[{HOST_IPV6}]:2198" if ":" in sender else f"{HOST_IPV4}:2198"
        subprocess.run(in_device_namespace([DEVSIM, "--flood", host, "--bind", sender,
                                            "--reply-file", file.name]),
                       check=True, capture_output=True, timeout=WAIT_CEILING)


def hold_discovery_port(test):
    """Another program holding UDP 2198 on 0.0.0.0 for the rest of `test`; returns its process."""
    holder = subprocess.Popen(
        ["/usr/bin/python3", "-c", "import socket, sys, time\n"
         "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
         "s.bind(('0.0.0.0', 2198)); print('bound', flush=True); time.sleep(600)"],
        stdout=subprocess.PIPE, text=True)
    test.addCleanup(holder.stdout.close)
    test.addCleanup(holder.wait)
    test.addCleanup(holder.kill)
    test.assertEqual(holder.stdout.readline(), "bound\n")
    return holder


class Listener:
    """A simulator in a device namespace that reports what reaches its port 2198; by default it
    only reports, otherwise it answers as `options` say."""

    def __init__(self, options=("--share-port", "--answer", "any", "--reply-to", "192.0.2.2:9"),
                 namespace=None):
        self.process = subprocess.Popen(
            in_device_namespace([DEVSIM, "--report", *options], namespace),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        wait_until(lambda: any("listening on" in line for line in self.lines), WAIT_CEILING,
                   "the listener")

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def received(self):
        return reported_datagrams(list(self.lines))

    def end(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_CEILING)
        self._reader.join(timeout=WAIT_CEILING)
        self.process.stdout.close()


class Scan:
    """One netlocus-scan process, its standard output read as bytes line by line. `program` is
    the command that starts it: the Linux program, or a Windows one under Wine."""

    def __init__(self, *options, program=(SCAN,)):
        self.process = subprocess.Popen([*program, *options], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.lines = []
        self.stderr = b""
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line)

    def wait_for_lines(self, count):
        wait_until(lambda: len(self.lines) >= count or self.process.poll() is not None,
                   WAIT_CEILING, f"{count} lines from netlocus-scan")
        return self.lines

    def finish(self):
        status = self.process.wait(timeout=WAIT_CEILING)
        self._reader.join(timeout=WAIT_CEILING)
        self.stderr = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status

    def kill_if_running(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._reader.join(timeout=WAIT_CEILING)
        self.process.stdout.close()
        self.process.stderr.close()


class ScanTestCase(unittest.TestCase):
    program = (SCAN,)

    def setUp(self):
        self.listener = Listener()
        self.addCleanup(self.listener.end)

    def start(self, *options):
        """Starts a scan and returns once both probes have reached the device side, so that the
        endpoint is open and every reply sent from now on is received."""
        before = len(self.listener.received())
        scan = Scan(*options, program=self.program)
        self.addCleanup(scan.kill_if_running)
        wait_until(lambda: len(self.listener.received()) >= before + 2 or
                   scan.process.poll() is not None, WAIT_CEILING,
                   lambda: f"the probes of netlocus-scan {options} (pid {scan.process.pid}); the "
                   f"listener reported {self.listener.lines[-4:]}")
        if scan.process.poll() is not None:
            raise AssertionError(f"netlocus-scan ended with {scan.process.returncode}: "
                                 f"{scan.process.stderr.read().decode()}")
        return scan


class Probes(ScanTestCase):
    def test_both_probes_leave_port_2198_for_the_limited_broadcast_address(self):
        scan = self.start("--timeout", "0")
        self.assertEqual(self.listener.received(), [
            Datagram(f"{HOST_IPV4}:2198", "255.255.255.255", 15, r"Searching olts\n"),
            Datagram(f"{HOST_IPV4}:2198", "255.255.255.255", 15, r"Searching osls\n"),
        ])
        scan.process.send_signal(signal.SIGINT)
        self.assertEqual(scan.finish(), 1, "no device answered")


class Labels(ScanTestCase):
    """The shared table: what the window lists, netlocus-scan prints, in both forms."""

    def send_table(self):
        cases = read_table()
        for _, sender, datagram, _ in cases:
            send_reply(sender, datagram)
        return [label for *_, label in cases if label is not None]

    def test_json_lines_carry_the_window_labels_exactly(self):
        scan = self.start("--json", "--timeout", "0", "--verbose")
        started = datetime.datetime.now(datetime.timezone.utc)
        expected = self.send_table()
        lines = scan.wait_for_lines(len(expected))
        scan.process.send_signal(signal.SIGINT)
        self.assertEqual(scan.finish(), 0, scan.stderr)
        records = [json.loads(line.decode("utf-8")) for line in lines]
        for ipv6 in (False, True):
            with self.subTest(ipv6=ipv6):
                self.assertEqual(of_family([r["label"] for r in records], ipv6),
                                 of_family(expected, ipv6))
        for record in records:
            with self.subTest(label=record["label"]):
                self.assertEqual(set(record), {"address", "kind", "detail", "url", "label",
                                               "received"})
                address = record["address"]
                self.assertTrue(record["label"].startswith(address + " ["))
                kind_text = {"knx": " [KNX Hubline Server", "voice": " [Orvel-Speakline"}
                detail = " " + record["detail"] if record["detail"] else ""
                self.assertEqual(record["label"],
                                 address + kind_text[record["kind"]] + detail + "]")
                host = f"[{address}]" if ":" in address else address
                self.assertEqual(record["url"], f"http://{host}/")
                self.assertRegex(record["received"],
                                 r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
                received = datetime.datetime.fromisoformat(record["received"][:-1] + "+00:00")
                self.assertLessEqual(abs((received - started).total_seconds()), 60 + WAIT_CEILING)
        # Every byte on stdout is JSON text: the control characters are escaped.
        self.assertFalse(any(CONTROL.search(line.decode("utf-8")[:-1]) for line in lines))
        self.assertIn(b"rejected a reply from 192.0.2.5: the number of the reply is not an "
                      b"integer", scan.stderr)

    def test_plain_lines_are_the_labels_without_control_characters(self):
        scan = self.start("--timeout", "0")
        expected = self.send_table()
        lines = scan.wait_for_lines(len(expected))
        scan.process.send_signal(signal.SIGINT)
        self.assertEqual(scan.finish(), 0, scan.stderr)
        texts = [line.decode("utf-8") for line in lines]  # strict: valid UTF-8 or it fails
        self.assertTrue(all(text.endswith("\n") for text in texts))
        printed = [text[:-1] for text in texts]
        for ipv6 in (False, True):
            with self.subTest(ipv6=ipv6):
                self.assertEqual(of_family(printed, ipv6),
                                 [CONTROL.sub("", label) for label in of_family(expected, ipv6)])
        self.assertEqual([text for text in printed if CONTROL.search(text)], [])
        self.assertEqual(scan.stderr, b"", "without --verbose nothing is reported")

    def test_an_8_kb_reply_of_every_byte_arrives_whole(self):
        detail = bytes(range(256)).replace(b"\n", b"") * 40
        datagram = (b"Here I am\nKNX " + detail)[:8192]
        datagram += b"x" * (8192 - len(datagram))
        detail = datagram[len(b"Here I am\nKNX "):]
        text = "".join(chr(b) if b < 0x80 else "\ufffd" for b in detail)
        label = "192.0.2.3 [KNX Hubline Server " + text + "]"
        for options, expected in ((["--json"], label), ([], CONTROL.sub("", label))):
            with self.subTest(options=options):
                scan = self.start("--timeout", "0", *options)
                send_reply_bytes("192.0.2.3", datagram)
                lines = scan.wait_for_lines(1)
                scan.process.send_signal(signal.SIGINT)
                self.assertEqual(scan.finish(), 0, scan.stderr)
                self.assertEqual(len(lines), 1)
                line = lines[0].decode("utf-8")
                if options:
                    record = json.loads(line)
                    self.assertEqual(record["label"], expected)
                    self.assertEqual(record["detail"], text)
                else:
                    self.assertEqual(line, expected + "\n")


class Options(ScanTestCase):
    def test_count_ends_the_search_after_that_many_lines(self):
        scan = self.start("--count", "2", "--timeout", "0")
        for index in range(3):
            send_reply("192.0.2.3", f"Here I am\\nKNX {index}")
        self.assertEqual(scan.finish(), 0, scan.stderr)
        self.assertEqual(scan.lines, [b"192.0.2.3 [KNX Hubline Server 0]\n",
                                      b"192.0.2.3 [KNX Hubline Server 1]\n"])

    def test_timeout_ends_the_search(self):
        began = time.monotonic()
        scan = self.start("--timeout", "1.5")
        send_reply("192.0.2.4", "Here I am\\nSL 1")
        self.assertEqual(scan.finish(), 0, scan.stderr)
        self.assertGreaterEqual(time.monotonic() - began, 1.5)
        self.assertEqual(scan.lines, [b"192.0.2.4 [Orvel-Speakline 1]\n"])

    def test_unique_prints_each_label_once(self):
        scan = self.start("--unique", "--timeout", "0")
        for sender, datagram in (("192.0.2.3", "Here I am\\nKNX a"),
                                 ("192.0.2.3", "Here I am\\nKNX a"),
                                 ("192.0.2.4", "Here I am\\nKNX a"),
                                 ("192.0.2.3", "Here I am\\nKNX a\\x1b"),
                                 ("192.0.2.3", "Here I am\\nKNX a"),
                                 ("192.0.2.9", "Here I am\\nKNX end")):
            send_reply(sender, datagram)
        scan.wait_for_lines(4)
        scan.process.send_signal(signal.SIGINT)
        self.assertEqual(scan.finish(), 0, scan.stderr)
        # The escape makes a label of its own, although its plain line looks the same.
        self.assertEqual(scan.lines, [b"192.0.2.3 [KNX Hubline Server a]\n",
                                      b"192.0.2.4 [KNX Hubline Server a]\n",
                                      b"192.0.2.3 [KNX Hubline Server a]\n",
                                      b"192.0.2.9 [KNX Hubline Server end]\n"])


class ExitStatus(ScanTestCase):
    def test_none_answered_is_1_and_prints_nothing(self):
        scan = self.start("--timeout", "0.5")
        self.assertEqual(scan.finish(), 1)
        self.assertEqual((scan.lines, scan.stderr), ([], b""))

    def test_usage_errors_are_2_with_the_reason(self):
        for options, reason in (
                (["--timeout", "-1"], b"--timeout: '-1' is not a number of seconds"),
                (["--timeout"], b"--timeout needs a value"),
                (["--count", "0"], b"--count: '0' is not a whole number above 0"),
                (["--frobnicate"], b"unknown option '--frobnicate'"),
                (["extra"], b"unexpected argument 'extra'"),
                (["--json=yes"], b"--json takes no value"),
                (["--interface", "nlveth0", "--interface", "eth7"],
                 b"--interface: this system has no network interface named 'eth7'")):
            with self.subTest(options=options):
                result = subprocess.run([SCAN, *options], capture_output=True, timeout=WAIT_CEILING)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                message, hint = result.stderr.decode().splitlines()
                self.assertTrue(message.startswith("netlocus-scan: " + reason.decode()), message)
                self.assertEqual(hint, "Try 'netlocus-scan --help'.")
        self.assertEqual(len(self.listener.received()), 0, "a usage error sends nothing")

    def test_help_and_version_go_to_stdout(self):
        for option, text in (("--help", b"usage: netlocus-scan"), ("--version", b"netlocus-scan")):
            with self.subTest(option=option):
                result = subprocess.run([SCAN, option], capture_output=True, timeout=WAIT_CEILING)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertTrue(result.stdout.startswith(text))

    def test_port_held_is_3_and_names_the_holder(self):
        holder = hold_discovery_port(self)
        with open(f"/proc/{holder.pid}/comm") as comm:
            name = comm.read().strip()
        result = subprocess.run([SCAN], capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr.decode(),
                         f"netlocus-scan: UDP port 2198 is in use by {name} (pid {holder.pid}); "
                         "close it and try again\n")
        self.assertEqual(len(self.listener.received()), 0, "no probe without the port")


class Signals(ScanTestCase):
    """A status of -N is an end by signal N, which a shell shows as 128 + N (130, 143)."""

    def test_sigint_and_sigterm_end_a_search_by_the_signal(self):
        for sent in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sent.name):
                scan = self.start("--timeout", "600")
                send_reply("192.0.2.3", "Here I am\\nKNX 1")
                scan.wait_for_lines(1)
                scan.process.send_signal(sent)
                self.assertEqual(scan.finish(), -sent, "ended by the signal")
                self.assertEqual(scan.lines, [b"192.0.2.3 [KNX Hubline Server 1]\n"])

    def test_ctrl_c_is_the_normal_end_with_timeout_0(self):
        for reply, status in ((True, 0), (False, 1)):
            with self.subTest(answered=reply):
                scan = self.start("--timeout", "0")
                if reply:
                    send_reply("192.0.2.3", "Here I am\\nKNX 1")
                    scan.wait_for_lines(1)
                scan.process.send_signal(signal.SIGINT)
                self.assertEqual(scan.finish(), status)
                # SIGTERM still ends it by the signal.
                scan = self.start("--timeout", "0")
                scan.process.send_signal(signal.SIGTERM)
                self.assertEqual(scan.finish(), -signal.SIGTERM)


class Interfaces(unittest.TestCase):
    """Run in the two-lans topology: one device on each LAN, each answering what it hears."""

    DEVICES = {"NETLOCUS_TEST_HOST_INTERFACE": ("NETLOCUS_TEST_NETNS_DEVICE", "192.0.2.3",
                                                "192.0.2.3 [KNX Hubline Server first]"),
               "NETLOCUS_TEST_HOST2_INTERFACE": ("NETLOCUS_TEST_NETNS_DEVICE2", "198.51.100.3",
                                                 "198.51.100.3 [KNX Hubline Server second]")}

    def setUp(self):
        self.labels = {}
        for interface, (namespace, address, label) in self.DEVICES.items():
            detail = label.rsplit(" ", 1)[1].rstrip("]")
            device = subprocess.Popen(
                in_device_namespace([DEVSIM, "--report", "--kind", "knx", "--detail", detail,
                                     "--bind", address], os.environ[namespace]),
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.addCleanup(device.wait, timeout=WAIT_CEILING)
            self.addCleanup(device.terminate)
            # The simulator reports once it listens; from then on it answers every probe.
            self.assertIn("listening on", device.stdout.readline())
            self.addCleanup(device.stdout.close)
            self.labels[os.environ[interface]] = label

    def scan(self, *options):
        result = subprocess.run([SCAN, "--timeout", "2", *options], capture_output=True,
                                timeout=WAIT_CEILING)
        return result.returncode, sorted(result.stdout.decode().splitlines())

    def test_interface_restricts_the_search_to_the_networks_named(self):
        first, second = self.labels
        self.assertEqual(self.scan(), (0, sorted(self.labels.values())))
        self.assertEqual(self.scan("--interface", first), (0, [self.labels[first]]))
        self.assertEqual(self.scan("--interface", second), (0, [self.labels[second]]))
        self.assertEqual(self.scan("--interface", first, "--interface", second),
                         (0, sorted(self.labels.values())))

    def test_an_unknown_interface_is_a_usage_error(self):
        result = subprocess.run([SCAN, "--interface", "nlnone0"], capture_output=True,
                                timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"nlnone0", result.stderr)


class NoNetwork(unittest.TestCase):
    """Run in the loopback topology: only lo is there."""

    def test_no_network_is_3_and_says_so(self):
        result = subprocess.run([SCAN], capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stdout, b"")
        self.assertRegex(result.stderr.decode(), r"^netlocus-scan: no network to search: ")
        result = subprocess.run([SCAN, "--interface", "lo"], capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 3)
        self.assertIn(b"no network to search on lo", result.stderr)
        self.assertIn(b"it is not up with an IPv4 address; bring it up", result.stderr)


class Cable(unittest.TestCase):
    """Run in the cable topology (the host's one link is plugged in without an IPv4 address) or
    in cable-lan (that link beside an office LAN): a factory-new device at a link-local address
    on the cable answers every probe that reaches it."""

    ADVICE = ("plugged in but has no IPv4 address; a factory-new device uses a link-local address "
              "(169.254.x.y): turn on link-local addressing for it (NetworkManager: "
              "ipv4.link-local enabled; systemd-networkd: LinkLocalAddressing=ipv4)")

    def setUp(self):
        beside_lan = os.environ["NETLOCUS_TEST_TOPOLOGY"] == "cable-lan"
        self.cable = os.environ["NETLOCUS_TEST_HOST2_INTERFACE" if beside_lan
                                else "NETLOCUS_TEST_HOST_INTERFACE"]
        address = os.environ["NETLOCUS_TEST_DEVICE2_IPV4" if beside_lan
                             else "NETLOCUS_TEST_DEVICE_IPV4"]
        self.label = f"{address} [KNX Hubline Server new]"
        device = subprocess.Popen(
            in_device_namespace([DEVSIM, "--report", "--kind", "knx", "--detail", "new"],
                                os.environ["NETLOCUS_TEST_NETNS_DEVICE2" if beside_lan
                                           else "NETLOCUS_TEST_NETNS_DEVICE"]),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(device.wait, timeout=WAIT_CEILING)
        self.addCleanup(device.terminate)
        self.assertIn("listening on", device.stdout.readline())
        self.addCleanup(device.stdout.close)
        self.beside_lan = beside_lan

    def scan(self, *options):
        return subprocess.run([SCAN, *options], capture_output=True, timeout=WAIT_CEILING)

    def test_the_cable_is_named_with_the_link_local_advice_until_it_has_an_address(self):
        advice = f"{self.cable} is {self.ADVICE}"
        result = self.scan()
        self.assertEqual(result.stdout, b"")
        if self.beside_lan:
            # The LAN was searched; after its silence the cable is named.
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode(),
                             f"netlocus-scan: no device answered; {advice}\n")
        else:
            self.assertEqual(result.returncode, 3)
            self.assertEqual(result.stderr.decode(),
                             "netlocus-scan: no network to search: no network interface besides "
                             f"loopback is up with an IPv4 address; {advice}\n")
            named = self.scan("--interface", self.cable)
            self.assertEqual(named.returncode, 3)
            self.assertEqual(named.stderr.decode(),
                             f"netlocus-scan: no network to search on {self.cable}: it is not up "
                             f"with an IPv4 address; {advice}\n")

        # With a link-local address of its own, the host finds the device at once.
        subprocess.run(["ip", "addr", "add", "169.254.1.1/16", "dev", self.cable], check=True)
        found = self.scan("--timeout", "1")
        self.assertEqual((found.returncode, found.stdout.decode(), found.stderr),
                         (0, self.label + "\n", b""))


if __name__ == "__main__":
    refuse_outside_test_network()
    unittest.main(verbosity=2)
