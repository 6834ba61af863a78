#!/bin/bash
# bookmarks/tests/bookmarks_follow_gui_test.sh KAVRIN_EXE PREFIX WORKDIR - bookmarks keep their
# lines when texts before them change, and a fresh load keeps a changed set, in the real window:
# a folder with first.txt and le.txt; Alt and a click on a row of le.txt makes a bookmark; a
# double click on first.txt begins editing, 30 line breaks are typed, and F4 (which writes the
# edit into the store) and Ctrl+E (save and end edit) leave the bookmark on its row of le.txt;
# Ctrl+S writes that row into the set file. A second bookmark, then OPEN > "load from clipboard
# list" with another folder on the clipboard: the load asks to write the set to its path, and
# after Yes the set file of the first folder holds the second bookmark too.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/follow-*.png "$WORK/fdata" "$WORK/fnext" "$WORK/frun" "$WORK"/zz-*
mkdir -p "$WORK/fdata" "$WORK/fnext" "$WORK/frun"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/follow-fail.png" || true
  grep -e '^bmset' -e '^bookmark' -e '^place' -e '^editing' "$SCREEN" 2>/dev/null | sed 's/^/  screen: /' >&2 || true
  tail -n 20 "$LOG" 2>/dev/null | sed 's/^/  log: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
LOG=$WORK/follow-log.txt
KAVRIN_TEST_LOG=$(winpath "$LOG")
SCREEN=$LOG.screen
rm -f "$LOG" "$SCREEN"
printf 'z\n' >"$WORK/fdata/first.txt"
for i in $(seq 1 200); do echo "row x$i"; done >"$WORK/fdata/le.txt"
printf 'next text\n' >"$WORK/fnext/n.txt"
# A double click on a word begins editing there.
printf 'config-version 170\r\ndoubleclicksave yes\r\n' >"$WORK/frun/kavrin-config.txt"
SETFILE=$WORK/zz-fdata-bookmarks.1.knbm
WAIT=60

screen_has() { grep -qF -- "$1" "$SCREEN" 2>/dev/null; }
expect_screen() {
  WANTED=$2
  gui_wait_for 'screen_has "$WANTED"' "$WAIT" || fail "$1: '$2' not on screen"
}
settled() { gui_wait_settled "$wid" "$WAIT" || fail "the window was not painted: $1"; }
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
row_of() { rows | awk -F'\t' -v t="$1" '$2 ~ "^" t " *$" { print $1; exit }'; }
# point_at ROW COLUMN: the pointer on the middle of that cell.
point_at() {
  local tx ty cw lh
  read -r tx ty cw lh <<<"$(screen_value text)"
  PX=$((tx + $2 * cw + cw / 2)) PY=$((ty + $1 * lh + lh / 2))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' "$WAIT" ||
    fail "the pointer did not move to $PX,$PY"
}
# alt_click TEXT: Alt and a click on the row showing TEXT.
alt_click() {
  local row
  row=$(row_of "$1")
  [ -n "$row" ] || fail "no row shows '$1': $(rows | head -n 12)"
  point_at "$row" 1
  xdotool keydown alt click 1 keyup alt
}
# The line texts in the set file: "ltx*", its length in four bytes, then the text.
set_lines() { tr -c '[:print:]' ' ' <"$SETFILE" 2>/dev/null | grep -o 'ltx\*    row x[0-9]*' | sed 's/.*row/row/'; }

gui_start_display
cd "$WORK/frun"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/fdata")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "^\[test\] " "$LOG" 2>/dev/null' "$WAIT" || fail "start-up did not end"
expect_screen "start set" "bmset	1"

# The bookmark on a row of le.txt that the screen shows, well below its first rows.
expect_screen "le.txt shown" "row x12"
alt_click "row x12"
gui_wait_for 'grep -q "^bookmark	0	.*in le.txt" "$SCREEN"' "$WAIT" || fail "Alt+click made no bookmark"
TITLE=$(grep -m1 '^bookmark	0	' "$SCREEN" | cut -f3)
[[ "$TITLE" == *"line "*" in le.txt"* ]] || fail "the bookmark is titled '$TITLE'"

# Editing first.txt: 30 line breaks before its only row.
point_at "$(row_of z)" 0
xdotool click --repeat 2 --delay 60 1
expect_screen "editing first.txt" $'editing\t1\t1\t0'
gui_key "$wid" $(for i in $(seq 1 30); do echo Return; done)
expect_screen "30 line breaks typed" $'editing\t31\t1\t1'

# F4 writes the edit into the store (the filtered view is left again with F4); the bookmark
# still names its row.
gui_key "$wid" F4
gui_wait_for '! grep -q "^editing" "$SCREEN"' "$WAIT" || fail "F4 did not park the edit"
grep -qxF "bookmark	0	$TITLE" "$SCREEN" || fail "after F4 the bookmark is '$(grep '^bookmark	0' "$SCREEN")', not '$TITLE'"
gui_key "$wid" F4
gui_wait_for 'grep -q "^mode	normal$" "$SCREEN"' "$WAIT" || fail "F4 again did not leave the filtered view"
grep -qxF "bookmark	0	$TITLE" "$SCREEN" || fail "after F4 twice the bookmark is '$(grep '^bookmark	0' "$SCREEN")'"
# Ctrl+E continues the parked edit, Ctrl+E again saves it and ends editing.
gui_key "$wid" ctrl+e
expect_screen "the edit continued" $'editing\t31\t1\t1'
gui_key "$wid" ctrl+e
gui_wait_for '! grep -q "^editing" "$SCREEN"' "$WAIT" || fail "Ctrl+E did not end editing"
gui_wait_for '[ "$(wc -l <"$WORK/fdata/first.txt")" = 31 ]' "$WAIT" || fail "first.txt was not saved"
grep -qxF "bookmark	0	$TITLE" "$SCREEN" || fail "after Ctrl+E the bookmark is '$(grep '^bookmark	0' "$SCREEN")'"
settled "after the edit"
gui_screenshot "$WORK/follow-edited.png" "$wid"

# Ctrl+S writes the set: its line is the bookmarked row.
gui_key "$wid" ctrl+s
gui_wait_for '[ "$(set_lines)" = "row x12" ]' "$WAIT" || fail "the set file holds '$(set_lines)', not 'row x12'"
echo "bookmarks follow: the bookmark stayed on row x12 through F4, Ctrl+E and Ctrl+S"

# A second bookmark, then a fresh load of the clipboard's list: the set is written first.
alt_click "row x5"
gui_wait_for 'grep -q "^bookmark	1	.*in le.txt" "$SCREEN"' "$WAIT" || fail "the second Alt+click made no bookmark"
gui_clip_offer "$(winpath "$WORK/fnext")"
read -r tx ty _ _ <<<"$(screen_value text)"
read -r gl gt _ <<<"$(screen_value geometry)"
read -r bx by bw bh <<<"$(grep -m1 "^button	openbutton	" "$SCREEN" | cut -f3- | tr '\t' ' ')"
xdotool mousemove $((tx - gl + bx + bw / 2)) $((ty - gt + by + bh / 2)) click 1
gui_wait_for 'grep -q "^menuentry	5	.*load from clipboard list" "$SCREEN"' "$WAIT" || fail "no load menu"
IFS=$'\t' read -r _ _ mx my _ <<<"$(grep -m1 '^menuentry	5	' "$SCREEN")"
PX=$((tx - gl + mx + 20)) PY=$((ty - gt + my + 6))
xdotool mousemove "$PX" "$PY"
gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' "$WAIT" || fail "the pointer did not move"
settled "the pointer on the menu"
xdotool click 1
# The set is written before the load empties the table; that write asks for the path once.
box=$(gui_wait_window '^save bookmarks to this path\?$' "$WAIT") || fail "the load did not write the changed set"
gui_key "$box" Return
expect_screen "the clipboard list loaded" "next text"
gui_wait_for '[ "$(set_lines | sort | tr "\n" " ")" = "row x12 row x5 " ]' "$WAIT" ||
  fail "after the load the set file holds '$(set_lines | tr '\n' ' ')'"
settled "after the load"
gui_screenshot "$WORK/follow-loaded.png" "$wid"
echo "bookmarks follow: the load of the clipboard list wrote the changed set first"

gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
! grep -F "int. #" "$LOG" || fail "an internal error was logged"
echo "kavrin bookmarks follow: ok"
