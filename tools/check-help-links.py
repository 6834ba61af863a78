#!/usr/bin/env python3
"""Checks that every help link the program uses has a target in the help text.

check-help-links.py [SOURCE-ROOT]

The links are collected from the string literals of the user-interface sources (view, controls,
editor, bookmarks, scripts): every "@(name)" (the links of the "How to" entries, the balloon and
info texts and the button hover texts) and every literal in the arguments of showHelp. The
targets are the "@(name)" marks of the help chapters as the help loader shows them, once for
Windows and once for linux mode ("x:" lines never, "w:" lines only on Windows, "u:" lines only
in linux mode); a link must resolve in both. The chapter and section headings, whose index
entries link to the first line that begins with them, must be unique as well.
"""
import os
import re
import sys

UI_FOLDERS = ["view", "controls", "editor", "bookmarks", "scripts"]
LINK = re.compile(r"@\(([^()\s]*)\)")
SHOW_HELP = re.compile(r"showHelp\(([^;{}]*)\);")
QUOTED = re.compile(r'"([^"\\]*)"')
# Balloon texts build their link from a topic kept apart from the text; the format itself is
# no link.
NOT_LINKS = {"%s"}


def string_literals(code):
    """The contents of the string literals of C++ code, comments left out."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            i = code.find("\n", i)
            i = n if i < 0 else i
        elif code.startswith("/*", i):
            i = code.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif code.startswith('R"', i) and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
            open_paren = code.find("(", i)
            delimiter = code[i + 2:open_paren]
            end = code.find(")" + delimiter + '"', open_paren)
            out.append(code[open_paren + 1:end])
            i = end + len(delimiter) + 2
        elif c == '"':
            j = i + 1
            while j < n and code[j] != '"':
                j += 2 if code[j] == "\\" else 1
            out.append(code[i + 1:j])
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and code[j] != "'":
                j += 2 if code[j] == "\\" else 1
            i = j + 1
        else:
            i += 1
    return out


def program_links(root):
    links = {}
    for folder in UI_FOLDERS:
        src = os.path.join(root, folder, "src")
        for dirpath, _, names in os.walk(src):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="latin-1") as f:
                    code = f.read()
                where = os.path.relpath(path, root)
                for literal in string_literals(code):
                    for link in LINK.findall(literal):
                        if link not in NOT_LINKS:
                            links.setdefault(link, where)
                for arguments in SHOW_HELP.findall(code):
                    for link in QUOTED.findall(arguments):
                        links.setdefault(link, where)
    return links


def help_lines(root, linux_mode):
    folder = os.path.join(root, "resources", "help", "chapters")
    text = "".join(open(os.path.join(folder, n), encoding="ascii").read()
                   for n in sorted(os.listdir(folder)) if n.endswith(".txt"))
    other = "w:" if linux_mode else "u:"
    own = "u:" if linux_mode else "w:"
    for line in text.split("\n"):
        if line.startswith("x:") or line.startswith(other):
            continue
        if line.startswith(own) or line.startswith("b:"):
            line = line[2:]
        yield line


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    links = program_links(root)
    problems = []
    if len(links) < 40:
        problems.append("only %d help links found in the program: the collector is broken" % len(links))
    for mode in (False, True):
        mode_name = "linux mode" if mode else "Windows"
        targets = set()
        headings = {}
        for line in help_lines(root, mode):
            targets.update(LINK.findall(line))
            heading = None
            if line.startswith("Chapter ") and "   " in line:
                heading = line[:line.index("   ")]
            elif line.startswith("[") and "]" in line:
                heading = line
            if heading is not None:
                if heading in headings:
                    problems.append("%s: heading %r twice" % (mode_name, heading))
                headings[heading] = True
        for link, where in sorted(links.items()):
            if link not in targets:
                problems.append("%s: link @(%s) of %s has no target in the help" %
                                (mode_name, link, where))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("%d help links resolve in both modes" % len(links))
    return 0


if __name__ == "__main__":
    sys.exit(main())
