#!/usr/bin/python3
"""netlocus-scan.exe and netlocus-devsim.exe under Wine, against the Linux programs, in the private
test network: the probes and the lines and JSON for the shared table of replies, as the Linux scan
gives them; Ctrl+C; the port held; the end at the time-out while flooded; no network; the command
line as UTF-8; the probes on every interface of two LANs; and the Windows simulator answering the
Linux scan and flooding.

Run inside tests/netns/netns-run.sh (topology lan; NoNetwork alone with loopback, Interfaces alone
with two-lans). Each Windows
program starts with "$NETLOCUS_WINE_RUN PROGRAM.exe ARG..." (tests/wine/wine-run.sh: a prefix and
a Wine server of its own inside this network); NETLOCUS_SCAN_EXE and NETLOCUS_DEVSIM_EXE name the
Windows programs, NETLOCUS_SCAN and NETLOCUS_DEVSIM the Linux ones, NETLOCUS_REPLY_TABLE the table.
Every Wine start costs a second or two, so each test here starts few and checks much of each.
"""

import json
import os
import signal
import subprocess
import sys
import threading
import unittest
from dataclasses import replace

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scan_test as linux  # noqa: E402  the Linux scan's test: its helpers and cases
from testkit import (WAIT_CEILING, Datagram, refuse_outside_test_network,  # noqa: E402
                     wait_until)

WINE_RUN = os.environ.get("NETLOCUS_WINE_RUN", "")
SCAN_EXE = (WINE_RUN, os.environ.get("NETLOCUS_SCAN_EXE", ""))
DEVSIM_EXE = (WINE_RUN, os.environ.get("NETLOCUS_DEVSIM_EXE", ""))
# What Windows' console handler ends a program with on Ctrl+C, and so netlocus-scan.exe when
# Ctrl+C interrupts a search with a time-out; Wine passes the low 8 bits on as the exit status.
STATUS_CONTROL_C_EXIT = 0xC000013A
INTERRUPTED = STATUS_CONTROL_C_EXIT & 0xFF


class Probes(linux.Probes):
    """Both probes exact from port 2198; Ctrl+C without a time-out ends it normally, 1 for none."""
    program = SCAN_EXE


class Labels(linux.Labels):
    """The shared table in both forms, and an 8 KB reply: what the Linux scan prints, byte for
    byte (LF line ends, UTF-8), with Ctrl+C as the normal end."""
    program = SCAN_EXE


class Stop(linux.ScanTestCase):
    program = SCAN_EXE

    def test_ctrl_c_interrupts_a_search_with_a_time_out(self):
        scan = self.start("--timeout", "600")
        linux.send_reply("192.0.2.3", "Here I am\\nKNX 1")
        scan.wait_for_lines(1)
        scan.process.send_signal(signal.SIGINT)  # Wine hands it over as CTRL_C_EVENT
        self.assertEqual(scan.finish(), INTERRUPTED, scan.stderr)
        self.assertEqual(scan.lines, [b"192.0.2.3 [KNX Hubline Server 1]\n"])
        self.assertEqual(scan.stderr, b"")

    def test_a_flood_does_not_hold_up_the_end_at_the_time_out(self):
        # As fast as the device side can send, from before the search opens its port until long
        # after it has ended.
        flood = subprocess.Popen(linux.in_device_namespace(
            [linux.DEVSIM, "--flood", f"{linux.HOST_IPV4}:2198", "--bind", "192.0.2.3",
             "--count", "100000000", "--reply-text", "Here I am\\nKNX flood"]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(flood.wait)
        self.addCleanup(flood.terminate)
        scan = self.start("--timeout", "1")
        wait_until(lambda: scan.lines or scan.process.poll() is not None, WAIT_CEILING,
                   "the first flooded reply")
        self.assertEqual(scan.finish(), 0, scan.stderr)
        self.assertIsNone(flood.poll(), "the flood lasted beyond the search")
        self.assertEqual(set(scan.lines), {b"192.0.2.3 [KNX Hubline Server flood]\n"})

    def test_port_held_is_3_and_says_so(self):
        linux.hold_discovery_port(self)
        result = subprocess.run([*SCAN_EXE], capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout, b"")
        # Wine's UDP tables give a Linux process's socket no owner (pid 0), so the holder stays
        # unnamed here, and the port may as well be one that Windows reserves; the naming from
        # the table is tested in scan_core_test.
        self.assertEqual(result.stderr, b"netlocus-scan: UDP port 2198 is in use by another "
                                        b"program; close it and try again; if no program holds "
                                        b"it, Windows may have reserved it (see: netsh interface "
                                        b"ipv4 show excludedportrange protocol=udp)\n")
        self.assertEqual(len(self.listener.received()), 0, "no probe without the port")


class WindowsDevsim(unittest.TestCase):
    def test_it_answers_the_linux_scan_and_ends_on_ctrl_c(self):
        device = subprocess.Popen([*DEVSIM_EXE, "--report", "--kind", "voice", "--detail",
                                   "Wine"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(device.stdout), daemon=True)
        reader.start()
        self.addCleanup(device.stderr.close)
        self.addCleanup(device.stdout.close)
        self.addCleanup(device.wait, timeout=WAIT_CEILING)
        self.addCleanup(lambda: device.poll() is None and device.terminate())
        wait_until(lambda: lines or device.poll() is not None, WAIT_CEILING,
                   "netlocus-devsim.exe")
        self.assertEqual(lines[0], b"listening on 0.0.0.0:2198 [::]:2198\n")

        # The Linux scan searches from the device side, where the Windows simulator is a device.
        scan = subprocess.run(linux.in_device_namespace([linux.SCAN, "--timeout", "2", "--json"]),
                              capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(scan.returncode, 0, scan.stderr)
        records = [json.loads(line) for line in scan.stdout.splitlines()]
        self.assertEqual([(r["address"], r["label"]) for r in records],
                         [(linux.HOST_IPV4, f"{linux.HOST_IPV4} [Orvel-Speakline Wine]")])

        device.send_signal(signal.SIGINT)
        self.assertEqual(device.wait(timeout=WAIT_CEILING), 0, device.stderr.read())
        reader.join(timeout=WAIT_CEILING)
        device_ipv4 = os.environ["NETLOCUS_TEST_DEVICE_IPV4"]
        self.assertEqual(lines[1:], [
            f'received from={device_ipv4}:2198 to=255.255.255.255 bytes=15 '
            f'text="Searching {probe}\\n"\n'.encode() for probe in ("olts", "osls")])


    def test_it_floods_from_windows(self):
        device = os.environ["NETLOCUS_TEST_DEVICE_IPV4"]
        listener = linux.Listener(("--port", "2199"))
        self.addCleanup(listener.end)
        result = subprocess.run([*DEVSIM_EXE, "--flood", f"{device}:2199", "--count", "3",
                                 "--reply-text", "Here I am\\nKNX \\xc3\\xa9"],
                                capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.decode(),
                         rf"^sent 3 datagrams \(48 bytes\) to {device}:2199 in .*, 0 failed\n$")
        wait_until(lambda: len(listener.received()) == 3, WAIT_CEILING, lambda: listener.lines)
        received = listener.received()
        self.assertEqual(len({d.source for d in received}), 1, "all from one socket")
        self.assertEqual([replace(d, source=d.source.rsplit(":", 1)[0]) for d in received],
                         [Datagram(linux.HOST_IPV4, device, 16, r"Here I am\nKNX \xC3\xA9")] * 3)


class NoNetwork(unittest.TestCase):
    """Run in the loopback topology: only the loopback interface is there."""

    def test_no_network_is_3_and_says_so(self):
        result = subprocess.run([*SCAN_EXE], capture_output=True, timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertRegex(result.stderr.decode(), r"^netlocus-scan: no network to search: [^\r]*\n$")

    def test_the_command_line_is_read_as_utf_8(self):
        # The interface names that Windows shows may be any text; argv, in the ANSI code page,
        # could not carry them.
        result = subprocess.run([*SCAN_EXE, "--interface", "réseau-ü"], capture_output=True,
                                timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(), "netlocus-scan: --interface: this system has no "
                         "network interface named 'réseau-ü'\nTry 'netlocus-scan --help'.\n")


class Interfaces(unittest.TestCase):
    """Run in the two-lans topology: on each LAN one simulator that reports what reaches it and
    answers it."""

    def setUp(self):
        self.devices = {}
        for suffix in ("", "2"):
            interface = os.environ[f"NETLOCUS_TEST_HOST{suffix}_INTERFACE"]
            address = os.environ[f"NETLOCUS_TEST_DEVICE{suffix}_IPV4"]
            device = linux.Listener(("--detail", interface, "--bind", address),
                                    os.environ[f"NETLOCUS_TEST_NETNS_DEVICE{suffix}"])
            self.addCleanup(device.end)
            self.devices[interface] = (os.environ[f"NETLOCUS_TEST_HOST{suffix}_IPV4"], address,
                                       device)

    def scan(self, *options):
        result = subprocess.run([*SCAN_EXE, "--timeout", "2", *options], capture_output=True,
                                timeout=WAIT_CEILING)
        self.assertEqual(result.returncode, 0, result.stderr)
        return sorted(result.stdout.decode().splitlines())

    def test_both_probes_leave_every_interface_and_each_network_answers(self):
        self.assertEqual(self.scan(), sorted(f"{address} [KNX Hubline Server {interface}]"
                                             for interface, (_, address, _) in
                                             self.devices.items()))
        for interface, (host, _, device) in self.devices.items():
            with self.subTest(interface=interface):
                self.assertEqual(device.received(), [
                    Datagram(f"{host}:2198", "255.255.255.255", 15, r"Searching olts\n"),
                    Datagram(f"{host}:2198", "255.255.255.255", 15, r"Searching osls\n")])

    def test_interface_names_the_network_to_search(self):
        first, second = self.devices
        self.assertEqual(self.scan("--interface", second),
                         [f"{self.devices[second][1]} [KNX Hubline Server {second}]"])
        self.assertEqual(self.devices[first][2].received(), [], "nothing left by the other")


if __name__ == "__main__":
    refuse_outside_test_network()
    unittest.main(verbosity=2)
