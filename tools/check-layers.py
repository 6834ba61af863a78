#!/usr/bin/env python3
"""tools/check-layers.py [ROOT] - checks that the libraries depend only downward.

The engine is a stack of libraries, one per folder, lowest first: base, config, vfs, fileset,
textstore, search, toolcmds. Above it stand the resources (resource ids and templates) and the
user interface: view, controls, editor, bookmarks and scripts, one link unit ("ui") whose
folders may include each other. Programs (the probe, the test helpers) stand on top; the probe's
engine part (probe/*.cpp) stays below the user interface, only probe/ui/ may use it.

Fails (exit 1, one line per fault) on:
- an #include of a header of a higher library, from sources, headers, tests and benches alike;
- a library or executable whose link line names a library above its own folder;
- an engine folder that is not exactly one library named after it, or a user-interface folder
  that defines a library of its own instead of adding to "ui";
- a window, dialog, painting or message-box call in engine code (the engine reports through
  the message log and return codes).
"""
import os
import re
import sys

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

UI_CALLS = re.compile(
    r"\b(MessageBox(Ex)?[AW]?|CreateWindow(Ex)?[AW]?|DialogBox\w*|CreateDialog\w*|BeginPaint|"
    r"EndPaint|GetDC|ReleaseDC|InvalidateRect|UpdateWindow|ShowWindow|SetTimer|KillTimer|"
    r"GetOpenFileName[AW]?|GetSaveFileName[AW]?|ChooseFont[AW]?|SHBrowseForFolder[AW]?|"
    r"PostMessage[AW]?|SendMessage[AW]?|DispatchMessage[AW]?|PeekMessage[AW]?|"
    r"RegisterClass(Ex)?[AW]?)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/')


def rank_of_path(rel):
    parts = rel.split("/")
    top = parts[0]
    if top == "probe":
        return TOP if len(parts) > 2 and parts[1] == "ui" else PROBE_ENGINE
    return RANK.get(top, TOP)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def check_includes(root, faults):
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
                    if not match or match.group(1) not in HEADER_OWNER:
                        continue
                    other = RANK[HEADER_OWNER[match.group(1)]]
                    if other > own:
                        faults.append(f"{rel}:{number}: includes {match.group(1)}/, a higher "
                                      f"library: {line.strip()}")
                if top in ENGINE:
                    for number, line in enumerate(strip_comments(text).splitlines(), 1):
                        call = UI_CALLS.search(line)
                        if call:
                            faults.append(f"{rel}:{number}: user-interface call {call.group(1)} "
                                          f"in engine code")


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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    check_includes(root, faults)
    check_links(root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering faults")
        return 1
    print("layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
