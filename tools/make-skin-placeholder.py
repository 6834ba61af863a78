#!/usr/bin/env python3
"""tools/make-skin-placeholder.py OUT.png - writes a plain 800 x 800 RGBA PNG that stands in for
the skin sheet until its real contents are drawn."""
import struct
import sys
import zlib

WIDTH = HEIGHT = 800


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-skin-placeholder.py OUT.png")
    # Each row: filter byte 0, then opaque light grey pixels.
    row = b"\x00" + bytes((0xE0, 0xE0, 0xE0, 0xFF)) * WIDTH
    pixels = zlib.compress(row * HEIGHT, 9)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
