#!/usr/bin/env python3
"""Writes resources/SetupDialog.rc.inc, the setup dialog (resource 100), from the configuration
item table config/data/conf_items.tsv: every control's id is its item's id, so the dialog needs
no mapping. Rows of page 0 become the page buttons along the top; the rows of pages 1..9 are
laid out page by page over the same area (the program shows one page at a time): each label
opens a group box, the page's info area fills the last group ("additional infos"), and the
controls between flow left to right in rows. Checks that every page fits the dialog.
With --check it only compares the written file with what it would write (exit 1 on a
difference)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "config", "data", "conf_items.tsv")
OUT = os.path.join(HERE, "..", "SetupDialog.rc.inc")

WIDTH, HEIGHT = 300, 300        # dialog units
MARGIN = 6                      # left and right edge of the pages
PAGE_TOP = 20                   # below the page buttons
CONTENT_BOTTOM = 296             # 4 dialog units above the bottom edge, as the page buttons below the top
INFO_HEIGHT = 40                # the "additional infos" group, at most
INFO_MIN_HEIGHT = 40            # three lines of text: a message, a blank line and a note
INNER = WIDTH - 2 * MARGIN - 8  # width inside a group box
PATH_ROWS = (112, 119, 143)     # full-width path fields
FONT_RADIOS = (189, 198, 207, 216)
CHAR = 3.5                      # dialog units of an average character of the text


def read_rows():
    rows = []
    with open(DATA, encoding="latin-1", newline="\n") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            item_id, _, page, key, kind, size, text, default, flags, help_text = line.split("\t")
            rows.append({"id": int(item_id), "page": int(page), "key": key, "kind": kind,
                         "size": int(size), "text": text, "flags": int(flags)})
    return rows


def rc_text(text):
    return '"' + text.replace('"', '""') + '"'


def is_edit(r):
    """A field the user types into: a stored string, a path, or a number."""
    return (r["kind"] == "string" and (r["key"] or r["id"] in PATH_ROWS)) or r["kind"] == "int"


def element(r):
    """(width, height, full row, resource line maker) of one row's control, or None."""
    text, kind, rid = r["text"], r["kind"], r["id"]
    if kind == "intarray":
        return None
    if kind == "bool":
        if rid in FONT_RADIOS:
            return (50, 10, False, lambda x, y, w, h: "  CONTROL %s, %d, \"Button\", BS_RADIOBUTTON | "
                    "WS_TABSTOP, %d, %d, %d, %d" % (rc_text(text), rid, x, y, w, h))
        width = int(len(text) * CHAR) + 14
        # the narrowest column of three, two or one that holds the caption
        full = width > INNER // 2 - 2
        width = INNER if full else (INNER // 3 - 2 if width <= INNER // 3 - 2 else INNER // 2 - 2)
        return (width, 10, full, lambda x, y, w, h: "  AUTOCHECKBOX %s, %d, %d, %d, %d, %d, "
                "WS_TABSTOP" % (rc_text(text), rid, x, y, w, h))
    if kind == "button":
        width = max(16, int(len(text) * CHAR) + 10)
        return (width, 12, False, lambda x, y, w, h: "  PUSHBUTTON %s, %d, %d, %d, %d, %d" % (
            rc_text(text), rid, x, y, w, h))
    if is_edit(r):
        if rid in PATH_ROWS:
            width, full = INNER, True
        elif kind == "int":
            width, full = 24, False
        elif r["key"].lower().endswith("font") or r["key"].lower().endswith("font2"):
            width, full = 70, False
        elif len(text) <= 6 and (text == "" or text.lstrip("-").isdigit()) and \
                not r["key"].startswith("ctxv") and r["key"] != "webproxy":
            width, full = 36, False
        else:
            width, full = 0, False      # the rest of the row
        return (width, 11, full, lambda x, y, w, h: "  EDITTEXT %d, %d, %d, %d, %d, "
                "ES_AUTOHSCROLL | WS_TABSTOP" % (rid, x, y, w, h))
    # static text
    width = int(len(text) * CHAR) + 4 if text else 30
    return (width, 10, False, lambda x, y, w, h: "  LTEXT %s, %d, %d, %d, %d, %d" % (
        rc_text(text), rid, x, y, w, h))


def layout_group(items, left, top):
    """Flows the items of one group; returns (resource lines, bottom)."""
    lines = []
    x, y, row_height = left, top, 0
    right = left + INNER
    i = 0
    while i < len(items):
        r = items[i]
        e = element(r)
        i += 1
        if e is None:
            continue
        width, height, full, make = e
        # a context pattern pair shares one row: the file mask, then the pattern
        pair = r["key"].startswith("ctxv") and r["key"].endswith("path")
        if pair:
            width = 70
        if (full or pair) and x > left:
            x, y, row_height = left, y + row_height + 1, 0
        if width == 0:
            width = right - x if right - x >= 60 else INNER
        if x + width > right and x > left:
            x, y, row_height = left, y + row_height + 1, 0
        width = min(width, right - x)
        lines.append(make(x, y, width, height))
        row_height = max(row_height, height)
        x += width + 3
        if full:
            x, y, row_height = left, y + row_height + 1, 0
    bottom = y + row_height if x > left else y
    return lines, bottom


def render(rows):
    out = ["// resources/SetupDialog.rc.inc - the setup dialog (resource 100); every control's id is",
           "// the id of its configuration item. Generated by resources/tools/gen_setup_dialog.py from",
           "// config/data/conf_items.tsv; do not edit.",
           "",
           "100 DIALOG 0, 0, %d, %d" % (WIDTH, HEIGHT),
           "STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU",
           'CAPTION "Kavrin Options Setup"',
           'FONT 10, "Arial"',
           "BEGIN"]
    x = MARGIN
    for r in rows:
        if r["page"] != 0:
            continue
        width = max(14, int(len(r["text"]) * CHAR) + 6)
        out.append("  PUSHBUTTON %s, %d, %d, 4, %d, 12" % (rc_text(r["text"]), r["id"], x, width))
        x += width + 2
    if x > WIDTH - MARGIN:
        sys.exit("setup dialog: the page buttons are wider than the dialog")
    for page in range(1, 10):
        page_rows = [r for r in rows if r["page"] == page]
        groups = []
        for r in page_rows:
            if r["kind"] == "label":
                groups.append((r, []))
            elif not groups:
                sys.exit("setup dialog: row %d comes before the first group of page %d" % (
                    r["id"], page))
            else:
                groups[-1][1].append(r)
        out.append("  // page %d" % page)
        y = PAGE_TOP
        for label, items in groups[:-1]:
            lines, bottom = layout_group(items, MARGIN + 4, y + 10)
            out.append("  GROUPBOX %s, %d, %d, %d, %d, %d" % (
                rc_text(label["text"]), label["id"], MARGIN, y, WIDTH - 2 * MARGIN,
                bottom - y + 4))
            out.extend(lines)
            y = bottom + 7
        info_label, info_items = groups[-1]
        info_top = max(y, CONTENT_BOTTOM - INFO_HEIGHT)
        if CONTENT_BOTTOM - info_top < INFO_MIN_HEIGHT:
            sys.exit("setup dialog: page %d is too high (%d dialog units)" % (page, y))
        out.append("  GROUPBOX %s, %d, %d, %d, %d, %d" % (
            rc_text(info_label["text"]), info_label["id"], MARGIN, info_top, WIDTH - 2 * MARGIN,
            CONTENT_BOTTOM - info_top))
        for r in info_items:
            if not r["flags"] & 4:
                sys.exit("setup dialog: row %d is not the info area of page %d" % (r["id"], page))
            out.append("  LTEXT \"\", %d, %d, %d, %d, %d" % (
                r["id"], MARGIN + 4, info_top + 10, INNER, CONTENT_BOTTOM - info_top - 13))
    out.append("END")
    return "\n".join(out) + "\n"


def main():
    text = render(read_rows())
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="latin-1", newline="\n") as f:
            if f.read() != text:
                sys.exit("resources/SetupDialog.rc.inc is out of date: run "
                         "resources/tools/gen_setup_dialog.py")
        return
    with open(OUT, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
