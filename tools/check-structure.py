#!/usr/bin/env python3
"""tools/check-structure.py [--write-list] [--figures] [ROOT] - keeps the code's shape.

Beside tools/check-layers.py (which keeps the libraries' order) this fails (exit 1, one line
per fault) on:
- a .cpp that does not include its own header first: the header of the same name in the same
  top folder (view/src/ViewKeys.cpp -> view/include/view/ViewKeys.h), when there is one;
- a function longer than 150 lines outside tests: cut it at its steps;
- a mutable object at namespace scope (a global, a file-level static, a thread_local) that is
  not on tools/namespace-objects.txt. The list holds the ones there are and only shrinks: an
  entry whose object is gone fails too, so the list follows the code down. State that belongs
  to one job goes into the record that job owns and is passed with the calls;
- a raw command number where a CMD_ constant of resources/CommandIds.h names it, given to a
  function whose name ends in "ommand" (command(&v, 2001) instead of command(&v, CMD_OPEN)).

- a commit subject longer than 72 characters among the commits after SUBJECTS_FROM (when the
  tree is a git checkout that holds that commit); the rest of a message goes in its body.

Objects and function ends come from universal-ctags (tools/setup.sh installs it).
--write-list rewrites the list from the tree (only ever to drop entries: review the diff).
--figures prints the counts by folder instead of checking.
Tests (any path with a "tests" folder in it) are not looked at.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

FOLDERS = ["base", "config", "vfs", "fileset", "textstore", "search", "toolcmds", "resources",
           "view", "controls", "editor", "bookmarks", "scripts", "probe"]
LIST_NAME = os.path.join("tools", "namespace-objects.txt")
MAX_FUNCTION_LINES = 150
MAX_SUBJECT = 72
SUBJECTS_FROM = "d27d3e6"  # the commits before it are as they were written
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
CONSTANT = re.compile(r"\b(const|constexpr|constinit)\b")
INSTANTIATION = re.compile(r"^\s*(extern\s+)?template\s+(class|struct)\b")
CMD_DEFINE = re.compile(r"^\s*#\s*define\s+(CMD_\w+)\s+(\d+)\b")
COMMAND_CALL = re.compile(r"\b(\w*ommand)\s*\(")
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")


def is_test_path(rel):
    return "tests" in rel.split("/")[:-1]


def sources(root):
    """Relative paths of the C++ files outside tests, sorted."""
    found = []
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "build"))
            for name in files:
                if name.endswith((".cpp", ".h")):
                    rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                    if not is_test_path(rel):
                        found.append(rel)
    return sorted(found)


def run_ctags(root, rels, kinds, fields):
    """Tag lines (name, path, pattern, {field: value}) for the files."""
    if not rels:
        return []
    with tempfile.NamedTemporaryFile("w", suffix=".lst", delete=False) as listing:
        listing.write("\n".join(rels) + "\n")
    try:
        out = subprocess.run(["ctags", "--languages=C++", "--kinds-C++=" + kinds,
                              "--fields=" + fields, "--sort=no", "-L", listing.name, "-o", "-"],
                             cwd=root, capture_output=True, text=True, errors="replace")
    except FileNotFoundError:
        print("check-structure: ctags is missing (universal-ctags; tools/setup.sh installs it)")
        sys.exit(2)
    finally:
        os.unlink(listing.name)
    if out.returncode != 0:
        print("check-structure: ctags failed: " + out.stderr.strip())
        sys.exit(2)
    tags = []
    for line in out.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) < 3 or line.startswith("!_"):
            continue
        extra = {}
        for field in parts[3:]:
            key, _, value = field.partition(":")
            extra[key] = value
        tags.append((parts[0], parts[1], parts[2], extra))
    return tags


def long_functions(root, rels):
    result = []
    for name, path, _, extra in run_ctags(root, [r for r in rels if r.endswith((".cpp", ".h"))],
                                          "f", "+ne"):
        try:
            first, last = int(extra["line"]), int(extra["end"])
        except (KeyError, ValueError):
            continue
        if last - first + 1 > MAX_FUNCTION_LINES:
            result.append((path, first, name, last - first + 1))
    return result


def namespace_objects(root, rels):
    """'path name' of each mutable object defined at namespace scope."""
    result = []
    for name, path, pattern, extra in run_ctags(root, rels, "v", "+n"):
        text = pattern[2:-4] if pattern.startswith("/^") else pattern
        if CONSTANT.search(text) or INSTANTIATION.match(text):
            continue
        result.append(path + " " + name)
    return sorted(set(result))


def own_header_faults(root, rels):
    headers = {}
    for rel in rels:
        if rel.endswith(".h"):
            headers.setdefault((rel.split("/")[0], os.path.basename(rel)), rel)
    faults = []
    for rel in rels:
        if not rel.endswith(".cpp"):
            continue
        own = os.path.basename(rel)[:-4] + ".h"
        if (rel.split("/")[0], own) not in headers:
            continue
        first = None
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as handle:
            for line in handle:
                match = INCLUDE.match(line)
                if match:
                    first = match.group(1)
                    break
        if first is None or os.path.basename(first) != own:
            faults.append("%s: includes %s first, not its own header %s"
                          % (rel, first or "nothing", own))
    return faults


def command_numbers(root):
    values = {}
    path = os.path.join(root, "resources", "include", "resources", "CommandIds.h")
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as handle:
            for line in handle:
                match = CMD_DEFINE.match(line)
                if match:
                    values.setdefault(int(match.group(2)), match.group(1))
    return values


def call_arguments(text, start):
    """The text between the parenthesis at text[start] and its partner."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "(":
            depth += 1
        elif text[index] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:index]
    return text[start + 1:]


def raw_command_faults(root, rels, values):
    faults = []
    for rel in rels:
        if not rel.endswith(".cpp"):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as handle:
            lines = handle.read().split("\n")
        for number, line in enumerate(lines, 1):
            code = line.split("//")[0]
            for call in COMMAND_CALL.finditer(code):
                arguments = call_arguments(code, call.end() - 1)
                for literal in NUMBER.finditer(arguments):
                    name = values.get(int(literal.group(1)))
                    if name:
                        faults.append("%s:%d: raw command %s in %s(), use %s"
                                      % (rel, number, literal.group(1), call.group(1), name))
    return faults


def subject_faults(root):
    """Commit subjects over MAX_SUBJECT after SUBJECTS_FROM; none without git or that commit."""
    try:
        out = subprocess.run(["git", "-C", root, "log", "--format=%h %s", SUBJECTS_FROM + "..HEAD"],
                             capture_output=True, text=True, errors="replace")
    except FileNotFoundError:
        return []
    if out.returncode != 0:
        return []
    faults = []
    for line in out.stdout.splitlines():
        sha, _, subject = line.partition(" ")
        if len(subject) > MAX_SUBJECT:
            faults.append("commit %s: subject of %d characters (at most %d): %s"
                          % (sha, len(subject), MAX_SUBJECT, subject))
    return faults


def read_list(root):
    path = os.path.join(root, LIST_NAME)
    entries = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                line = line.strip()
                if line and not line.startswith("#"):
                    entries.append(line)
    return entries


def write_list(root, objects):
    with open(os.path.join(root, LIST_NAME), "w", encoding="utf-8") as handle:
        handle.write("# Mutable objects at namespace scope outside tests, as tools/check-structure.py\n"
                     "# finds them. This list only shrinks: state that belongs to one job goes into\n"
                     "# the record that job owns. Rewrite it with check-structure.py --write-list.\n")
        for entry in objects:
            handle.write(entry + "\n")


def check(root, listed=None):
    rels = sources(root)
    faults = own_header_faults(root, rels)
    for path, line, name, length in long_functions(root, rels):
        faults.append("%s:%d: %s is %d lines (at most %d)" % (path, line, name, length,
                                                             MAX_FUNCTION_LINES))
    objects = namespace_objects(root, rels)
    known = set(read_list(root) if listed is None else listed)
    for entry in objects:
        if entry not in known:
            path, name = entry.split(" ", 1)
            faults.append("%s: new mutable namespace-scope object %s: give it to the record "
                          "that owns its job" % (path, name))
    for entry in sorted(known - set(objects)):
        faults.append("%s: %s is gone: drop it from the list" % (LIST_NAME, entry))
    faults += raw_command_faults(root, rels, command_numbers(root))
    return faults


SELF_TEST = {
    "resources/include/resources/CommandIds.h": "#define CMD_OPEN 2001   // Open...\n",
    "view/include/view/Good.h": "#pragma once\nvoid good();\n",
    "view/src/Good.cpp": '#include "view/Good.h"\n#include <cstdio>\nint counter = 0;\n'
                         "const int kFixed = 3;\nvoid good() { command(nullptr, 2000 + 5); }\n",
    "view/include/view/Bad.h": "#pragma once\n",
    "view/src/Bad.cpp": "#include <cstdio>\n#include \"view/Bad.h\"\nstatic bool seen = false;\n"
                        "void f() { command(&v, shift ? 2002 : 2001); }\n"
                        "void g() {\n" + "  step();\n" * 151 + "}\n",
    "view/tests/BadTest.cpp": "int testGlobal = 0;\nvoid t() { command(0, 2001); }\n",
}
SELF_EXPECT = [
    "view/src/Bad.cpp: includes cstdio first, not its own header Bad.h",
    "view/src/Bad.cpp:5: g is 153 lines (at most 150)",
    "view/src/Bad.cpp: new mutable namespace-scope object seen: give it to the record that owns its job",
    "tools/namespace-objects.txt: view/src/Gone.cpp gone is gone: drop it from the list",
    "view/src/Bad.cpp:4: raw command 2001 in command(), use CMD_OPEN",
]


def self_test():
    with tempfile.TemporaryDirectory() as root:
        for rel, text in SELF_TEST.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as handle:
                handle.write(text)
        got = check(root, ["view/src/Good.cpp counter", "view/src/Gone.cpp gone"])
    if got != SELF_EXPECT:
        print("check-structure: the self test misjudged its fixture:")
        for line in got:
            print("  got      " + line)
        for line in SELF_EXPECT:
            print("  expected " + line)
        return False
    return True


def figures(root):
    rels = sources(root)
    objects = namespace_objects(root, rels)
    by_folder = collections.Counter(entry.split("/")[0] for entry in objects)
    print("mutable namespace-scope objects: %d (%s)" % (
        len(objects), ", ".join("%s %d" % item for item in by_folder.most_common())))
    longest = sorted(((length, path, name) for path, _, name, length in
                      long_functions(root, rels)), reverse=True)
    print("functions over %d lines: %d" % (MAX_FUNCTION_LINES, len(longest)))
    for length, path, name in longest:
        print("  %4d %s %s" % (length, path, name))


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if "--figures" in argv:
        figures(root)
        return 0
    if "--write-list" in argv:
        write_list(root, namespace_objects(root, sources(root)))
        return 0
    if not self_test():
        return 1
    faults = check(root) + subject_faults(root)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
