#!/bin/bash
# view/tests/kavrin_first_use_test.sh KAVRIN_EXE PREFIX WORKDIR - what a new user meets in the
# real window: an empty folder says that it holds no text and shows the intro text; in a single
# file Ctrl+End, Ctrl+Shift+End and Ctrl+Page Down show its last line and Ctrl+Home its first,
# in the normal and in the filtered result view; a filtered view of a few hits shows them in the
# middle of the view below its centring rows, and Ctrl+Home, Page Up and F4 twice keep them.
# The screen is read back through the program's test log (KAVRIN_TEST_LOG): every paint writes
# the view's rows next to it; screenshots of each step stay in WORKDIR.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/*.png "$WORK/empty" "$WORK/run"
mkdir -p "$WORK/empty" "$WORK/run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/first-use-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/first-use-log.txt")
SCREEN=$WORK/first-use-log.txt.screen
# The text of the first text row that holds text (below the title row).
first_row() { grep -v -e '	$' -e '^view	' -e '^message	' "$SCREEN" | sed -n 2p | cut -f2 | sed 's/ *$//'; }
# The last line of the file is on screen and the first is not.
shows_end() { grep -q '	line number 500 *$' "$SCREEN" && ! grep -q '	line number 1 *$' "$SCREEN"; }
# after KEYS WHAT: presses the keys, waits until WHAT holds and takes a screenshot (the screen
# file is written once a paint is complete). Where WHAT holds before the keys already, Ctrl+C follows them: it copies the
# view and changes nothing in it, so once its copy is on the clipboard and painted, the screen
# shows what the keys left.
after() {
  local keys=$1 name=${1//[ +]/-} shown=0
  WHAT=$2
  eval "$WHAT" && shown=1
  [ "$shown" = 0 ] || gui_clip_offer "nothing copied" || fail "cannot offer text on the clipboard"
  # shellcheck disable=SC2086 # the keys are separate words
  gui_key "$wid" $keys
  if [ "$shown" = 1 ]; then
    # The copy report shows for a moment only: the test log, renewed at every paint, keeps it.
    gui_logs_after "$WORK/first-use-log.txt" "clip: " gui_key "$wid" ctrl+c ||
      fail "no copy report after $keys in the $VIEWNAME"
    gui_wait_for '[ "$(gui_clip_read | tr -d "\r")" != "nothing copied" ]' 30 ||
      fail "Ctrl+C after $keys in the $VIEWNAME copied nothing"
  fi
  gui_wait_for "$WHAT" 30 || fail "$keys in the $VIEWNAME: first row '$(first_row)', $(grep -c '	line number' "$SCREEN") numbered rows"
  gui_screenshot "$WORK/$VIEWNAME-$name.png" "$wid"
}
start() {
  rm -f "$WORK/first-use-log.txt" "$SCREEN"
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$1" || fail "cannot start with $1"
  cd "$OLDPWD"
  wid=$(gui_wait_window 'Kavrin' 60) || fail "no kavrin window with $1"
  gui_wait_for 'grep -q "^\[test\] " "$WORK/first-use-log.txt" 2>/dev/null' 60 || fail "start-up did not end"
}
stop() {
  gui_key "$wid" shift+Escape
  gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
}

gui_start_display

# An empty folder: the intro text, and the message why nothing is shown.
start "$(winpath "$WORK/empty")"
grep -q '^\[test\] .* texts=1 .* first=// intro$' "$WORK/first-use-log.txt" ||
  fail "an empty folder did not leave the intro text: $(grep '^\[test\]' "$WORK/first-use-log.txt")"
grep -qF 'no text files found to load.' "$WORK/first-use-log.txt" ||
  fail "an empty folder gave no word that it holds no text"
grep -qF 'directory empty, or contains binary files:' "$WORK/first-use-log.txt" ||
  fail "the log does not name the empty folder"
gui_screenshot "$WORK/empty-folder.png" "$wid"
stop
echo "first use: an empty folder says so"

# One file of 500 numbered lines.
for i in $(seq 1 500); do echo "line number $i"; done >"$WORK/numbers.txt"
start "$(winpath "$WORK/numbers.txt")"
gui_wait_for '[ "$(first_row)" = "line number 1" ]' 30 || fail "the file's start is not shown: first row '$(first_row)'"
VIEWNAME=normal-view
after "ctrl+End" shows_end
after "ctrl+Home" '[ "$(first_row)" = "line number 1" ]'
after "ctrl+shift+End" shows_end
after "ctrl+Home ctrl+Next" shows_end
gui_type "$wid" "number"
gui_wait_for 'grep -qF "Filtered Result View." "$SCREEN"' 30 || fail "typing did not filter"
VIEWNAME=filtered-view
after "ctrl+End" shows_end
after "ctrl+Home" '[ "$(first_row)" = ":file:" ]'
after "ctrl+shift+End" shows_end
after "ctrl+Home ctrl+Next" shows_end

# A few hits: empty centring rows between the title and the text's header put the hits in the
# middle of the view.
row_of() { grep -m1 -F -- "$1" "$SCREEN" | cut -f1; }
last_row_of() { grep -F -- "$1" "$SCREEN" | tail -n1 | cut -f1; }
above() { echo $(($(row_of '	:file:') - $(row_of 'Filtered Result View.') - 1)); }
below() { echo $(($(row_of '	find: ') - $(last_row_of '	line number 49') - 1)); }
gui_key "$wid" shift+BackSpace
gui_type "$wid" "number 49"
gui_wait_for 'grep -qF "find: >number 49< - 11 hits." "$SCREEN"' 30 || fail "no filtered view of 11 hits"
gui_screenshot "$WORK/few-hits.png" "$wid"
CENTRING=$(above)
[ "$CENTRING" -gt 3 ] && [ $((CENTRING - $(below))) -le 5 ] && [ $(($(below) - CENTRING)) -le 5 ] ||
  fail "11 hits are not in the middle: $CENTRING rows above, $(below) below"
VIEWNAME=few-hits
for keys in ctrl+Home Prior "F4 F4"; do
  after "$keys" '[ "$(above)" = "$CENTRING" ] && grep -qF "	line number 499" "$SCREEN"'
done
echo "first use: 11 hits below $CENTRING centring rows, $(below) rows below them"
stop
echo "kavrin first use: ok"
