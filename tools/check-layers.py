#!/usr/bin/env python3
"""tools/check-layers.py [ROOT] - checks that the libraries depend only downward.

The engine is a stack of libraries, one per folder, lowest first: base, config, vfs, fileset,
textstore, search, toolcmds. Above it stand the resources (resource ids and templates) and the
user interface: view, controls, editor, bookmarks and scripts, one link unit ("ui") whose
folders may include each other. Programs (the probe, the test helpers) stand on top; the probe's
engine part (probe/*.cpp) stays below the user interface, only probe/ui/ may use it.

Fails (exit 1, one line per fault) on:
- an #include of a header of a higher library, from sources, headers, tests and benches alike;
  an include spelled with a relative path ("../../view/include/view/View.h") is resolved
  against the including file and checked by the folder it lands in;
- a library or executable whose link line names a library above its own folder;
- an engine folder that is not exactly one library named after it, or a user-interface folder
  that defines a library of its own instead of adding to "ui";
- a window, message, input, painting, clipboard, common-dialog, shell or OLE call in engine
  code: any entry point of user32, gdi32, shell32, comdlg32 or ole32 (tools/win32-ui-calls.txt,
  with the A/W-less macro names; the user32 text helpers such as CharUpperA and the system
  metrics are allowed), and
  an include of the headers that only declare such calls (<shellapi.h>, <commdlg.h>, ...).
  The engine reports through the message log and return codes, asks the user interface through
  base/EngineNotifications.h and reaches these services through base/PlatformSeams.h, whose
  defaults (base/src/PlatformSeams.cpp) are the one engine file that makes such calls.
- an include of view/View.h (the whole view) from a non-test file that is not on
  tools/view-includes.txt: the other folders of the user interface are to reach the view through
  their own records and narrower headers, so the list only shrinks (an entry whose file no longer
  includes View.h fails too; `--write-view-includes` rewrites it from the tree).
Before it looks at the tree it checks itself on a few fixture files (SELF_TEST) and fails when
it misjudges one.
"""
import os
import re
import sys
import tempfile

ENGINE = ["base", "config", "vfs", "fileset", "textstore", "search", "toolcmds"]
UI = ["view", "controls", "editor", "bookmarks", "scripts"]
RANK = {name: i for i, name in enumerate(ENGINE)}
RANK["resources"] = 10
for name in UI:
    RANK[name] = 20
RANK["ui"] = 20
TOP = 30
PROBE_ENGINE = 15  # probe/*.cpp: above the engine, below resources and the user interface

# Header folders by library: an include "<folder>/X.h" belongs to the folder's library.
HEADER_OWNER = {name: name for name in ENGINE + UI + ["resources"]}

CALL_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "win32-ui-calls.txt")
# user32 exports that only convert or format text, or read a system metric (the console
# output's width follows the screen's).
TEXT_HELPERS = re.compile(r"(Char(Lower|Upper|Next|Prev|ToOem)\w*|OemToChar\w*|"
                          r"IsChar(Alpha|AlphaNumeric|Lower|Upper)\w*|w?v?sprintf\w*|"
                          r"GetSystemMetrics)")
# Headers that declare only window-side calls (shell, common dialogs and controls, OLE).
UI_HEADERS = {"shellapi.h", "commdlg.h", "commctrl.h", "richedit.h", "ole2.h", "olectl.h",
              "oleauto.h", "uxtheme.h", "dlgs.h"}
# The platform seams' defaults: the engine's one door to these services.
SEAM_DEFAULTS = {"base/src/PlatformSeams.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/')
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
CALL = re.compile(r"(?<![\w.>])(?:::)?\s*([A-Za-z_]\w*)\s*\(")


def load_ui_calls():
    names = set()
    with open(CALL_LIST, encoding="utf-8") as handle:
        for line in handle:
            line = line.strip()
            if line and not line.startswith("#"):
                names.add(line)
    for name in list(names):
        if name.endswith("A") and name[:-1] + "W" in names:
            names.add(name[:-1])
    return {name for name in names if not TEXT_HELPERS.fullmatch(name)}


def rank_of_path(rel):
    parts = rel.split("/")
    top = parts[0]
    if top == "probe":
        return TOP if len(parts) > 2 and parts[1] == "ui" else PROBE_ENGINE
    return RANK.get(top, TOP)


def strip_comments(text):
    """The text with comments, string and character literals blanked (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j) or " ")
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                                       or text[i - 1] == "_")):
            open_end = text.find("(", i + 2)
            delimiter = text[i + 2:open_end] if open_end >= 0 else ""
            j = text.find(")" + delimiter + '"', open_end)
            j = n if open_end < 0 or j < 0 else j + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def include_target_rank(root, rel, line):
    """(rank, shown folder) of the file a quoted include names, resolved against the including
    file (then the tree root); None when it names no file of the tree."""
    match = QUOTED_INCLUDE.match(line)
    if not match:
        return None
    spelled = match.group(1)
    folder = os.path.dirname(os.path.join(root, rel))
    for candidate in (os.path.join(folder, spelled), os.path.join(root, spelled)):
        target = os.path.normpath(candidate)
        inside = os.path.relpath(target, root).replace(os.sep, "/")
        if inside.startswith("../") or not os.path.isfile(target):
            continue
        return rank_of_path(inside), inside.split("/")[0] + "/"
    return None


def check_includes(root, faults):
    ui_calls = load_ui_calls()
    for top in ENGINE + UI + ["resources", "probe"]:
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in files:
                if not name.endswith((".cpp", ".h", ".c", ".rc", ".inc")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                own = rank_of_path(rel)
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for number, line in enumerate(text.splitlines(), 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) in HEADER_OWNER:
                        other, shown = RANK[HEADER_OWNER[match.group(1)]], match.group(1) + "/"
                    elif "../" in line or "..\\" in line:
                        resolved = include_target_rank(root, rel, line.replace("\\", "/"))
                        if not resolved:
                            continue
                        other, shown = resolved
                    else:
                        continue
                    if other > own:
                        faults.append(f"{rel}:{number}: includes {shown}, a higher "
                                      f"library: {line.strip()}")
                if top in ENGINE and rel not in SEAM_DEFAULTS:
                    for number, line in enumerate(strip_comments(text).splitlines(), 1):
                        header = SYSTEM_INCLUDE.match(line)
                        if header and header.group(1).lower() in UI_HEADERS:
                            faults.append(f"{rel}:{number}: includes <{header.group(1)}>, "
                                          f"user-interface calls, in engine code")
                        for call in CALL.finditer(line):
                            if call.group(1) in ui_calls:
                                faults.append(f"{rel}:{number}: user-interface call "
                                              f"{call.group(1)} in engine code")


def cmake_commands(text, command):
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(command + r"\s*\(([^)]*)\)", text):
        yield match.group(1).split()


def check_links(root, faults):
    libraries = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        top = rel_folder.split("/")[0]
        for words in cmake_commands(text, "add_library"):
            name = words[0]
            if "IMPORTED" in words:
                continue
            libraries[name] = rel_folder
            if top in ENGINE and name != top:
                faults.append(f"{rel_folder}/CMakeLists.txt: library {name} carved out of "
                              f"{top}/: a folder is one library")
            if top in UI:
                faults.append(f"{rel_folder}/CMakeLists.txt: library {name}: user-interface "
                              f"folders add their sources to ui")
        for words in cmake_commands(text, "add_executable"):
            libraries.setdefault("exe:" + words[0], rel_folder)
        for words in cmake_commands(text, "target_link_libraries"):
            target, deps = words[0], words[1:]
            if target in RANK:
                own = RANK[target]
            elif rel_folder.startswith("probe/ui"):
                own = TOP
            elif top == "probe":
                own = TOP if target == "kvprobe" else PROBE_ENGINE
            else:
                own = RANK.get(top, TOP)
            for dep in deps:
                if dep in RANK and RANK[dep] > own:
                    faults.append(f"{rel_folder}/CMakeLists.txt: {target} links {dep}, a "
                                  f"higher library")
                if target in RANK and dep in RANK and dep != target and RANK[dep] == own \
                        and target not in UI and target != "ui":
                    faults.append(f"{rel_folder}/CMakeLists.txt: {target} links {dep} of its "
                                  f"own rank")
    for name in ENGINE:
        if name not in libraries:
            faults.append(f"{name}/: no library named {name}")


# Files of a small tree the check must judge right before its word on the real tree counts:
# (path, text, the faults expected in it as "line: word").
SELF_TEST = [
    ("textstore/src/Relative.cpp",
     '#include "../../view/include/view/View.h"\n#include "../include/textstore/Own.h"\n',
     ["1: view/"]),
    ("textstore/src/Calls.cpp",
     'int f() {\n  const char* s = "ShowWindow(w) // x";\n  char q = \'"\';\n'
     '  return MessageBoxA(0, "/*", "", 0);  // SendMessageA(w)\n}\n'
     '/* GetDC(0) */ int g() { return ::GetWindowRect(0, 0) + CharUpperA(0) + Rect.LineTo(1); }\n'
     'int m() { return GetSystemMetrics(0); }\n',
     ["4: MessageBoxA", "6: GetWindowRect"]),
    ("toolcmds/src/Shell.cpp", "#include <shellapi.h>\nint h() { return ShellExecute(0); }\n",
     ["1: <shellapi.h>", "2: ShellExecute"]),
    ("base/src/PlatformSeams.cpp", "#include <shellapi.h>\nbool k() { return GetKeyState(1); }\n",
     []),
    ("view/src/Window.cpp", "int v() { return ShowWindow(0, 0); }\n", []),
]


def self_test():
    """Runs the include and call checks over SELF_TEST in a scratch tree: the misjudged files."""
    import tempfile
    wrong = []
    with tempfile.TemporaryDirectory() as scratch:
        for rel, text, _ in SELF_TEST + [("view/include/view/View.h", "", []),
                                         ("textstore/include/textstore/Own.h", "", [])]:
            path = os.path.join(scratch, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
        faults = []
        check_includes(scratch, faults)
        for rel, _, expected in SELF_TEST:
            got = sorted(f.split(":", 1)[1] for f in faults if f.startswith(rel + ":"))
            found = [e for e in expected if any(g.startswith(e.split(":")[0] + ":") and
                                                e.split(": ", 1)[1] in g for g in got)]
            if len(got) != len(expected) or len(found) != len(expected):
                wrong.append(f"{rel}: expected {expected}, got {got}")
    return wrong


VIEW_INCLUDES = os.path.join("tools", "view-includes.txt")
VIEW_HEADER = re.compile(r'^\s*#\s*include\s*"view/View\.h"')


def view_includers(root):
    """Non-test files that include view/View.h, relative and sorted."""
    found = []
    for top in sorted(os.listdir(root)):
        if top in ("build", "tests") or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "build", "deps"))
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as handle:
                    if any(VIEW_HEADER.match(line) for line in handle):
                        found.append(os.path.relpath(path, root).replace(os.sep, "/"))
    return sorted(found)


def check_view_includes(root, faults, allowed=None):
    if allowed is None:
        allowed = []
        path = os.path.join(root, VIEW_INCLUDES)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                allowed = [l.strip() for l in handle if l.strip() and not l.startswith("#")]
    found = view_includers(root)
    for rel in found:
        if rel not in allowed:
            faults.append(f"{rel}: includes view/View.h and is not on {VIEW_INCLUDES}: reach the "
                          "view through the subsystem's own record or a narrower header")
    for rel in sorted(set(allowed) - set(found)):
        faults.append(f"{VIEW_INCLUDES}: {rel} no longer includes view/View.h: drop it from the list")


def view_includes_self_test():
    with tempfile.TemporaryDirectory() as root:
        for rel, text in [("scripts/src/A.cpp", '#include "view/View.h"\n'),
                          ("scripts/src/B.cpp", '#include "view/ViewList.h"\n'),
                          ("scripts/tests/T.cpp", '#include "view/View.h"\n')]:
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as handle:
                handle.write(text)
        faults = []
        check_view_includes(root, faults, ["scripts/src/B.cpp"])
    expected = [f"scripts/src/A.cpp: includes view/View.h and is not on {VIEW_INCLUDES}: reach the "
                "view through the subsystem's own record or a narrower header",
                f"{VIEW_INCLUDES}: scripts/src/B.cpp no longer includes view/View.h: drop it from the list"]
    return [] if faults == expected else ["view includes: " + " | ".join(faults)]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if "--write-view-includes" in sys.argv:
        with open(os.path.join(root, VIEW_INCLUDES), "w", encoding="utf-8") as handle:
            handle.write("# Non-test files that include view/View.h, as tools/check-layers.py finds them.\n"
                         "# This list only shrinks. Rewrite it with check-layers.py --write-view-includes.\n")
            for rel in view_includers(root):
                handle.write(rel + "\n")
        return 0
    misjudged = self_test() + view_includes_self_test()
    if misjudged:
        for line in misjudged:
            print("check-layers misjudges its own fixture: " + line)
        return 1
    faults = []
    check_includes(root, faults)
    check_links(root, faults)
    check_view_includes(root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering faults")
        return 1
    print("layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
