#!/bin/bash
# view/tests/kavrin_widename_test.sh EXE PREFIX WORK WINLIST SRC - a file whose name lies
# outside the code page, given as the argument: without a wide file-name mode it cannot be
# named and gives the "file not found" box as a missing file does (Return ends the program with
# 0); with "-uname" or "-tname" it loads.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/texts"
name=$'\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb'  # Cyrillic, outside code page 1252
printf 'cyrillic named\r\n' >"$WORK/texts/$name.txt"
file="Z:${WORK//\//\\}\\texts\\$name.txt"
SCREEN=$WORK/log.txt.screen

gui_start_display

# 1. No wide file-name mode: the box.
start "$file"
box=$(gui_wait_window '^file not found$' 60) || fail "no 'file not found' box"
windows | grep -qF 'text=cannot load file "' || fail "box text: $(windows | grep -i 'cannot' || true)"
gui_screenshot "$WORK/kavrin-widename-box.png"
gui_key "$box" Return
gui_wait_exit 30 || fail "still running after Return"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS, expected 0"

# 2. The wide file-name modes load it.
for mode in -uname -tname; do
  rm -f "$SCREEN"
  start "$mode" "$file"
  frame=$(gui_wait_window '^Kavrin$' 60) || fail "$mode: no frame"
  gui_wait_for 'grep -qF "cyrillic named" "$SCREEN" 2>/dev/null' 30 ||
    fail "$mode: text not shown: $(cut -c1-100 "$SCREEN" 2>/dev/null | sed -n 2,5p)"
  gui_screenshot "$WORK/kavrin-widename$mode.png"
  gui_key "$frame" shift+Escape
  gui_wait_exit 30 || fail "$mode: still running after Shift+Escape"
  grep -q '^\[test\] viewclass=Kavrin texts=1 .* first=.*\\texts\\.*\.txt$' "$WORK/log.txt" ||
    fail "$mode: texts: $(grep '^\[test\]' "$WORK/log.txt")"
  grep -q 'cannot read file status' "$WORK/log.txt" && fail "$mode: $(grep 'cannot read' "$WORK/log.txt")"
done
echo "kavrin widename: ok"
