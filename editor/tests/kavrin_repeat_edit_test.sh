#!/bin/bash
# editor/tests/kavrin_repeat_edit_test.sh KAVRIN_EXE PREFIX WORKDIR - Repeat Edit across texts in
# the real window: a replacement learned in one text is repeated into the next text with hits by
# Ctrl+R, also on a hit that stands at the start of a row; Ctrl+R inserts the learned text as it
# was typed, Alt+R gives it the case of the replaced word.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/repeat-*.png "$WORK/repeat-data" "$WORK/repeat-run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/repeat-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  tail -n 20 "$WORK/repeat-log.txt" 2>/dev/null | sed 's/^/  log: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/repeat-log.txt")
SCREEN=$WORK/repeat-log.txt.screen
rm -f "$SCREEN" "$WORK/repeat-log.txt"
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 5 ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 12)"
}
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
row_of() { rows | awk -F'\t' -v t="$1" 'index($2, t) == 1 { print $1; exit }'; }
point_at() { # point_at ROW COLUMN
  local tx ty cw lh
  read -r tx ty cw lh <<<"$(screen_value text)"
  PX=$((tx + $2 * cw + cw / 2)) PY=$((ty + $1 * lh + lh / 2))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' 10 ||
    fail "the pointer did not move to $PX,$PY"
}
file_expect() { # file_expect FILE BYTES WHAT
  WANTED_PATH=$1 WANTED_FILE=$2
  gui_wait_for '[ "$(od -c <"$WANTED_PATH")" = "$(printf "%s" "$WANTED_FILE" | od -c)" ]' 5 ||
    fail "$3: $(basename "$1") holds $(od -c <"$1" | head -3)"
}

data=$WORK/repeat-data
mkdir -p "$data" "$WORK/repeat-run"
printf 'alpha\nbeta six\n' >"$data/b.txt"
printf 'beta eight\nBETA nine\nBETA ten\n' >"$data/c.txt"
printf 'config-version 170\r\ndoubleclicksave yes\r\n' >"$WORK/repeat-run/kavrin-config.txt"

gui_start_display
cd "$WORK/repeat-run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$data")"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|repeat' 60) || fail "no kavrin window"
gui_wait_for 'rows | grep -q "beta eight"' 30 || fail "the folder did not load: $(rows | head -n 8)"

# A double click on "beta six" begins editing b.txt; Shift+Right selects "beta" and typing
# replaces it: the editor learns beta -> gamma.
point_at "$(row_of 'beta six')" 0
xdotool click --repeat 2 --delay 60 1
gui_wait_for 'grep -q "^editing" "$SCREEN"' 5 || fail "the double click did not begin editing"
gui_key "$wid" Home shift+Right shift+Right shift+Right shift+Right
gui_type "$wid" "gamma"
screen_expect "gamma six" "typing over the selection"

# b.txt has no further beta: Ctrl+R goes on in c.txt, whose hit stands at the start of its
# first row, and selects it; the next Ctrl+R replaces it by the text as typed.
gui_key "$wid" ctrl+r
gui_wait_for 'grep -q "^found by recent source" "$WORK/repeat-log.txt" && grep -q "^editing" "$SCREEN"' 5 ||
  fail "Ctrl+R did not go on in c.txt"
gui_key "$wid" ctrl+r
screen_expect "gamma eight" "Ctrl+R replaced the hit at the start of the row"
# Ctrl+R finds BETA (the source is found ignoring case) and replaces it without adapting case.
gui_key "$wid" ctrl+r ctrl+r
screen_expect "gamma nine" "Ctrl+R inserted the learned text as typed"
# Alt+R gives the replacement the case of the word it replaces.
gui_key "$wid" alt+r alt+r
screen_expect "GAMMA ten" "Alt+R adapted the case"
gui_screenshot "$WORK/repeat-replaced.png" "$wid"

gui_key "$wid" ctrl+e
file_expect "$data/c.txt" $'gamma eight\ngamma nine\nGAMMA ten\n' "Ctrl+E saved c.txt"
file_expect "$data/b.txt" $'alpha\ngamma six\n' "b.txt was saved before the edit went on"
! grep -F "int. #" "$WORK/repeat-log.txt" || fail "an internal error was logged"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "kavrin repeat edit: ok"
