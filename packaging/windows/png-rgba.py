#!/usr/bin/python3
"""Rewrites a PNG as 8-bit RGBA (colour type 6), the form an icon's PNG image takes.

Cairo, behind rsvg-convert, writes an opaque picture as plain RGB; an icon image should carry
32-bit colour with an alpha channel however opaque it is, so each pixel gets alpha 255 here.

    png-rgba.py INPUT.png OUTPUT.png
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    position = len(SIGNATURE)
    while position < len(data):
        (length,) = struct.unpack_from(">I", data, position)
        kind = data[position + 4 : position + 8]
        yield kind, data[position + 8 : position + 8 + length]
        position += 12 + length


def paeth(left, up, upLeft):
    estimate = left + up - upLeft
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - upLeft))
    return (left, up, upLeft)[distances.index(min(distances))]


def unfilter(raw, width, height, pixelBytes):
    """The image's rows with PNG's per-row filters undone."""
    stride = width * pixelBytes
    rows = []
    previous = bytearray(stride)
    position = 0
    for _ in range(height):
        kind = raw[position]
        row = bytearray(raw[position + 1 : position + 1 + stride])
        position += 1 + stride
        for i in range(stride):
            left = row[i - pixelBytes] if i >= pixelBytes else 0
            upLeft = previous[i - pixelBytes] if i >= pixelBytes else 0
            up = previous[i]
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, upLeft))[kind]
            row[i] = (row[i] + predictor) & 0xFF
        rows.append(row)
        previous = row
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main(source, target):
    data = open(source, "rb").read()
    header = None
    compressed = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or interlace != 0 or colour not in (2, 6):
        raise ValueError(f"{source}: expected a non-interlaced 8-bit RGB or RGBA PNG")
    if colour == 2:
        rows = unfilter(zlib.decompress(compressed), width, height, 3)
        raw = b"".join(
            b"\0" + b"".join(bytes(row[i : i + 3]) + b"\xff" for i in range(0, len(row), 3))
            for row in rows
        )
        compressed = zlib.compress(raw, 9)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(target, "wb") as output:
        output.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", compressed)
                     + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: png-rgba.py INPUT.png OUTPUT.png")
    main(sys.argv[1], sys.argv[2])
