#!/bin/bash
# view/tests/kavrin_modifiers_test.sh EXE PREFIX WORK WINLIST SRC - the modifier keys and the
# right button in the real window: a right drag over a word searches it in a new right view,
# and the view it was dragged in no longer draws the word as selected, without another pointer
# move; with "autoreload" on, Shift pressed while another program has the focus and held during
# the click back skips the reload and says so; with two views Shift+Escape (Shift down first,
# as a user presses it) ends the program.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

DATA=$WORK/run/data
mkdir -p "$DATA"
printf 'alpha quokka beta\r\ngamma delta\r\n' >"$DATA/a.txt"
printf 'zulu quokka\r\n' >"$DATA/b.txt"
SCREEN=$WORK/log.txt.screen
use_view() { SCREEN=$WORK/log.txt.screen$1; }
printf 'config-version 170\r\nassist no\r\nnoassistuserblank yes\r\nstartbmset 0\r\nautoreload yes\r\n' >"$WORK/run/kavrin-config.txt"
WAIT=60

point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}
field() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN" 2>/dev/null; }
row_of() { awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ && index($2, t) == 1 { print $1; exit }' "$SCREEN"; }
column_of() { awk -F'\t' -v r="$1" -v t="$2" '$1 == r { print index($2, t) - 1; exit }' "$SCREEN"; }
button() { grep -m1 "^button	$1	" "$SCREEN" | cut -f3- | tr '\t' ' '; }
views() { windows | grep -c '^1 class=Kavrin ' || true; }
# at N ROW COLUMN: screen pixels of the middle of a cell of view N.
at() {
  local ox oy gx gy lh cw
  origin_xy "$1"
  read -r gx gy lh cw _ <<<"$(field geometry)"
  echo "$((ox + gx + $3 * cw + cw / 2)) $((oy + gy + $2 * lh + lh / 2))"
}
at_button() {
  local ox oy bx by bw bh
  origin_xy "$1"
  read -r bx by bw bh <<<"$(button "$2")"
  [ -n "${bh:-}" ] || return 1
  echo "$((ox + bx + bw / 2)) $((oy + by + bh / 2))"
}

gui_start_display
start "$DATA"
gui_wait_window 'Kavrin|\.txt' "$WAIT" >/dev/null || fail "no kavrin window"
gui_wait_for 'log_ready && [ -n "$(row_of "alpha quokka")" ]' "$WAIT" || fail "a.txt is not on screen"
use_view 1

# 1. A right drag over "quokka": the new right view searches it, and view 1 shows no selection.
row=$(row_of "alpha quokka")
column=$(column_of "$row" quokka)
read -r x y <<<"$(at 1 "$row" "$column")"
point_at "$x" "$y"
xdotool mousedown 3
read -r x y <<<"$(at 1 "$row" $((column + 5)))"
point_at "$x" "$y"
gui_wait_for '[ "$(field selection)" = quokka ] && [ -n "$(field selectmarks)" ]' "$WAIT" ||
  fail "the right drag selected '$(field selection)', marks '$(field selectmarks)'"
xdotool mouseup 3
gui_wait_for '[ "$(views)" = 2 ]' "$WAIT" || fail "the right drag made $(views) views"
use_view 2
gui_wait_for '[[ "$(grep "^[0-9]*	find: " "$SCREEN")" == *quokka* ]]' "$WAIT" ||
  fail "the right view does not search quokka: $(grep 'find: ' "$SCREEN")"
use_view 1
gui_wait_for '[ -z "$(field selectmarks)" ] && [ -z "$(field selection)" ]' "$WAIT" ||
  fail "view 1 still shows the dragged word selected: '$(field selectmarks)' '$(field selection)'"
gui_screenshot "$WORK/modifiers-rightdrag.png"

# 2. Shift goes down while another program (an X client, which wine never sees) has the
# focus and is held while a click brings the program back: the automatic reload is skipped and
# says so; the line appended meanwhile is not read.
xmessage -geometry 600x600+0+0 -title kvother "another program" &
other_pid=$!
trap 'status=$?; kill "$other_pid" 2>/dev/null || true; gui_cleanup; exit $status' EXIT
gui_wait_for 'other=$(xdotool search --onlyvisible --name "^kvother$" 2>/dev/null | head -n1); [ -n "$other" ]' "$WAIT" ||
  fail "no other program"
xdotool windowfocus "$other"
gui_wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$other" ]' "$WAIT" ||
  fail "the other program did not get the focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)"
printf 'alpha added\r\n' >>"$DATA/a.txt"
touch -d '+3 seconds' "$DATA/a.txt"
xdotool keydown shift
trap 'status=$?; xdotool keyup shift 2>/dev/null || true; kill "$other_pid" 2>/dev/null || true; gui_cleanup; exit $status' EXIT
# The other program covers view 1: the click goes to view 2, on the right.
point_at 1200 500
xdotool click 1
SCREEN=$WORK/log.txt.screen
gui_wait_for 'grep -qF "AutoReload skipped by SHIFT key." "$SCREEN"' "$WAIT" 0.05 ||
  fail "no skip with Shift pressed in the other program: $(grep '^message' "$SCREEN")"
gui_screenshot "$WORK/modifiers-shiftskip.png"
xdotool keyup shift
gui_wait_settled "$(xdotool getwindowfocus)" "$WAIT" || fail "the skipped reload was not painted"
for view in 1 2; do
  ! grep -qF "alpha added" "$WORK/log.txt.screen$view" || fail "view $view reloaded the text with Shift held"
done

# 3. Two views: Shift+Escape ends the program (xdotool presses Shift first, and lets it go
# before Escape).
point_at 1200 500
xdotool click 1
gui_key "$(xdotool getwindowfocus)" shift+Escape
gui_wait_exit 15 || fail "Shift+Escape with two views did not end the program ($(views) views)"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "kavrin modifiers: ok"
