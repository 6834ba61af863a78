#!/bin/bash
# bookmarks/tests/bookmarks_save_fail_gui_test.sh KAVRIN_EXE PREFIX WORKDIR - a bookmark set that
# cannot be written, in the real window: the loaded folder and its set file lie on a small file
# system the test mounts and fills; Alt and a click make a bookmark, and Ctrl+S reports that the
# set file cannot be written instead of that the changes were saved. Once there is room again,
# Ctrl+S writes the bookmark.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
full=$WORK/small
umount "$full" 2>/dev/null || true
rm -rf "$WORK/gui" "$WORK"/savefail-*.png "$WORK/run" "$full"
mkdir -p "$WORK/run" "$full"
export GUI_DIR=$WORK/gui
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/savefail-fail.png" || true
  grep -e '^bmset' -e '^bookmark' -e '^message' "$SCREEN" 2>/dev/null | sed 's/^/  screen: /' >&2 || true
  tail -n 20 "$LOG" 2>/dev/null | sed 's/^/  log: /' >&2 || true
  exit 1
}
mount -t tmpfs -o size=64k tmpfs "$full" || fail "cannot mount a small file system on $full"
trap 'status=$?; gui_cleanup; umount "$full" 2>/dev/null || umount -l "$full"; exit $status' EXIT
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
LOG=$WORK/savefail-log.txt
KAVRIN_TEST_LOG=$(winpath "$LOG")
SCREEN=$LOG.screen
rm -f "$LOG" "$SCREEN"
mkdir -p "$full/data"
for i in $(seq 1 40); do echo "row y$i"; done >"$full/data/rows.txt"
printf 'config-version 170\r\n' >"$WORK/run/kavrin-config.txt"
SETFILE=$full/zz-data-bookmarks.1.knbm
WAIT=60

rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
row_of() { rows | awk -F'\t' -v t="$1" '$2 ~ "^" t " *$" { print $1; exit }'; }
alt_click() { # alt_click TEXT: Alt and a click on the row showing TEXT
  local row tx ty cw lh
  row=$(row_of "$1")
  [ -n "$row" ] || fail "no row shows '$1': $(rows | head -n 12)"
  read -r tx ty cw lh <<<"$(screen_value text)"
  PX=$((tx + cw + cw / 2)) PY=$((ty + row * lh + lh / 2))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' "$WAIT" ||
    fail "the pointer did not move to $PX,$PY"
  xdotool keydown alt click 1 keyup alt
}

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$full/data")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "^\[test\] " "$LOG" 2>/dev/null' "$WAIT" || fail "start-up did not end"
gui_wait_for 'grep -q "row y12" "$SCREEN"' "$WAIT" || fail "rows.txt was not shown"

alt_click "row y12"
gui_wait_for 'grep -q "^bookmark	0	row \[ line " "$SCREEN"' "$WAIT" || fail "Alt+click made no bookmark"
# No room left on the file system of the set file.
dd if=/dev/zero of="$full/fill" bs=4k 2>/dev/null || true
gui_logs_after "$LOG" "cannot write bookmark file" gui_key "$wid" ctrl+s ||
  fail "Ctrl+S on a full file system reported no failure"
gui_wait_for 'grep -q "^message	.*cannot write bookmark file" "$SCREEN"' "$WAIT" ||
  fail "the message line does not say that the set was not written: $(grep '^message' "$SCREEN")"
! grep -q "bookmark changes saved\|bookmarks saved" "$LOG" "$SCREEN" || fail "Ctrl+S said the bookmarks were saved"
gui_wait_settled "$wid" "$WAIT" || fail "the failure was not painted"
gui_screenshot "$WORK/savefail-full.png" "$wid"

rm -f "$full/fill"
gui_key "$wid" ctrl+s
gui_wait_for 'tr -c "[:print:]" " " <"$SETFILE" 2>/dev/null | grep -q "row y12"' "$WAIT" ||
  fail "with room again Ctrl+S did not write the bookmark"
grep -q "^message	.*bookmark changes saved" "$SCREEN" || fail "the message line: $(grep '^message' "$SCREEN")"

gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end on Shift+Escape"
echo "kavrin bookmarks save failure: ok"
