#!/bin/bash
# view/tests/kavrin_reload_test.sh KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL - reloading and the
# clipboard text in the real window: a file appended to on disk is read again by Shift+F5 and,
# with "autoreload", when the program comes back to the foreground, with the texts behind it
# moved down, but not while Shift is held; the window title names the text under the pointer
# and stays while Shift is held; text copied by another program (xclip) is loaded into "// clip" by the clip button,
# and the next copy replaces it; with an unsaved edit the return to the foreground reloads
# nothing.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
[ $# -ge 4 ] || { echo "usage: $0 KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL" >&2; exit 2; }
WINDOWS_TOOL=$(realpath "$4")
gui_program_args "$1" "$2" "$3"
rm -rf "$WORK/gui" "$WORK"/reload-*.png
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/reload-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/reload-log.txt")
SCREEN=$WORK/reload-log.txt.screen
LOG=$WORK/reload-log.txt
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60
# screen_expect TEXT WHAT: the last painted screen shows TEXT.
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' "$WAIT" ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | cut -c1-100 | tail -n 12)"
}
# point_at X Y: moves the pointer there and waits until the display has it there; the program
# sees the move before any key or click sent after it.
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}
# current_file NAME: waits until the text under the pointer is the current file, which the
# window title names.
current_file() {
  CURRENT=$1
  gui_wait_for '[[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == *"$CURRENT"* ]]' "$WAIT" ||
    fail "$1 is not the current file: the title is '$(xdotool getwindowname "$wid" 2>/dev/null)'"
}
# row_of TEXT: the screen row that shows TEXT at its start.
row_of() { grep -m1 -P "^\\d+\\t\\Q$1\\E" "$SCREEN" | cut -f1; }
view_origin() {
  "$KAVRIN_WINE_RUN" "$PREFIX" "$WINDOWS_TOOL" 2>/dev/null | tr -d '\r' | grep '^1 class=Kavrin ' |
    head -n1 | sed 's/.* rect=//' | cut -d, -f1,2
}
# click_button NAME: a left click on the middle of the named button of the screen file.
click_button() {
  local line ox oy
  line=$(grep "^button	$1	" "$SCREEN" | head -n1) || fail "no button $1"
  IFS=, read -r ox oy <<<"$(view_origin)"
  [ -n "$ox" ] || fail "no view window position"
  read -r x y <<<"$(awk -F'\t' -v ox="$ox" -v oy="$oy" '{ printf "%d %d\n", ox + $3 + $5 / 2, oy + $4 + $6 / 2 }' <<<"$line")"
  point_at "$x" "$y"
  xdotool click 1
}

data=$WORK/reload-data
rm -rf "$data"
mkdir -p "$data"
printf 'alpha 1\r\nalpha 2\r\n' >"$data/a.txt"
printf 'beta 1\r\n' >"$data/b.txt"
# A text of long lines: two lines of 10,000 characters of short words.
python3 -c '
import sys
for n in (1, 2):
    words, line = [], ""
    i = 0
    while len(line) < 10000:
        line += ("" if not line else " ") + "w%d.%d" % (n, i)
        i += 1
    sys.stdout.write(line[:10000] + "\r\n")
' >"$data/c.txt"

# The program runs in a folder of its own with "autoreload" on; the configuration it may save
# stays there.
mkdir -p "$WORK/run"
cd "$WORK/run"
printf 'config-version 1\nautoreload yes\n' >kavrin-config.txt
gui_start_display
gui_start_app "$PREFIX" "$EXE" "$(winpath "$data")"
wid=$(gui_wait_window 'Kavrin|reload-data' 90) || fail "no kavrin window"
screen_expect "beta 1" "the loaded texts"
beta_before=$(row_of "beta 1")

# 1. F5 reloads all changed texts: the appended line shows, b.txt moves down one line.
printf 'alpha 3\r\n' >>"$data/a.txt"
touch -d '+3 seconds' "$data/a.txt"
gui_key "$wid" F5
screen_expect "alpha 3" "F5 after an append"
gui_wait_for '[ "$(row_of "beta 1")" = $((beta_before + 1)) ]' "$WAIT" ||
  fail "beta 1 is on row $(row_of "beta 1"), not $((beta_before + 1))"

# 2. Back in the foreground after another program had the focus: the automatic reload.
gui_start_app "$PREFIX" notepad
other=$(gui_wait_window 'Notepad' "$WAIT") || fail "no other program"
xdotool windowmove "$other" 0 0 windowsize "$other" 600 600
# Clicks move the focus between the programs as a user would.
point_at 300 300
xdotool click 1
gui_wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$other" ]' "$WAIT" ||
  fail "the other program did not get the focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)"
printf 'alpha 4\r\n' >>"$data/a.txt"
touch -d '+6 seconds' "$data/a.txt"
point_at 1200 500
xdotool click 1
screen_expect "alpha 4" "the reload on activation"
gui_wait_for '[ "$(row_of "beta 1")" = $((beta_before + 2)) ]' "$WAIT" ||
  fail "beta 1 on row $(row_of "beta 1") after the activation reload, not $((beta_before + 2))"
gui_wait_settled "$wid" "$WAIT" || fail "the reloaded texts were not painted"
gui_screenshot "$WORK/reload-after.png"

# 2a. Back in the foreground with Shift held: the automatic reload is skipped and says so, and
# the line appended meanwhile is not read. Shift goes down in the view, stays held while a
# second program comes up in front and takes the focus, and while a click brings the view back.
xdotool keydown shift
gui_start_app "$PREFIX" notepad
gui_wait_for 'second=$(xdotool search --onlyvisible --name Notepad 2>/dev/null | grep -vx "$other" | tail -n1); [ -n "$second" ]' "$WAIT" ||
  { xdotool keyup shift; fail "no second other program"; }
xdotool windowmove "$second" 0 0 windowsize "$second" 600 600
point_at 300 300
xdotool click 1
gui_wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$second" ]' "$WAIT" ||
  { xdotool keyup shift; fail "the second other program did not get the focus: $(xdotool getwindowfocus getwindowname 2>/dev/null)"; }
printf 'alpha 5\r\n' >>"$data/a.txt"
touch -d '+9 seconds' "$data/a.txt"
point_at 1200 500
xdotool click 1
gui_wait_for 'grep -qF "AutoReload skipped by SHIFT key." "$SCREEN"' "$WAIT" 0.05 ||
  { xdotool keyup shift; fail "no skip with Shift held: $(grep '^message' "$SCREEN")"; }
xdotool keyup shift
gui_wait_settled "$wid" "$WAIT" || fail "the skipped reload was not painted"
grep -qF "alpha 5" "$SCREEN" && fail "the text was reloaded with Shift held"

# 2b. Ctrl+W over the text of long lines wraps it at the view's width; again, and it is back as
# it was.
# The text rows of the screen file, without empty rows and the status rows.
text_rows() { grep -P '^\d+\t' "$SCREEN" | grep -v -P '^\d+\t$|^\d+\t(find|path): '; }
read -r left top cw lh <<<"$(sed -n 's/^text\t//p' "$SCREEN" | head -n1)"
[ "${lh:-0}" -gt 0 ] || fail "no text geometry in the screen file"
row=$(row_of "w1.0 w1.1")
[ -n "$row" ] || fail "the long line is not on screen"
before=$(text_rows)
# The pointer over the text makes it the current file (the title shows its name).
point_at $((left + cw * 90)) $((top + lh * row + lh / 2))
xdotool click 1
point_at $((left + cw * 91)) $((top + lh * row + lh / 2))
current_file c.txt
gui_key "$wid" ctrl+w
screen_expect "w1.1" "the wrapped text"
gui_wait_for '[ "$(grep -cP "^\d+\tw1\." "$SCREEN")" -gt 3 ]' "$WAIT" || fail "Ctrl+W did not wrap the long lines"
columns=$(awk -v w="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" -v cw="$cw" 'BEGIN { print int(w / cw) }')
longest=$(grep -P '^\d+\tw[12]\.' "$SCREEN" | cut -f2 | awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }')
[ "$longest" -lt "$columns" ] || fail "a wrapped row of $longest characters in a view of $columns columns"
gui_wait_settled "$wid" "$WAIT" || fail "the wrapped text was not painted"
gui_screenshot "$WORK/reload-wrapped.png"
point_at $((left + cw * 90)) $((top + lh * row + lh / 2))
current_file c.txt
gui_key "$wid" ctrl+w
gui_wait_for '[ "$(text_rows)" = "$before" ]' "$WAIT" ||
  fail "Ctrl+W again did not give the text back as it was: $(diff <(echo "$before") <(text_rows) | cut -c1-80 | head -n 8)"

# 2c. The current file follows the pointer from text to text, except while Shift is held.
alpha_row=$(row_of "alpha 1")
beta_row=$(row_of "beta 1")
[ -n "$alpha_row" ] && [ -n "$beta_row" ] || fail "a.txt or b.txt is not on screen"
point_at $((left + cw * 3)) $((top + lh * alpha_row + lh / 2))
point_at $((left + cw * 4)) $((top + lh * alpha_row + lh / 2))
current_file a.txt
xdotool keydown shift
point_at $((left + cw * 3)) $((top + lh * beta_row + lh / 2))
point_at $((left + cw * 4)) $((top + lh * beta_row + lh / 2))
gui_wait_settled "$wid" "$WAIT" || fail "the view was not painted with Shift held"
title=$(xdotool getwindowname "$wid" 2>/dev/null)
xdotool keyup shift
[[ "$title" == *a.txt* ]] || fail "the current file moved on with Shift held: the title is '$title'"
point_at $((left + cw * 5)) $((top + lh * beta_row + lh / 2))
current_file b.txt

# 3. Text another program copied (xclip) is loaded into "// clip" by the clip button; a second
# click after the next copy loads that one in its place.
gui_clip_offer $'clip one\nclip two\nclip three' || fail "xclip does not offer the text"
click_button clipbutton
screen_expect "// clip" "the clipboard text"
screen_expect "clip three" "the clipboard lines"
gui_clip_offer 'clip four' || fail "xclip does not offer the second text"
click_button clipbutton
screen_expect "clip four" "the second clipboard text"
gui_wait_for '! grep -qF "clip three" "$SCREEN"' "$WAIT" || fail "the first clipboard text is still shown"
[ "$(grep -cF "// clip" "$SCREEN")" = 1 ] || fail "more than one clipboard text"
gui_wait_settled "$wid" "$WAIT" || fail "the clipboard text was not painted"
gui_screenshot "$WORK/reload-clip.png"
# Two files copied by a file manager cannot be read as the clipboard text: the click says so,
# and the clipboard text stays as it was.
gui_clip_offer_files "$data/a.txt" "$data/b.txt" || fail "xclip does not offer the two files"
gui_logs_after "$LOG" "failed to (re)load clip (1)" click_button clipbutton ||
  fail "no failure for a clipboard of two files: $(grep -v '	$' "$SCREEN" | cut -c1-100 | tail -n 6)"
grep -qF "cannot process 2 filenames" "$LOG" || fail "the two files were not named as the cause"
! grep -qF "loaded 0 lines" "$LOG" || fail "the failed read was reported as a load"
gui_wait_settled "$wid" "$WAIT" || fail "the view after the failed clipboard read was not painted"
screen_expect "clip four" "the clipboard text kept after the failed read"
[ "$(grep -cF "// clip" "$SCREEN")" = 1 ] || fail "a clipboard text was added by the failed read"
gui_screenshot "$WORK/reload-clip-files.png"

# 4. With an editor holding an unsaved change, coming back to the foreground reloads nothing and
# says why: a double click on a word of b.txt begins editing there, a typed character changes
# the text, then another program has the focus while a.txt grows on disk.
gui_key "$wid" ctrl+shift+Home
gui_wait_for '[ -n "$(row_of "beta 1")" ]' "$WAIT" || fail "Ctrl+Shift+Home did not show b.txt"
beta_row=$(row_of "beta 1")
point_at $((left + cw * 1 + cw / 2)) $((top + lh * beta_row + lh / 2))
xdotool click --repeat 2 --delay 80 1
gui_wait_for 'grep -q "^editing	" "$SCREEN"' "$WAIT" || fail "the double click on beta began no edit"
gui_type "$wid" "Q"
gui_wait_for 'grep -qP "^editing\t.*\t1$" "$SCREEN"' "$WAIT" || fail "the typed character changed nothing: $(grep ^editing "$SCREEN")"
# The other program comes up over the view again, as a click on its task would bring it.
xdotool windowraise "$second"
point_at 300 300
xdotool click 1
gui_wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$second" ]' "$WAIT" ||
  fail "the other program did not get the focus for the edit: $(xdotool getwindowfocus getwindowname 2>/dev/null)"
printf 'alpha 6\r\n' >>"$data/a.txt"
touch -d '+12 seconds' "$data/a.txt"
gui_logs_after "$LOG" "Editor(s) have unsaved changes, no reload." eval 'point_at 1200 500; xdotool click 1' ||
  fail "no word of the unsaved edit on activation: $(grep '^message' "$SCREEN")"
gui_wait_settled "$wid" "$WAIT" || fail "the view with the unsaved edit was not painted"
gui_screenshot "$WORK/reload-unsaved.png"
grep -qF "alpha 6" "$SCREEN" && fail "the texts were reloaded under an unsaved edit"
echo "kavrin reload: ok"
