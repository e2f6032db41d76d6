#!/usr/bin/python3
"""Sends UDP datagrams as raw Ethernet frames out of an interface, with any source address: what
anything on a link can do, and what a socket cannot (the kernel picks a socket's source). Run it
in the test network's device namespace:

    forge.py INTERFACE HOST_MAC PAYLOAD SOURCE>DESTINATION...

Each SOURCE>DESTINATION pair (IPv4 or IPv6, both of one family) is one datagram from port 2198 to
port 2198. A destination of 255.255.255.255 goes to the Ethernet broadcast address, every other
one to HOST_MAC."""

import ipaddress
import socket
import struct
import sys

PORT = 2198
BROADCAST_MAC = b"\xff" * 6


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"!{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def udp(source, destination, payload, pseudo_header):
    length = 8 + len(payload)
    header = struct.pack("!HHHH", PORT, PORT, length, 0)
    value = checksum(pseudo_header + header + payload) or 0xFFFF
    return struct.pack("!HHHH", PORT, PORT, length, value) + payload


def ip_packet(source, destination, payload):
    """The IP packet and its EtherType."""
    if source.version == 4:
        pseudo = source.packed + destination.packed + struct.pack("!BBH", 0, 17, 8 + len(payload))
        segment = udp(source, destination, payload, pseudo)
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(segment), 0, 0x4000, 64, 17, 0,
                             source.packed, destination.packed)
        header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
        return header + segment, 0x0800
    pseudo = source.packed + destination.packed + struct.pack("!I3xB", 8 + len(payload), 17)
    segment = udp(source, destination, payload, pseudo)
    header = struct.pack("!IHBB16s16s", 0x60000000, len(segment), 17, 64, source.packed,
                         destination.packed)
    return header + segment, 0x86DD


def main(interface, host_mac, payload, *pairs):
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
    raw.bind((interface, 0))
    own_mac = raw.getsockname()[4]
    host = bytes.fromhex(host_mac.replace(":", ""))
    for pair in pairs:
        source, destination = (ipaddress.ip_address(part) for part in pair.split(">"))
        packet, ether_type = ip_packet(source, destination, payload.encode().decode(
            "unicode_escape").encode("latin-1"))
        to = BROADCAST_MAC if str(destination) == "255.255.255.255" else host
        raw.send(to + own_mac + struct.pack("!H", ether_type) + packet)


if __name__ == "__main__":
    main(*sys.argv[1:])
