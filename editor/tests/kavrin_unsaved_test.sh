#!/bin/bash
# editor/tests/kavrin_unsaved_test.sh KAVRIN_EXE PREFIX WORKDIR - an edit whose save fails is
# kept, in the real window: "-edit" on a write-protected file, typed characters, then
# OPEN > "load text from file(s)" and OPEN > "load from clipboard list" ask to save, and after Yes
# the save fails ("1 file failed to save."): no file picker opens, nothing is loaded, and the
# view goes on editing the typed text (the clipboard list parks it first: Ctrl+E goes on); Shift+Escape asks to save, and after Yes with the failed
# save the program stays with the edit. Once the file may be written again, Shift+Escape and Yes
# save the typed text into it and end the program.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/unsaved-*.png "$WORK/unsaved-data" "$WORK/unsaved-run"
export GUI_DIR=$WORK/gui
data=$WORK/unsaved-data
# The write-protected file would stay behind undeletable by a later run's user otherwise.
trap 'status=$?; chmod -R u+w "$data" 2>/dev/null; (exit $status); gui_cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/unsaved-fail.png" || true
  grep -e '^editing' -e '^message' "$SCREEN" 2>/dev/null | sed 's/^/  screen: /' >&2 || true
  tail -n 20 "$LOG" 2>/dev/null | sed 's/^/  log: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
LOG=$WORK/unsaved-log.txt
KAVRIN_TEST_LOG=$(winpath "$LOG")
SCREEN=$LOG.screen
rm -f "$LOG" "$SCREEN"
WAIT=60
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' "$WAIT" ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 8)"
}
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
# The file holds exactly BYTES.
file_is() { [ "$(od -c <"$data/ro.txt")" = "$(printf '%s' "$1" | od -c)" ]; }
# How often the log says TEXT (the log is written anew at every paint).
said() { grep -cF -- "$1" "$LOG" 2>/dev/null || true; }

mkdir -p "$data" "$WORK/unsaved-run"
printf 'keep me\n' >"$data/ro.txt"
printf 'other text\n' >"$data/other.txt"
# A file the program cannot write: wine takes a file without write permission for a read-only
# file, which it refuses to write also when the test runs as root.
chmod 444 "$data/ro.txt"
: >"$WORK/unsaved-run/kavrin-config.txt"

gui_start_display
cd "$WORK/unsaved-run"
gui_start_app "$PREFIX" "$EXE" -edit "$(winpath "$data/ro.txt")"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|ro' 60) || fail "no kavrin window"
screen_expect $'editing\t1\t1\t0' "editing begins at the first row"
gui_type "$wid" "IMPORTANT"
screen_expect "IMPORTANTkeep me" "typed characters"
screen_expect $'editing\t1\t10\t1' "the text is modified"

# click_load_entry N TEXT: OPEN, then entry N of the load menu (its text TEXT).
click_load_entry() {
  local tx ty gl gt bx by bw bh mx my
  read -r tx ty _ _ <<<"$(screen_value text)"
  read -r gl gt _ <<<"$(screen_value geometry)"
  read -r bx by bw bh <<<"$(grep -m1 "^button	openbutton	" "$SCREEN" | cut -f3- | tr '\t' ' ')"
  [ -n "$bh" ] || fail "no open button on screen"
  xdotool mousemove $((tx - gl + bx + bw / 2)) $((ty - gt + by + bh / 2)) click 1
  ENTRY="menuentry	$1	" ENTRY_TEXT=$2
  gui_wait_for 'grep "^$ENTRY" "$SCREEN" 2>/dev/null | grep -qF "$ENTRY_TEXT"' "$WAIT" || fail "no load menu with '$2'"
  IFS=$'\t' read -r _ _ mx my _ <<<"$(grep -m1 "^menuentry	$1	" "$SCREEN")"
  # The pointer rests on the entry before the click: the view takes the move (and shows the
  # entry's help) first.
  PX=$((tx - gl + mx + 20)) PY=$((ty - gt + my + 6))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' "$WAIT" ||
    fail "the pointer did not move to $PX,$PY"
  gui_wait_settled "$wid" "$WAIT" || fail "the window was not painted after the move"
  xdotool click 1
}
# answer_yes TITLE: the box titled TITLE is there; Yes (its default button).
answer_yes() {
  local box
  BOX_TITLE=${1//\?/\\?}
  box=$(gui_wait_window "^$BOX_TITLE\$" "$WAIT") || fail "no box '$1'"
  gui_screenshot "$WORK/unsaved-box-$2.png"
  gui_key "$box" Return
  gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "^$BOX_TITLE\$" 2>/dev/null)" ]' "$WAIT" || fail "the box '$1' stayed"
}
# still_editing TYPED WHAT: the view takes typed keys (no dialog holds it) and edits the kept
# text; the file is unchanged.
still_editing() {
  [ -z "$1" ] || gui_type "$wid" "$1"
  screen_expect "$2keep me" "after $3 the view edits the kept text"
  grep -q $'^editing\t1\t[0-9]*\t1' "$SCREEN" || fail "after $3 the text is not modified: $(grep '^editing' "$SCREEN")"
  file_is $'keep me\n' || fail "after $3 the file holds $(od -c <"$data/ro.txt" | head -2)"
  ! grep -F "int. #" "$LOG" || fail "an internal error was logged after $3"
}

# 1. A fresh load through the file picker: Yes, the save fails, the load stops before the
# picker opens.
click_load_entry 2 "load text from file(s)"
answer_yes "Save or discard text changes?" picker
gui_wait_for '[ "$(said "1 file failed to save.")" -ge 1 ]' "$WAIT" || fail "the failed save was not said"
still_editing "!" "IMPORTANT!" "the failed save before the picker"
[ -z "$(xdotool search --onlyvisible --name "Load text from selected file" 2>/dev/null)" ] ||
  fail "the file picker opened after the failed save"
rows | grep -qF "other text" && fail "other.txt was loaded"
gui_screenshot "$WORK/unsaved-kept-picker.png" "$wid"

# 2. A fresh load of the names on the clipboard: the same question, the same stop. This load
# parks the editor before it asks; Ctrl+E goes on editing the kept text.
gui_clip_offer "$(winpath "$data/other.txt")"
click_load_entry 5 "load from clipboard list"
answer_yes "Save or discard text changes?" cliplist
gui_wait_for '[ "$(said "1 file failed to save.")" -ge 2 ]' "$WAIT" || fail "the second failed save was not said"
screen_expect "IMPORTANT!keep me" "the parked edit is shown"
rows | grep -qF "other text" && fail "other.txt was loaded from the clipboard list"
gui_key "$wid" ctrl+e
screen_expect $'editing	1	11	1' "Ctrl+E goes on with the parked edit"
still_editing "?" "IMPORTANT!?" "the failed save before the clipboard list"

# Ctrl+S: the save fails again, and says so, on the same text.
gui_key "$wid" ctrl+s
gui_wait_for '[ "$(said "1 file failed to save.")" -ge 3 ]' "$WAIT" || fail "Ctrl+S did not say the failed save"
still_editing "" "IMPORTANT!?" "Ctrl+S"

# 3. Exit: Yes, the save fails, the program stays with the edit.
gui_key "$wid" shift+Escape
answer_yes "Save text changes?" exit
gui_wait_for '[ "$(said "1 file failed to save.")" -ge 4 ]' "$WAIT" || fail "the failed save at exit was not said"
[ -n "$(xdotool search --onlyvisible --name 'Kavrin|ro' 2>/dev/null)" ] || fail "the program ended after the failed save"
still_editing "#" "IMPORTANT!?#" "the failed save at exit"
gui_screenshot "$WORK/unsaved-kept-exit.png" "$wid"

# Once the file may be written, the kept edit is what is saved at exit.
chmod 644 "$data/ro.txt"
gui_key "$wid" shift+Escape
answer_yes "Save text changes?" exit-saved
gui_wait_exit "$WAIT" || fail "kavrin did not end after the save at exit"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
file_is $'IMPORTANT!?#keep me\n' || fail "the file holds $(od -c <"$data/ro.txt" | head -2)"
echo "kavrin unsaved: ok"
