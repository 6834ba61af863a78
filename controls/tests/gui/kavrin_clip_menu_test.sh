#!/bin/bash
# controls/tests/gui/kavrin_clip_menu_test.sh KAVRIN_EXE PREFIX WORKDIR - the clipboard's URL
# offer in the real window: with clipboard automation and "scanclipurl" on, a file name copied
# to the clipboard opens the offer over the view; a click on its append entry appends that file,
# and the click reaches nothing that lies under the entry (the bookmark set selector there keeps
# its set).
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/clipmenu-*.png "$WORK/data" "$WORK/run"
mkdir -p "$WORK/data" "$WORK/run"
export GUI_DIR=$WORK/gui
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/clipmenu-fail.png" || true
  tail -n 20 "$WORK/clipmenu-log.txt" 2>/dev/null | sed 's/^/  log: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/clipmenu-log.txt")
SCREEN=$WORK/clipmenu-log.txt.screen
WAIT=60

printf 'first text row\n' >"$WORK/data/a.txt"
printf 'offered text row\n' >"$WORK/data/offered.txt"
printf 'config-version 170\r\nenableClipAutomation yes\r\nscanclipurl yes\r\n' >"$WORK/run/kavrin-config.txt"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data/a.txt")"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|a.txt' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "first text row" "$SCREEN" 2>/dev/null' "$WAIT" || fail "a.txt was not shown"

gui_clip_offer "$(winpath "$WORK/data/offered.txt")"
gui_wait_for 'grep -q "^clipentry	2	.*	append 1 clip URLs$" "$SCREEN"' "$WAIT" ||
  fail "no clip URL offer: $(grep -E '^(panel	clipmenu|clipentry)' "$SCREEN")"
gui_wait_settled "$wid" "$WAIT" || fail "the offer was not painted"
gui_screenshot "$WORK/clipmenu-offer.png" "$wid"

# The click goes where the append entry lies over the bookmark set selector. The screen file's
# rectangles are client pixels; its text origin is on the screen and lies textLeft, textTop into
# the client area.
IFS=$'\t' read -r _ _ ex ey ew eh _ <<<"$(grep -m1 "^clipentry	2	" "$SCREEN")"
IFS=$'\t' read -r _ _ sx sy sw sh <<<"$(grep -m1 "^button	setselectorbutton	" "$SCREEN")" ||
  fail "no bookmark set selector"
x0=$((ex > sx ? ex : sx)) x1=$((ex + ew < sx + sw ? ex + ew : sx + sw))
y0=$((ey > sy ? ey : sy)) y1=$((ey + eh < sy + sh ? ey + eh : sy + sh))
[ "$x0" -lt "$x1" ] && [ "$y0" -lt "$y1" ] ||
  fail "the append entry ($ex,$ey ${ew}x$eh) does not lie over the set selector ($sx,$sy ${sw}x$sh)"
read -r tx ty _ <<<"$(awk -F'\t' '$1 == "text" { print $2; exit }' "$SCREEN")"
read -r left top _ <<<"$(awk -F'\t' '$1 == "geometry" { print $2, $3; exit }' "$SCREEN")"
px=$((tx - left + (x0 + x1) / 2)) py=$((ty - top + (y0 + y1) / 2))
xdotool mousemove "$px" "$py"
gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$px y:$py "* ]]' "$WAIT" || fail "the pointer did not move"
xdotool click 1
gui_wait_for 'grep -q "offered text row" "$SCREEN"' "$WAIT" ||
  fail "the append entry did not append offered.txt: $(grep -E '^[0-9]+	' "$SCREEN" | head -n 6)"
gui_wait_for 'grep -q "^panel	clipmenu	closed$" "$SCREEN"' "$WAIT" || fail "the offer stayed open"
grep -q "^total 2 files" "$WORK/clipmenu-log.txt" || fail "the append did not keep a.txt beside offered.txt"
! grep -E "^bookmark set [0-9]+ open" "$WORK/clipmenu-log.txt" ||
  fail "the click on the offer also reached the bookmark set selector"
gui_screenshot "$WORK/clipmenu-appended.png" "$wid"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
echo "kavrin clip menu: ok"
