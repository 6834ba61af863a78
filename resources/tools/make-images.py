#!/usr/bin/env python3
"""resources/tools/make-images.py OUTDIR - writes the program icon (kavrin.ico) and the lock
cursor (cwlock.cur), both 32 x 32 with 32-bit colour, into OUTDIR."""
import os
import struct
import sys

SIZE = 32


def icon_image(pixels):
    """A BITMAPINFOHEADER image of SIZE x SIZE: BGRA rows bottom-up, then the AND mask."""
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(SIZE - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for (r, g, b, a) in pixels[y]))
    mask_rows = []
    for y in range(SIZE - 1, -1, -1):
        bits = 0
        for x in range(SIZE):
            if pixels[y][x][3] == 0:
                bits |= 1 << (SIZE - 1 - x)
        mask_rows.append(struct.pack(">I", bits))
    return info + b"".join(rows) + b"".join(mask_rows)


def container(kind, image, hotspot):
    """ICO (kind 1) or CUR (kind 2) file holding one image; a cursor keeps its hotspot where an
    icon keeps planes and bit count."""
    a, b = hotspot if kind == 2 else (1, 32)
    header = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, a, b, len(image), 6 + 16)
    return header + entry + image


def blank():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def draw_icon():
    # A blue page with a white K.
    p = blank()
    for y in range(2, 30):
        for x in range(4, 28):
            p[y][x] = (0x20, 0x50, 0xC0, 0xFF)
    white = (0xFF, 0xFF, 0xFF, 0xFF)
    for y in range(7, 25):
        for x in range(9, 12):
            p[y][x] = white
        d = abs(y - 16)
        for x in range(12 + d, 15 + d):
            if x < 25:
                p[y][x] = white
    return p


def draw_lock():
    # A padlock: black outline, white body, hotspot in the middle.
    p = blank()
    black = (0, 0, 0, 0xFF)
    white = (0xFF, 0xFF, 0xFF, 0xFF)
    for y in range(14, 28):
        for x in range(8, 24):
            edge = y in (14, 27) or x in (8, 23)
            p[y][x] = black if edge else white
    for y in range(5, 14):
        for x in (11, 12, 19, 20):
            p[y][x] = black
    for x in range(11, 21):
        p[4][x] = black
        p[5][x] = black
    for y in range(18, 23):
        p[y][15] = black
        p[y][16] = black
    return p


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-images.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "kavrin.ico"), "wb") as f:
        f.write(container(1, icon_image(draw_icon()), None))
    with open(os.path.join(out, "cwlock.cur"), "wb") as f:
        f.write(container(2, icon_image(draw_lock()), (16, 16)))


if __name__ == "__main__":
    main()
