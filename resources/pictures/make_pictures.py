#!/usr/bin/env python3
"""resources/pictures/make_pictures.py OUTFILE - draws the built-in pictures of the help text
and writes them, each encoded as a baseline JPEG (JFIF, three components), into OUTFILE as a
C++ fragment: one byte array per picture and the list PICTURE_ROWS(name, array) in table order.

Usage: make_pictures.py OUTFILE [--jpeg DIR]   (--jpeg also writes every picture as DIR/name.jpg)

Only the standard library is used; the encoder writes 4:4:4 sampling with one Huffman table
pair for all components. Names and sizes are fixed by the help text, which places the pictures
by their widths: every width is a multiple of 4 and no picture exceeds 800 x 600.
"""
import math
import os
import sys

# ---------------------------------------------------------------------------------------------
# Drawing.

# 5 x 7 dot glyphs, one string of 7 rows of 5 dots each.
GLYPHS = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11111 00010 00100 00010 00001 10001 01110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    " ": "00000 00000 00000 00000 00000 00000 00000", "-": "00000 00000 00000 11111 00000 00000 00000",
    ".": "00000 00000 00000 00000 00000 01100 01100", ":": "00000 01100 01100 00000 01100 01100 00000",
    "+": "00000 00100 00100 11111 00100 00100 00000", "/": "00000 00001 00010 00100 01000 10000 00000",
    ">": "01000 00100 00010 00001 00010 00100 01000", "<": "00010 00100 01000 10000 01000 00100 00010",
    "*": "00000 00100 10101 01110 10101 00100 00000", "=": "00000 00000 11111 00000 11111 00000 00000",
    "[": "01110 01000 01000 01000 01000 01000 01110", "]": "01110 00010 00010 00010 00010 00010 01110",
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (150, 150, 150)
LIGHT = (225, 228, 235)
BLUE = (32, 80, 192)
PALE_BLUE = (200, 215, 245)
RED = (210, 40, 40)
GREEN = (40, 150, 60)
YELLOW = (255, 255, 160)
ORANGE = (240, 150, 40)


class Canvas:
    def __init__(self, width, height, background=WHITE):
        self.width = width
        self.height = height
        self.rows = [[background] * width for _ in range(height)]

    def fill(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            row = self.rows[yy]
            for xx in range(max(0, x), min(self.width, x + w)):
                row[xx] = colour

    def frame(self, x, y, w, h, colour, thickness=1):
        self.fill(x, y, w, thickness, colour)
        self.fill(x, y + h - thickness, w, thickness, colour)
        self.fill(x, y, thickness, h, colour)
        self.fill(x + w - thickness, y, thickness, h, colour)

    def text(self, x, y, words, colour=BLACK, dot=2):
        """Draws words in the 5 x 7 dot font, dot x dot pixels per dot, 6 dots per character."""
        for i, ch in enumerate(words.upper()):
            glyph = GLYPHS.get(ch, GLYPHS[" "]).split()
            for gy, bits in enumerate(glyph):
                for gx, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + (i * 6 + gx) * dot, y + gy * dot, dot, dot, colour)

    def arrow(self, x0, y, x1, colour):
        """A horizontal arrow from x0 to x1 (pointing to x1) at height y."""
        self.fill(min(x0, x1), y - 1, abs(x1 - x0), 3, colour)
        step = 1 if x1 > x0 else -1
        for k in range(8):
            self.fill(x1 - step * k - (1 if step < 0 else 0), y - k, 1, 2 * k + 1, colour)

    def window(self, x, y, w, h, title, lines, active=False):
        """A small view: title band, frame and grey text lines."""
        self.fill(x, y, w, h, WHITE)
        self.frame(x, y, w, h, BLUE if active else GREY, 2)
        self.fill(x + 2, y + 2, w - 4, 16, PALE_BLUE if active else LIGHT)
        self.text(x + 6, y + 5, title, BLUE if active else BLACK, 1)
        for i, length in enumerate(lines):
            ly = y + 24 + i * 10
            if ly + 4 > y + h - 4:
                break
            self.fill(x + 8, ly, min(length, w - 16), 4, GREY)


def draw_basekeys():
    c = Canvas(300, 200)
    c.text(10, 8, "BASE KEYS", BLUE)
    keys = [("F1", "HELP"), ("F3", "NEXT HIT"), ("ESC", "CLEAR"), ("CTRL+F", "FIND"),
            ("HOME", "TOP"), ("END", "BOTTOM"), ("PGUP", "PAGE UP"), ("PGDN", "PAGE DOWN")]
    for i, (key, meaning) in enumerate(keys):
        col, row = i % 2, i // 2
        x, y = 10 + col * 145, 34 + row * 40
        c.fill(x, y, 56, 28, LIGHT)
        c.frame(x, y, 56, 28, BLACK)
        c.text(x + 5, y + 10, key, BLACK, 1)
        c.text(x + 62, y + 10, meaning, GREEN, 1)
    return c


def draw_bmindent():
    c = Canvas(256, 93)
    c.fill(0, 0, 256, 93, YELLOW)
    for i, depth in enumerate((0, 1, 2, 2, 1, 0)):
        y = 6 + i * 14
        c.fill(8 + depth * 20, y + 3, 6, 6, ORANGE)
        c.fill(20 + depth * 20, y + 4, 120 - depth * 20, 4, GREY)
    c.text(160, 40, "INDENT", BLUE)
    return c


def draw_bmseq():
    c = Canvas(256, 100)
    for i in range(3):
        x = 8 + i * 84
        c.fill(x, 30, 60, 40, YELLOW)
        c.frame(x, 30, 60, 40, ORANGE, 2)
        c.text(x + 24, 44, str(i + 1), BLACK, 2)
        if i < 2:
            c.arrow(x + 62, 50, x + 82, BLUE)
    c.text(8, 8, "SEQUENCE", BLUE)
    return c


def draw_bookmarks():
    c = Canvas(336, 256, LIGHT)
    c.window(8, 8, 220, 240, "VIEW", [180, 150, 190, 120, 170, 160, 90, 180, 140, 175, 100,
                                      160, 185, 130, 150, 110, 170, 120, 160, 140, 90])
    c.fill(236, 8, 92, 240, YELLOW)
    c.frame(236, 8, 92, 240, ORANGE, 2)
    for i in range(9):
        c.text(244, 18 + i * 24, "%d" % (i + 1), BLUE, 1)
        c.fill(256, 20 + i * 24, 60, 4, GREY)
    c.fill(16, 92, 204, 12, PALE_BLUE)
    return c


def draw_dragex():
    c = Canvas(272, 133)
    c.window(6, 10, 110, 110, "FOLDER", [70, 90, 60, 80, 50, 85, 75, 60])
    c.window(156, 10, 110, 110, "KAVRIN", [90, 60, 85, 70, 80, 55, 90, 65], active=True)
    c.arrow(100, 66, 170, RED)
    c.text(104, 124, "DROP", RED, 1)
    return c


def draw_dragicon():
    c = Canvas(368, 168, LIGHT)
    c.window(200, 10, 160, 148, "KAVRIN", [120, 90, 130, 100, 140, 80, 110, 125, 95, 135,
                                          100, 120], active=True)
    for i in range(3):
        c.fill(20 + i * 8, 40 + i * 8, 40, 50, WHITE)
        c.frame(20 + i * 8, 40 + i * 8, 40, 50, BLACK)
    c.arrow(90, 80, 220, RED)
    c.text(20, 120, "FILES", BLACK, 2)
    return c


def draw_htile():
    c = Canvas(300, 264, LIGHT)
    for i in range(3):
        c.window(6, 6 + i * 86, 288, 80, "VIEW %d" % (i + 1),
                 [200, 160, 240, 180, 120], active=(i == 1))
    return c


def draw_log():
    c = Canvas(336, 267)
    c.window(6, 6, 324, 255, "MESSAGES", [], active=True)
    entries = [(RED, "ERROR CANNOT READ"), (ORANGE, "NOTE RELOADED"), (BLUE, "BLUE 3 TEXTS"),
               (GREY, "INFO 120 LINES"), (GREY, "INFO LOAD DONE"), (BLUE, "BLUE SEARCH 2 MS"),
               (ORANGE, "NOTE FILE CHANGED"), (GREY, "INFO 9 BOOKMARKS")]
    for i, (colour, words) in enumerate(entries):
        c.text(18, 34 + i * 26, words, colour, 2)
    return c


def draw_logo():
    c = Canvas(300, 150)
    for y in range(150):
        shade = 255 - y * 60 // 150
        c.fill(0, y, 300, 1, (shade - 40, shade - 20, 255))
    c.text(26, 44, "KAVRIN", WHITE, 7)
    c.text(62, 112, "TEXT VIEWER", BLUE, 2)
    return c


PICTURES = [("basekeys", 300, 200, draw_basekeys), ("bmindent", 256, 93, draw_bmindent),
            ("bmseq", 256, 100, draw_bmseq), ("bookmarks", 336, 256, draw_bookmarks),
            ("dragex", 272, 133, draw_dragex), ("dragicon", 368, 168, draw_dragicon),
            ("htile", 300, 264, draw_htile), ("log", 336, 267, draw_log),
            ("logo", 300, 150, draw_logo)]

# ---------------------------------------------------------------------------------------------
# Baseline JPEG encoding.

LUMA_QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
              14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
              18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_QUANT = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
QUALITY = 90

DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
    0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
    0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
    0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
    0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA]


def zigzag_order():
    order = []
    for s in range(15):
        cells = [(y, s - y) for y in range(8) if 0 <= s - y < 8]
        order.extend(cells if s % 2 else reversed(cells))
    return [y * 8 + x for (y, x) in order]


ZIGZAG = zigzag_order()
DCT = [[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16)
        for x in range(8)] for u in range(8)]


def scaled(table):
    scale = 200 - 2 * QUALITY
    return [min(255, max(1, (q * scale + 50) // 100)) for q in table]


def huffman_codes(bits, values):
    """Canonical codes {symbol: (code, length)}; checks that the table is a complete set."""
    assert sum(bits) == len(values) and len(set(values)) == len(values)
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # byte stuffing
        self.acc &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)


def category(value):
    value = abs(value)
    n = 0
    while value:
        n += 1
        value >>= 1
    return n


def encode_block(block, quant, previous_dc, writer, dc_codes, ac_codes):
    """block: 64 level-shifted samples (row-major). Returns the block's DC value."""
    first = block[0]
    if all(v == first for v in block):
        coefficients = [0] * 64
        coefficients[0] = int(round(first * 8 / quant[0]))
    else:
        rows = [[sum(DCT[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)]
                for y in range(8)]
        coefficients = [0] * 64
        for v in range(8):
            dv = DCT[v]
            for u in range(8):
                value = sum(dv[y] * rows[y][u] for y in range(8))
                coefficients[v * 8 + u] = int(round(value / quant[v * 8 + u]))
    zz = [coefficients[i] for i in ZIGZAG]
    diff = zz[0] - previous_dc
    size = category(diff)
    code, length = dc_codes[size]
    writer.put(code, length)
    if size:
        writer.put(diff if diff >= 0 else diff + (1 << size) - 1, size)
    run = 0
    for k in range(1, 64):
        value = zz[k]
        if value == 0:
            run += 1
            continue
        while run > 15:
            writer.put(*ac_codes[0xF0])
            run -= 16
        size = category(value)
        writer.put(*ac_codes[(run << 4) | size])
        writer.put(value if value >= 0 else value + (1 << size) - 1, size)
        run = 0
    if run:
        writer.put(*ac_codes[0x00])
    return zz[0]


def segment(marker, payload):
    return bytes([0xFF, marker]) + (len(payload) + 2).to_bytes(2, "big") + payload


def encode_jpeg(canvas):
    width, height = canvas.width, canvas.height
    luma, chroma = scaled(LUMA_QUANT), scaled(CHROMA_QUANT)
    dc_codes = huffman_codes(DC_BITS, DC_VALUES)
    ac_codes = huffman_codes(AC_BITS, AC_VALUES)
    assert set(AC_VALUES) == {0x00, 0xF0} | {(r << 4) | s for r in range(16) for s in range(1, 11)}

    planes = ([], [], [])
    for row in canvas.rows:
        ys, cbs, crs = [], [], []
        for (r, g, b) in row:
            ys.append(0.299 * r + 0.587 * g + 0.114 * b - 128)
            cbs.append(-0.168736 * r - 0.331264 * g + 0.5 * b)
            crs.append(0.5 * r - 0.418688 * g - 0.081312 * b)
        planes[0].append(ys)
        planes[1].append(cbs)
        planes[2].append(crs)

    writer = BitWriter()
    previous = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for comp in range(3):
                plane = planes[comp]
                block = []
                for y in range(8):
                    row = plane[min(by + y, height - 1)]
                    for x in range(8):
                        block.append(round(row[min(bx + x, width - 1)], 1))
                previous[comp] = encode_block(block, luma if comp == 0 else chroma,
                                              previous[comp], writer, dc_codes, ac_codes)
    writer.flush()

    out = bytearray(b"\xFF\xD8")
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0]) + bytes(luma[i] for i in ZIGZAG) +
                   bytes([1]) + bytes(chroma[i] for i in ZIGZAG))
    out += segment(0xC0, bytes([8]) + height.to_bytes(2, "big") + width.to_bytes(2, "big") +
                   bytes([3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    out += segment(0xC4, bytes([0x00]) + bytes(DC_BITS) + bytes(DC_VALUES) +
                   bytes([0x10]) + bytes(AC_BITS) + bytes(AC_VALUES))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    out += writer.out
    out += b"\xFF\xD9"
    return bytes(out)


# ---------------------------------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit("usage: make_pictures.py OUTFILE [--jpeg DIR]")
    target = args[0]
    jpeg_dir = args[2] if len(args) >= 3 and args[1] == "--jpeg" else None
    lines = ["// Generated by resources/pictures/make_pictures.py: the built-in help pictures.", ""]
    rows = []
    for name, width, height, draw in PICTURES:
        if width % 4 or width > 800 or height > 600:
            sys.exit("picture %s: width must be a multiple of 4, at most 800 x 600" % name)
        canvas = draw()
        assert (canvas.width, canvas.height) == (width, height), name
        data = encode_jpeg(canvas)
        if jpeg_dir:
            os.makedirs(jpeg_dir, exist_ok=True)
            with open(os.path.join(jpeg_dir, name + ".jpg"), "wb") as f:
                f.write(data)
        array = "kPicture_" + name
        lines.append("const uint8_t %s[%d] = {" % (array, len(data)))
        for i in range(0, len(data), 20):
            lines.append("    " + ",".join(str(b) for b in data[i:i + 20]) + ",")
        lines.append("};")
        rows.append("  PICTURE_ROW(\"%s\", %s) \\" % (name, array))
    lines.append("")
    lines.append("#define PICTURE_ROWS(PICTURE_ROW) \\")
    lines.extend(rows)
    lines.append("  /* the rows end here */")
    lines.append("")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    temporary = target + ".tmp"
    with open(temporary, "w") as f:
        f.write("\n".join(lines))
    os.replace(temporary, target)


if __name__ == "__main__":
    main()
