#!/bin/bash
# tests/harness/gui_harness_test.sh EXE PREFIX WORKDIR - proves gui.sh on HarnessWindow.exe:
# typing, keys with and without modifiers, the clipboard both ways, screenshots, closing.
# EXE is HarnessWindow.exe, PREFIX the wine prefix to run it in, WORKDIR takes the logs, the
# program's output file and the screenshots (harness.png is the whole screen at the end).
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 HarnessWindow.exe WINE_PREFIX WORKDIR" >&2
  exit 2
fi
[ -f "$1" ] || { echo "$0: no program $1" >&2; exit 2; }
exe=$(realpath "$1")
prefix=$(realpath -m "$2")
mkdir -p "$3"
work=$(realpath "$3")
out=$work/harness-out.txt
rm -rf "$work/gui" "$out" "$work"/harness*.png
export GUI_DIR=$work/gui

. "$(dirname "${BASH_SOURCE[0]}")/gui.sh"

started=$(gui_now_ms)
step() { echo "harness: $(($(gui_now_ms) - started))ms $*"; }
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$work/harness-fail.png" || true
  if gui_wait_exit 0 2>/dev/null; then echo "  the program exited with code $GUI_APP_STATUS" >&2; fi
  [ -f "$out" ] && sed 's/^/  out: /' "$out" >&2
  exit 1
}
# Line N of the output file, or nothing.
out_line() { sed -n "${1}p" "$out" 2>/dev/null; }

gui_start_display
step "display $DISPLAY"
# Z: is wine's drive for /.
gui_start_app "$prefix" "$exe" "Z:${out//\//\\}"
wid=$(gui_wait_window '^Kavrin Harness$' 60) || fail "the harness window did not appear"
step "window $wid"
# Only the pane: the caption's colours change with activation.
pane_shot() {
  gui_screenshot "$work/harness-$1.png" "$wid" &&
    convert "$work/harness-$1.png" -crop 620x160+8+28 +repage "$work/harness-$1-pane.png"
}
# Prints the width of the ink in text row $2 (0 to 2) of pane shot $1.
row_width() {
  convert "$work/harness-$1-pane.png" -crop "620x27+0+$(($2 * 27))" +repage -format %@ info: |
    cut -dx -f1
}
colours() { convert "$1" -format %k info:; }

gui_type "$wid" "hello harness"
gui_key "$wid" Return
gui_wait_for '[ "$(gui_clip_read)" = "hello harness" ]' 10 ||
  fail "clipboard holds '$(gui_clip_read || true)', expected 'hello harness'"
gui_wait_for '[ "$(out_line 1)" = "typed:hello harness" ]' 5 ||
  fail "line 1 of the output is '$(out_line 1)', expected 'typed:hello harness'"
step "typed text reached the clipboard"

gui_clip_offer "offered by F5"
gui_key "$wid" F5
gui_wait_for '[ "$(out_line 2)" = "clip:offered by F5" ]' 10 ||
  fail "after F5 line 2 of the output is '$(out_line 2)', expected 'clip:offered by F5'"
gui_clip_offer "offered by Ctrl+V"
gui_key "$wid" ctrl+v
gui_wait_for '[ "$(out_line 3)" = "clip:offered by Ctrl+V" ]' 10 ||
  fail "after Ctrl+V line 3 of the output is '$(out_line 3)', expected 'clip:offered by Ctrl+V'"
step "offered text reached the program"

# A typo fixed with BackSpace: the key must reach the program as a key, not as text.
gui_type "$wid" "second line typedx"
gui_key "$wid" BackSpace Return
gui_wait_for '[ "$(out_line 4)" = "typed:second line typed" ]' 10 ||
  fail "line 4 of the output is '$(out_line 4)', expected 'typed:second line typed'"
gui_wait_for '[ "$(gui_clip_read)" = "second line typed" ]' 5 ||
  fail "clipboard holds '$(gui_clip_read || true)': the program's copy did not replace the offer"

# Rows 1 and 2 now read "sent: second line typed" and "clip: offered by Ctrl+V": 23
# characters each, so in a fixed-pitch font their ink is as wide. Before the last repaint row 1
# still shows "sent: hello harness", four characters shorter.
rows_match() {
  pane_shot end || return 1
  sent=$(row_width end 1) clip=$(row_width end 2)
  [ "$clip" -ge 120 ] && [ $((sent - clip)) -le 4 ] && [ $((clip - sent)) -le 4 ]
}
gui_wait_for rows_match 5 ||
  fail "rows 1 and 2 are $sent and $clip pixels wide: not repainted, or not a fixed-pitch font"
gui_screenshot "$work/harness.png"
[ "$(colours "$work/harness.png")" -ge 20 ] || fail "harness.png is nearly blank"
step "screenshots taken (rows $sent and $clip pixels wide)"

# The focus taken away to the root window and given back: the window takes keys again.
gui_refocus "$wid" || fail "cannot give the focus back"
gui_key "$wid" Escape
gui_wait_exit 10 || fail "Escape did not close the program after the focus came back"
[ "$GUI_APP_STATUS" = 0 ] || fail "the program exited with code $GUI_APP_STATUS"
[ "$(wc -l <"$out")" -eq 4 ] || fail "the output has $(wc -l <"$out") lines, expected 4"
gui_stop_app
step "closed; all good"
