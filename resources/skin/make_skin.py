#!/usr/bin/env python3
"""resources/skin/make_skin.py - draws the 800 x 800 skin sprite sheet from one table of its
rectangles and writes skin.png beside this script and view/include/view/SkinSheet.h with the
same rectangles for the painter.

Usage: make_skin.py [--check]   (--check only validates the table and compares the outputs)

The table below names every rectangle that painting, the view chrome and the icon table take
from the sheet. The script refuses rectangles outside the sheet and overlaps, except inside one
group (rectangles that show the same artwork) and with a backdrop (drawn first, everything may
lie on it). Pixels are opaque (alpha 255) inside rectangles and fully transparent elsewhere.
Only the standard library is used: the PNG is written with zlib and struct.
"""
import os
import struct
import sys
import zlib

SIZE = 800
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PNG_PATH = os.path.join(HERE, "skin.png")
HEADER_PATH = os.path.join(ROOT, "view", "include", "view", "SkinSheet.h")

# ---------------------------------------------------------------------------------------------
# The table. Each row: (name, x, y, width, height, style, label, group).
# name: C++ constant suffix (kSkin<Name>) or "icon<N>" for the icon table; style selects the
# drawing; group: rows of one group may overlap (same artwork); "" for none.
RECTS = []


def rect(name, x, y, w, h, style, label="", group=""):
    RECTS.append((name, x, y, w, h, style, label, group))


# Window frame rings: normal views tile from the square (200,200)-(600,600), the active view
# from (221,221)-(579,579); only the 6-pixel edges of each square are read.
for prefix, lo, hi in (("Frame", 200, 600), ("ActiveFrame", 221, 579)):
    span = hi - lo
    rect(prefix + "Top", lo, lo, span, 6, "frame" + prefix)
    rect(prefix + "Bottom", lo, hi - 6, span, 6, "frame" + prefix)
    rect(prefix + "Left", lo, lo + 6, 6, span - 12, "frame" + prefix)
    rect(prefix + "Right", hi - 6, lo + 6, 6, span - 12, "frame" + prefix)

# Painting.
rect("LineEnd", 112, 272, 17, 11, "button", "LF")
rect("EventLogSnapshot", 464, 444, 17, 17, "icon", "S")
rect("EventLogShown", 444, 444, 17, 17, "iconOn", "L")
rect("EventLog", 424, 444, 17, 17, "icon", "L")
rect("Stop", 284, 754, 452, 35, "stop", "STOP", "stop")
rect("EmptyScreen", 22, 560, 44, 50, "icon", "<<")

# Named buttons, 40 x 15: rows 0..4 at x = 263 + 40 * column, off and on (18 lower).
BUTTON_ROWS = [
    ["case", "noseq", "1click", "noops", "filter", "more"],
    ["shigh", "showtab", "showbm", "afilt", "reload", "areload"],
    ["local", "clear", "pathup", "setup", "reset", "word"],
    ["font", "ukeys", "rfocus", "assist", "help", "clip"],
    ["search", "copy", "bookmark", "open", "breload", "lreload"],
    ["zip0", "zip1", "bin0", "bin1", "sub0", "sub1"],
    ["hid0", "hid1", "", "", "", ""],
]
BUTTON_ROW_Y = [245, 281, 318, 354, 390]
BUTTON_LABELS = {"1click": "1CLK", "bookmark": "BOOKM", "breload": "BRELD", "lreload": "LRELD",
                 "showtab": "TABS", "areload": "ARELD", "showbm": "BOOKS", "pathup": "PATH^",
                 "rfocus": "FOCUS", "assist": "ASIST", "search": "FIND", "reload": "RELD"}
for r in range(5):
    rect("ButtonRow%dOff" % r, 263, BUTTON_ROW_Y[r], 240, 15, "buttonRow", str(r))
    rect("ButtonRow%dOn" % r, 263, BUTTON_ROW_Y[r] + 18, 240, 15, "buttonRowOn", str(r),
         "row4on" if r == 4 else "")
# Rows 5 and 6 sit 34 pixels apart: their 40-pixel sources overlap, so the artwork is 32 wide.
rect("ButtonRow5", 260, 409, 210, 15, "buttonRowNarrow", "5", "row5")
rect("ButtonRow6", 260, 427, 210, 15, "buttonRowNarrow", "6")
rect("NetButton0", 507, 245, 40, 15, "button", "NET")
rect("NetButton1", 507, 263, 40, 15, "buttonOn", "NET")
rect("NetButton2", 507, 281, 40, 15, "button", "PAUSE")

# Bookmark panel.
rect("BookmarkScroll", 684, 264, 20, 17, "icon", "BM")
rect("BookmarkScrollHide", 711, 264, 20, 17, "iconOn", "BM")
rect("EmptySets", 281, 478, 18, 12, "icon", "E")
rect("SetBoxes", 318, 478, 182, 12, "setBoxes")
rect("SetBoxesOpen", 318, 490, 182, 12, "setBoxesOpen")
rect("BookmarkUserControl", 695, 296, 10, 8, "mark", "U")
rect("BookmarkContext", 299, 456, 14, 8, "mark", "C")
rect("BookmarkNoContext", 328, 456, 14, 8, "markOff", "")
rect("BookmarkHandle", 397, 456, 21, 8, "handle")
rect("AddScriptCall", 103, 430, 27, 19, "icon", "+S")
rect("AddRemark", 102, 484, 27, 19, "icon", "+R")

# Intro panel and its tick boxes.
rect("IntroPanel", 280, 5, 280, 144, "intro", "KAVRIN")
rect("TickOn", 118, 619, 58, 31, "tickOn")
rect("TickOff", 47, 619, 58, 31, "tickOff")

# Window buttons, sheet row y = 509.
for name, x, w, h, label in (("Close", 486, 16, 14, "X"), ("Minimize", 459, 16, 14, "_"),
                             ("Fullscreen", 433, 16, 14, "#"), ("FullscreenStacked", 355, 16, 14, "#"),
                             ("Tiling", 404, 16, 14, "||"), ("TilingStacked", 378, 16, 14, "="),
                             ("NewView", 332, 16, 14, "+"), ("FrameMode", 305, 16, 17, "F"),
                             ("CycleStacked", 278, 15, 14, "v"), ("Cycle", 252, 15, 14, ">")):
    rect("Window" + name, x, 509, w, h, "window", label)

# Load-option gauge: 16 states of 30 x 15 from y = 273 in steps of 15.95 pixels.
GAUGE_Y = []
for n in range(16):
    tenth = n * 1595 // 10  # n x 15.95 with one decimal
    y = n * 1595 // 100 + 273
    if tenth % 10 >= 5:
        y += 1
    if n > 7 and n != 10:
        y += 1
    GAUGE_Y.append(y)
for n, y in enumerate(GAUGE_Y):
    rect("LoadGauge%d" % n, 69, y, 30, 15, "gauge", "%X" % n)

# Option bar, compact form.
rect("CompactCase", 253, 612, 33, 15, "button", "Aa")
rect("CompactCaseOn", 253, 636, 33, 15, "buttonOn", "Aa")
rect("CompactOneClick", 211, 612, 33, 15, "button", "1CLK")
rect("CompactOneClickOn", 211, 636, 33, 15, "buttonOn", "1CLK")
rect("CompactSequence", 379, 612, 33, 15, "button", "SEQ")
rect("CompactSequenceOff", 379, 636, 33, 15, "buttonOn", "SEQ")

# File and filter icons of the option bar, digits.
rect("FileList", 146, 559, 22, 26, "icon", "F", "filelist")
rect("FileListShown", 146, 591, 22, 26, "iconOn", "F", "filelistOn")
for k in range(4):
    rect("Filter%d" % k, 145, 428 + 32 * k, 35, 24, "filter%d" % k, "", "filter%d" % k)
rect("Digits", 219, 172, 132, 14, "digits")

# Scrollbar.
rect("ScrollTop", 27, 266, 26, 20, "scrollCap", "^")
rect("ScrollMiddle", 27, 286, 26, 90, "scrollTrack")
rect("ScrollThumb", 27, 390, 26, 20, "scrollThumb")
rect("ScrollThumbDragged", 27, 420, 26, 20, "scrollThumbOn")
rect("ScrollBottom", 27, 513, 26, 20, "scrollCap", "v")

# Edit buttons and the file monitor.
rect("Save", 649, 105, 28, 29, "icon", "SAVE")
rect("Revert", 683, 105, 26, 29, "icon", "UNDO")
rect("SaveAll", 614, 119, 34, 35, "icon", "SAVE")
rect("DropAll", 718, 119, 34, 35, "icon", "DROP")
rect("Reedit", 650, 152, 27, 31, "icon", "EDIT", "edit")
rect("StopEdit", 685, 152, 33, 31, "icon", "STOP")
rect("StopMonitor", 660, 205, 39, 34, "icon", "MON")

# Network-text gauge.
rect("NetGauge", 178, 667, 38, 28, "icon", "NET")
rect("NetGaugeFollow", 230, 703, 38, 28, "iconOn", "NET", "netfollow")
rect("NetGaugePaused", 178, 703, 38, 28, "icon", "II", "netpaused")

# User-control buttons.
rect("EditHotkeys", 106, 353, 25, 21, "icon", "KEY")
rect("AddHotkey", 132, 353, 25, 21, "icon", "+K")
rect("ImportOnKey", 68, 558, 25, 20, "icon", "IMP")
rect("HotkeyInvalid", 106, 530, 25, 21, "hotkeyBad")
rect("HotkeyLast", 106, 506, 25, 21, "hotkeyLast")
rect("Hotkey", 158, 353, 25, 21, "hotkey")
rect("ModCtrl", 77, 533, 8, 7, "mark", "C")
rect("ModShift", 87, 533, 8, 7, "mark", "S")
rect("ModAlt", 77, 543, 8, 7, "mark", "A")
rect("AddAction", 104, 295, 26, 18, "icon", "+A")
rect("AddScope", 101, 324, 32, 20, "icon", "+SC")
rect("ActionRecent", 133, 325, 56, 18, "buttonOn")
rect("Action", 133, 295, 56, 18, "button")

# The skin icons, index: (x, y, width, height, label, group). Index 35 is not used.
ICONS = {
    0: (672, 529, 40, 38, "FIND", "find"), 1: (626, 576, 48, 24, "<FIND", "left"),
    2: (706, 575, 48, 27, "FIND>", "right"), 3: (556, 612, 24, 38, "^", ""),
    4: (585, 612, 20, 38, "v", ""), 5: (672, 529, 40, 38, "GO", "find"),
    6: (626, 576, 48, 24, "<GO", "left"), 7: (706, 575, 48, 27, "GO>", "right"),
    8: (629, 615, 30, 35, "COPY", ""), 9: (679, 615, 25, 37, "HI", ""),
    10: (722, 615, 31, 35, "BM", ""), 11: (622, 670, 58, 40, "FILTER", "fview"),
    12: (622, 670, 58, 40, "FILTER", "fview"), 13: (622, 670, 58, 40, "FILTER", "fview"),
    14: (622, 670, 58, 40, "FILTER", "fview"), 15: (530, 663, 40, 40, "FILE", ""),
    16: (571, 663, 44, 40, "UP", ""), 17: (499, 610, 50, 51, "ALL", ""),
    18: (601, 721, 22, 22, "F", ""), 19: (645, 721, 22, 22, "^", ""),
    20: (690, 721, 22, 22, "*", ""), 21: (749, 755, 21, 12, "^", ""),
    22: (749, 769, 21, 12, "v", ""), 23: (552, 708, 29, 36, "NOHI", ""),
    24: (73, 117, 67, 35, "CLONE>", "clone"), 25: (46, 118, 67, 35, "<CLONE", "clone"),
    26: (73, 117, 41, 59, "CLONE", "clone"), 27: (77, 91, 36, 63, "CLONE", "clone"),
    28: (63, 653, 33, 32, "^F", ""), 29: (103, 653, 32, 32, "^^", ""),
    30: (63, 692, 33, 31, "vF", ""), 31: (103, 692, 32, 31, "vv", ""),
    32: (147, 118, 25, 21, "<", ""), 33: (147, 141, 25, 19, ">", ""),
    34: (650, 152, 28, 32, "EDIT", "edit"),
    36: (30, 192, 21, 24, "<", ""), 37: (68, 192, 20, 24, ">", ""),
    38: (107, 192, 24, 24, "v", ""), 39: (148, 192, 24, 24, "^", ""),
    40: (30, 224, 21, 24, "<", ""), 41: (68, 224, 20, 24, ">", ""),
    42: (107, 224, 24, 24, "v", ""), 43: (148, 224, 24, 24, "^", ""),
    44: (23, 728, 19, 25, "<", "off"), 45: (61, 728, 20, 25, ">", "off"),
    46: (100, 728, 24, 25, "v", "off"), 47: (140, 728, 25, 25, "^", "off"),
    48: (174, 728, 53, 25, "FILTER", "tog48"), 49: (238, 728, 53, 25, "FILTER", "tog49"),
    50: (23, 760, 19, 25, "<", "on"), 51: (61, 760, 20, 25, ">", "on"),
    52: (725, 722, 29, 19, "<", ""), 53: (759, 722, 29, 19, ">", ""),
    54: (515, 149, 35, 16, "<", "off"), 55: (561, 149, 35, 16, ">", "off"),
    56: (515, 173, 35, 16, "<", "on"), 57: (561, 173, 35, 16, ">", "on"),
    58: (100, 760, 24, 25, "v", "on"), 59: (140, 760, 25, 25, "^", "on"),
    60: (174, 760, 53, 25, "FILTER", "on"), 61: (238, 760, 53, 25, "FILTER", "tog61"),
    62: (145, 428, 37, 23, "", "filter0"), 63: (145, 460, 37, 22, "", "filter1"),
    64: (145, 492, 37, 22, "", "filter2"), 65: (145, 524, 37, 22, "", "filter3"),
    66: (45, 511, 705, 52, "", "backdrop"), 67: (146, 558, 30, 25, "F", "filelist"),
    68: (146, 590, 30, 25, "F", "filelistOn"), 69: (22, 653, 27, 32, "^", ""),
    70: (22, 692, 27, 31, "v", ""), 71: (180, 732, 23, 24, "CLIP", "tog48"),
}
ICON_COUNT = 72
# Groups whose rectangles lie on each other although they show different things: the small
# clipboard icon sits inside the first filter toggle, the network gauges touch the toggles, the
# stop button covers the right end of a filter toggle and button row 5 the on states of row 4.
# The second group of each pair is drawn last, so its artwork is whole.
GROUP_LINKS = [("tog48", "netpaused"), ("tog49", "netfollow"), ("tog61", "stop"),
               ("row4on", "row5")]
LATE_GROUPS = {b for a, b in GROUP_LINKS}
ON_GROUPS = {"on", "filelistOn", "tog61"}
for index in range(ICON_COUNT):
    if index not in ICONS:
        continue
    x, y, w, h, label, group = ICONS[index]
    style = "backdrop" if group == "backdrop" else ("iconOn" if group in ON_GROUPS else "icon")
    if group.startswith("filter"):
        style = group
    rect("icon%d" % index, x, y, w, h, style, label, group)

# ---------------------------------------------------------------------------------------------
# Checks.


def check_table():
    errors = []
    names = set()
    for name, x, y, w, h, style, label, group in RECTS:
        if name in names:
            errors.append("duplicate name %s" % name)
        names.add(name)
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > SIZE or y + h > SIZE:
            errors.append("%s (%d,%d %dx%d) lies outside the sheet" % (name, x, y, w, h))
    linked = {}
    for a, b in GROUP_LINKS:
        linked.setdefault(a, set()).add(b)
        linked.setdefault(b, set()).add(a)
    for i, a in enumerate(RECTS):
        for b in RECTS[i + 1:]:
            if a[1] >= b[1] + b[3] or b[1] >= a[1] + a[3] or a[2] >= b[2] + b[4] or b[2] >= a[2] + a[4]:
                continue
            ga, gb = a[7], b[7]
            if "backdrop" in (ga, gb):
                continue
            if ga and (ga == gb or gb in linked.get(ga, ())):
                continue
            errors.append("%s and %s overlap" % (a[0], b[0]))
    return errors


# ---------------------------------------------------------------------------------------------
# Drawing: a tiny 3 x 5 font and simple shapes.

FONT = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    " ": "000000000000000", "-": "000000111000000", "+": "000010111010000", "<": "001010100010001",
    ">": "100010001010100", "^": "010101000000000", "v": "000000101101010", "*": "101010111010101",
    "#": "101111101111101", "_": "000000000000111", "|": "010010010010010", "=": "000111000111000",
    "a": "000011101101011", "?": "110001010000010", "/": "001001010100100",
}

WHITE = (255, 255, 255)


class Sheet:
    def __init__(self):
        self.px = bytearray(SIZE * SIZE * 4)  # RGBA, all transparent

    def put(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            i = (y * SIZE + x) * 4
            self.px[i:i + 4] = bytes((colour[0], colour[1], colour[2], 255))

    def fill(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, colour)

    def frame(self, x, y, w, h, colour):
        for xx in range(x, x + w):
            self.put(xx, y, colour)
            self.put(xx, y + h - 1, colour)
        for yy in range(y, y + h):
            self.put(x, yy, colour)
            self.put(x + w - 1, yy, colour)

    def box(self, x, y, w, h, fill, edge):
        self.fill(x, y, w, h, fill)
        self.frame(x, y, w, h, edge)

    def text(self, x, y, w, h, label, colour):
        """Centres the label in the rectangle at the largest scale that fits; drops characters
        from the end when even scale 1 does not fit."""
        label = label.upper() if label not in ("a",) else label
        label = "".join(c if (c in FONT or c.upper() in FONT) else "?" for c in label)
        while label:
            for scale in (3, 2, 1):
                tw = (len(label) * 4 - 1) * scale
                th = 5 * scale
                if tw <= w - 2 and th <= h - 2:
                    ox = x + (w - tw) // 2
                    oy = y + (h - th) // 2
                    for n, c in enumerate(label):
                        bits = FONT.get(c, FONT.get(c.upper(), FONT["?"]))
                        for gy in range(5):
                            for gx in range(3):
                                if bits[gy * 3 + gx] == "1":
                                    self.fill(ox + (n * 4 + gx) * scale, oy + gy * scale, scale, scale, colour)
                    return
            label = label[:-1]

    def png(self):
        raw = bytearray()
        row = SIZE * 4
        for y in range(SIZE):
            raw.append(0)
            raw += self.px[y * row:(y + 1) * row]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


BLUE_EDGE = (96, 96, 176)
INK = (20, 30, 120)
OFF_FILL = (244, 244, 255)
ON_FILL = (200, 220, 255)


def draw(sheet, row):
    name, x, y, w, h, style, label, group = row
    if style.startswith("frame"):
        colour = (112, 112, 208) if "Active" in style else (200, 200, 224)
        sheet.fill(x, y, w, h, colour)
    elif style in ("button", "buttonOn", "icon", "iconOn", "window", "gauge"):
        on = style.endswith("On")
        fill = ON_FILL if on else OFF_FILL
        if style == "window":
            fill = (232, 232, 248)
        if style == "gauge":
            fill = (255, 248, 220)
        sheet.box(x, y, w, h, fill, BLUE_EDGE)
        sheet.text(x, y, w, h, label, INK)
    elif style in ("buttonRow", "buttonRowOn"):
        r = int(label)
        for c in range(6):
            bx = x + 40 * c
            sheet.box(bx, y, 40, 15, ON_FILL if style == "buttonRowOn" else OFF_FILL, BLUE_EDGE)
            word = BUTTON_ROWS[r][c]
            sheet.text(bx, y, 40, 15, BUTTON_LABELS.get(word, word), INK)
    elif style == "buttonRowNarrow":
        r = int(label)
        for c in range(6):
            bx = 260 + c * 340 // 10 + 3  # the middle 32 pixels of each 40-pixel source
            word = BUTTON_ROWS[r][c]
            if word:
                sheet.box(bx, y, 32, 15, OFF_FILL, BLUE_EDGE)
                sheet.text(bx, y, 32, 15, word, INK)
    elif style in ("setBoxes", "setBoxesOpen"):
        for s in range(9):
            bx = x + s * 182 // 9
            fill = (255, 230, 120) if style == "setBoxesOpen" else OFF_FILL
            sheet.box(bx, y, 21, 12, fill, BLUE_EDGE)
            sheet.text(bx, y, 21, 12, str(s + 1), INK)
    elif style in ("mark", "markOff"):
        sheet.fill(x, y, w, h, (255, 255, 255))
        if style == "mark":
            sheet.fill(x, y, w, h, (120, 140, 230))
            sheet.text(x - 1, y - 1, w + 2, h + 2, label, (255, 255, 255))
        else:
            sheet.frame(x, y, w, h, (180, 180, 210))
    elif style == "handle":
        sheet.fill(x, y, w, h, (255, 255, 255))
        for yy in (y + 1, y + 3, y + 5):
            sheet.fill(x + 2, yy, w - 4, 1, (150, 150, 190))
    elif style == "stop":
        sheet.box(x, y, w, h, (255, 235, 235), (200, 40, 40))
        sheet.frame(x + 1, y + 1, w - 2, h - 2, (200, 40, 40))
        sheet.text(x, y, w, h, "STOP", (200, 20, 20))
    elif style == "intro":
        sheet.box(x, y, w, h, (248, 248, 255), BLUE_EDGE)
        sheet.text(x, y + 10, w, 40, "KAVRIN", INK)
        sheet.box(x + 40, y + 70, w - 80, 50, ON_FILL, BLUE_EDGE)
        sheet.text(x + 40, y + 70, w - 80, 50, "OPEN", INK)
    elif style in ("tickOn", "tickOff"):
        sheet.box(x, y, w, h, OFF_FILL, BLUE_EDGE)
        sheet.frame(x + 3, y + 3, 12, 12, INK)
        if style == "tickOn":
            for i in range(8):
                sheet.fill(x + 5 + i, y + 11 - (i if i > 3 else 3 - i) // 1, 2, 2, (0, 150, 0))
    elif style.startswith("filter"):
        k = int(style[-1])
        sheet.box(x, y, w, h, ON_FILL if k & 1 else OFF_FILL, BLUE_EDGE)
        # a funnel
        for i in range(7):
            sheet.fill(x + 6 + i, y + 4 + i, w - 12 - 2 * i, 1, INK)
        sheet.fill(x + w // 2 - 1, y + 11, 3, h - 15, INK)
        if k & 2:
            sheet.text(x + w - 12, y + h - 9, 10, 8, "a", (200, 60, 0))
    elif style == "digits":
        for d in range(11):
            dx = x + 12 * d
            sheet.fill(dx, y, 8, 14, (255, 255, 255))
            sheet.text(dx - 1, y, 10, 14, "-" if d == 10 else str(d), INK)
    elif style == "scrollCap":
        sheet.box(x, y, w, h, (226, 226, 245), BLUE_EDGE)
        sheet.text(x, y, w, h, label, INK)
    elif style == "scrollTrack":
        sheet.fill(x, y, w, h, (240, 240, 250))
        sheet.fill(x, y, 1, h, BLUE_EDGE)
        sheet.fill(x + w - 1, y, 1, h, BLUE_EDGE)
    elif style in ("scrollThumb", "scrollThumbOn"):
        sheet.box(x, y, w, h, (140, 140, 220) if style == "scrollThumbOn" else (180, 180, 235), BLUE_EDGE)
    elif style in ("hotkey", "hotkeyBad", "hotkeyLast"):
        fill = {"hotkey": OFF_FILL, "hotkeyBad": (255, 210, 210), "hotkeyLast": (210, 255, 210)}[style]
        sheet.box(x, y, w, h, fill, BLUE_EDGE)
    elif style == "backdrop":
        sheet.frame(x, y, w, h, (230, 230, 245))
    else:
        raise SystemExit("unknown style " + style)


def render():
    sheet = Sheet()
    order = sorted(RECTS, key=lambda r: 0 if r[5] == "backdrop" else 2 if r[7] in LATE_GROUPS else 1)
    for row in order:
        draw(sheet, row)
    return sheet.png()


# ---------------------------------------------------------------------------------------------
# Header.


def header_text():
    out = []
    out.append("// view/SkinSheet.h - rectangles of the skin sprite sheet (800 x 800).")
    out.append("// Generated by resources/skin/make_skin.py with resources/skin/skin.png; do not edit.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("struct SkinRect {")
    out.append("  int16_t x;  // left top corner on the sheet")
    out.append("  int16_t y;")
    out.append("  int16_t width;")
    out.append("  int16_t height;")
    out.append("};")
    out.append("")
    out.append("constexpr int kSkinSheetSize = %d;" % SIZE)
    out.append("constexpr int kSkinIconCount = %d;" % ICON_COUNT)
    out.append("constexpr int kSkinButtonRowY[5] = {%s};" % ", ".join(str(v) for v in BUTTON_ROW_Y))
    out.append("constexpr int kSkinLoadGaugeY[16] = {%s};" % ", ".join(str(v) for v in GAUGE_Y))
    out.append("")
    for name, x, y, w, h, style, label, group in RECTS:
        if name.startswith("icon"):
            continue
        out.append("constexpr SkinRect kSkin%s = {%d, %d, %d, %d};" % (name, x, y, w, h))
    out.append("")
    out.append("// Skin icons by index; index 35 is not used (all zero).")
    out.append("constexpr SkinRect kSkinIcons[kSkinIconCount] = {")
    for index in range(ICON_COUNT):
        if index in ICONS:
            x, y, w, h = ICONS[index][:4]
            out.append("    {%d, %d, %d, %d},  // %d" % (x, y, w, h, index))
        else:
            out.append("    {0, 0, 0, 0},  // %d" % index)
    out.append("};")
    out.append("")
    return "\n".join(out)


def main():
    errors = check_table()
    if errors:
        for e in errors:
            print("make_skin: " + e, file=sys.stderr)
        return 1
    png = render()
    header = header_text()
    if "--check" in sys.argv:
        same = (open(PNG_PATH, "rb").read() == png and open(HEADER_PATH).read() == header)
        if not same:
            print("make_skin: skin.png or SkinSheet.h is not up to date; run make_skin.py", file=sys.stderr)
            return 1
        return 0
    with open(PNG_PATH, "wb") as f:
        f.write(png)
    with open(HEADER_PATH, "w") as f:
        f.write(header)
    print("make_skin: %d rectangles, %d bytes" % (len(RECTS), len(png)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
