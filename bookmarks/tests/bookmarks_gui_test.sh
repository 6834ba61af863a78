#!/bin/bash
# bookmarks/tests/bookmarks_gui_test.sh KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL - bookmarks in the real window:
# a bookmark list pasted with Ctrl+V becomes the open set, Ctrl+S writes it, Ctrl+2 and Ctrl+1
# switch to another set and back, and after a restart the start set holds the bookmark again;
# "save to ..." in the setup dialog refuses the current base and leaves the set file as it was;
# after that, Alt and a click on a word makes a bookmark titled by that word, and the next key
# (Ctrl+2) asks at once to save the changed set and then opens set 2;
# Ctrl+Z steps back to the place before a search and Ctrl+Y forward to its masks and position;
# F4 shows the search's hit in the filtered view and F4 again leaves that at the hit.
# The screen is read back through the program's test log (KAVRIN_TEST_LOG), whose screen file
# lists the open set, the bookmarks and the view's place; screenshots stay in WORKDIR.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
# The window tool (fourth argument) reads the text of another program's edit box.
WINDOWS_TOOL=$(realpath "$4")
gui_program_args "$1" "$2" "$3"
edit_text() { gui_edit_text "$WINDOWS_TOOL" "$1"; }
rm -rf "$WORK/gui" "$WORK"/*.png "$WORK/data" "$WORK/run" "$WORK"/zz-*
mkdir -p "$WORK/data" "$WORK/run"
# A configuration file of its own in the program's folder: the one saved at exit goes there,
# not beside the program where every other test would read it.
: >"$WORK/run/kavrin-config.txt"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/bookmarks-fail.png" || true
  grep -e '^bmset' -e '^bookmark' -e '^place' -e '^message' "$SCREEN" 2>/dev/null | sed 's/^/  screen: /' >&2 || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/bookmarks-log.txt")
SCREEN=$WORK/bookmarks-log.txt.screen
for i in $(seq 1 300); do echo "entry $i"; done >"$WORK/data/a.txt"
for i in $(seq 1 20); do echo "other $i"; done >"$WORK/data/b.txt"
TITLE='entry 150 [ line 150 in a.txt ]'
SETFILE=$WORK/zz-data-bookmarks.1.knbm
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60

screen_has() { grep -qF -- "$1" "$SCREEN" 2>/dev/null; }
# expect_screen WHAT TEXT: the screen shows TEXT.
expect_screen() {
  WANTED=$2
  gui_wait_for 'screen_has "$WANTED"' "$WAIT" || fail "$1: '$2' not on screen"
}
# settled WHAT: the view's paint is done, for a screenshot.
settled() { gui_wait_settled "$wid" "$WAIT" || fail "the window was not painted: $1"; }
start() {
  rm -f "$WORK/bookmarks-log.txt" "$SCREEN"
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start"
  cd "$OLDPWD"
  wid=$(gui_wait_window 'Kavrin' 90) || fail "no kavrin window"
  gui_wait_for 'grep -q "^\[test\] " "$WORK/bookmarks-log.txt" 2>/dev/null' "$WAIT" || fail "start-up did not end"
}
stop() {
  gui_key "$wid" shift+Escape
  gui_wait_exit "$WAIT" || fail "kavrin did not end on Shift+Escape"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
}

gui_start_display
start
expect_screen "start set" "bmset	1"
# A last line without a line end is not imported; it keeps the offered text free of a line end
# at its end, which reading the clipboard back would drop.
gui_clip_offer $':kavrin-bookmarks,1.0\r\n'"$TITLE"$'\r\nend'
gui_key "$wid" ctrl+v
expect_screen "pasted list" "bookmark	0	$TITLE"
settled "the pasted list"
gui_screenshot "$WORK/bookmarks-pasted.png" "$wid"
gui_key "$wid" ctrl+s
gui_wait_for '[ -s "$SETFILE" ]' "$WAIT" || fail "Ctrl+S wrote no set file"
gui_key "$wid" ctrl+2
expect_screen "set 2" "bmset	2"
screen_has "bookmark	0	" && fail "set 2 shows the bookmark of set 1"
gui_key "$wid" ctrl+1
expect_screen "back to set 1" "bookmark	0	$TITLE"
echo "bookmarks: pasted, saved, switched to set 2 and back"
stop

start
expect_screen "set 1 after a restart" "bookmark	0	$TITLE"
settled "the restarted view"
gui_screenshot "$WORK/bookmarks-restarted.png" "$wid"
echo "bookmarks: the bookmark is there after a restart"

screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
# Setup, "save to ..." with the current base: refused with a message before anything is copied;
# the set file keeps its bytes (a copy onto itself would have emptied it).
KEPT=$(od -c <"$SETFILE")
read -r tx ty _ _ <<<"$(screen_value text)"
read -r gl gt _ <<<"$(screen_value geometry)"
read -r bx by bw bh <<<"$(grep "^button	optionsbutton	" "$SCREEN" | cut -f3- | tr '\t' ' ')"
xdotool mousemove $((tx - gl + bx + bw / 2)) $((ty - gt + by + bh / 2)) click 1
setup=$(gui_wait_window '^Kavrin Options Setup$' "$WAIT") || fail "the setup button opened no setup dialog"
# From the first page button, "save to ..." is the 16th stop of the page.
# The keys go to the focused dialog as typed keys, Shift pressed for the capitals and the colon.
gui_key "$setup" $(for i in $(seq 1 16); do echo Tab; done) space
save=$(gui_wait_window '^select a base filename$' "$WAIT") || fail "\"save to ...\" opened no file dialog"
gui_key "$save" ctrl+a
BASE=$(winpath "$WORK/zz-data-bookmarks")
gui_type "$save" "$BASE"
# Return only once the dialog's name field holds the whole name: a busy machine may still be
# taking the typed keys.
gui_wait_for '[ "$(edit_text "select a base filename")" = "$BASE" ]' "$WAIT" ||
  fail "the file dialog's name field holds '$(edit_text "select a base filename")'"
gui_key "$save" Return
box=$(gui_wait_window '^error$' "$WAIT") || fail "the current base was not refused"
gui_screenshot "$WORK/bookmarks-save-to-refused.png"
gui_key "$box" Return
gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "^error$" 2>/dev/null)" ]' "$WAIT" || fail "the box stayed"
[ "$(od -c <"$SETFILE")" = "$KEPT" ] || fail "the set file changed: $(od -c <"$SETFILE" | head -2)"
# The file dialog and the box belonged to the setup dialog: the frame behind it stays disabled.
frame=$("$KAVRIN_WINE_RUN" "$PREFIX" "$WINDOWS_TOOL" 2>/dev/null | tr -d '\r' | grep '^0 class=KavrinMasterFrame ')
[[ "$frame" == *" disabled" ]] || fail "the frame takes input while the setup dialog is open: $frame"
# The dialog is open still: Escape, the command of its close box, ends it.
gui_key "$setup" Escape
gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "^Kavrin Options Setup$" 2>/dev/null)" ]' "$WAIT" ||
  fail "the setup dialog stayed"
echo "bookmarks: \"save to ...\" onto the current base was refused, the set file kept its bytes"

# After the dialogs the keys and clicks are the view's again: Alt and a click on a word makes a
# bookmark titled by that word.
row=$(awk -F'\t' '$1 ~ /^[0-9]+$/ && $2 ~ /^entry 3 *$/ { print $1; exit }' "$SCREEN")
[ -n "$row" ] || fail "no row shows 'entry 3'"
# "text" gives the screen position of the text's first row and the cell size.
read -r tx ty cw lh <<<"$(screen_value text)"
x=$((tx + 2 * cw + cw / 2)) y=$((ty + row * lh + lh / 2))
xdotool mousemove "$x" "$y"
gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$x y:$y "* ]]' "$WAIT" || fail "the pointer did not move"
xdotool keydown alt click 1 keyup alt
expect_screen "Alt+click bookmark" "bookmark	1	entry [ line 3 in a.txt ]"
# The message line shows "bookmark created." for half a second: the log keeps it (read at exit).
settled "the Alt+click bookmark"
gui_screenshot "$WORK/bookmarks-alt-click.png" "$wid"
# The next key is the program's again: Ctrl+2 asks at once whether to save the changed set
# (the first save of a run asks for the path); Yes writes the title into the set file, and
# Ctrl+1 shows set 1 with the new bookmark again.
gui_key "$wid" ctrl+2
box=$(gui_wait_window '^save bookmarks to this path\?$' "$WAIT") || fail "Ctrl+2 after the Alt+click asked nothing"
gui_key "$box" Return
expect_screen "set 2 after saving" "bmset	2"
gui_key "$wid" ctrl+1
expect_screen "set 1 with the new bookmark" "bookmark	1	entry [ line 3 in a.txt ]"
# A title is "clp*", its length in four bytes, then its text.
titles() { tr -c '[:print:]' ' ' <"$SETFILE" | grep -o 'clp\*    entry' | wc -l; }
gui_wait_for '[ "$(titles)" = 2 ]' "$WAIT" || fail "the set file holds $(titles) titles, not 2"
echo "bookmarks: Alt+click made the bookmark 'entry [ line 3 in a.txt ]'"

# A search opens the filtered result view, which first stores the place at the top of the text
# as a history step; with its single hit the view leaves the result view by itself and stands
# at the hit ("straight match."). Ctrl+Z goes back to the top, Ctrl+Y forward to the hit with its
# find mask again. F4 is pressed only after that: before the search ends it would race it.
gui_type "$wid" "entry 250"
expect_screen "search" "find: >entry 250<"
gui_wait_for 'grep -q "^place	[1-9][0-9]*	entry 250$" "$SCREEN"' "$WAIT" || fail "the search moved nowhere"
FIRST=$(grep '^place	' "$SCREEN")
gui_key "$wid" ctrl+z
gui_wait_for 'grep -q "^place	0	" "$SCREEN"' "$WAIT" || fail "Ctrl+Z did not go back to the top"
settled "the place before the search"
gui_screenshot "$WORK/bookmarks-back.png" "$wid"
gui_key "$wid" ctrl+y
gui_wait_for 'grep -qxF "$FIRST" "$SCREEN"' "$WAIT" || fail "Ctrl+Y did not return to '$FIRST'"
echo "bookmarks: Ctrl+Z went back to the top, Ctrl+Y restored '$FIRST'"
gui_key "$wid" F4
gui_wait_for 'grep -q "^mode	filtered$" "$SCREEN" && grep -qP "^\d+\tentry 250 *$" "$SCREEN"' "$WAIT" ||
  fail "F4 did not show the hit in the filtered view"
gui_key "$wid" F4
gui_wait_for 'grep -q "^mode	normal$" "$SCREEN" && grep -qxF "$FIRST" "$SCREEN"' "$WAIT" ||
  fail "F4 again did not leave the filtered view at '$FIRST'"
echo "bookmarks: F4 showed the hit in the filtered view and left it at the hit"

stop
# The messages of this run, which the message line shows only for a moment.
for said in "bookmark created." "straight match."; do
  grep -qF "$said" "$WORK/bookmarks-log.txt" || fail "the log does not say '$said': $(tail -n 12 "$WORK/bookmarks-log.txt")"
done
echo "kavrin bookmarks: ok"
