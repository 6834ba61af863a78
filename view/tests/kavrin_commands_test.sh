#!/bin/bash
# view/tests/kavrin_commands_test.sh KAVRIN_EXE PREFIX WORKDIR - menu commands, switches and
# jumps in the real window: Alt+F opens the menu bar's File popup, Help / About opens the About
# box and Return closes it, Ctrl+T and Pause show their switch messages, Ctrl+G over a compiler
# line "src\a.c:42: error" shows a.c at line 42 in the other view, Ctrl+X over "gui" of
# "gui-trial/edit/sample.txt:5" shows that line of that text, at the focus row or at the top for
# a line above it, Ctrl+G over full paths (a.c of another machine's path, a path no text ends
# with, with its message, and the folder's own path), Ctrl+G over a row's blank part
# opens the goto box, and File / Exit ends it.
# The screen is read back through the program's test log (the ".screen" file of every paint).
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/commands-*.png
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/commands-fail.png" || true
  if gui_wait_exit 0 2>/dev/null; then echo "  kavrin exited with code $GUI_APP_STATUS" >&2; fi
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/commands-log.txt")
SCREEN=$WORK/commands-log.txt.screen
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60
# screen_expect TEXT WHAT: the last painted screen shows TEXT.
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' "$WAIT" ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | cut -c1-100 | tail -n 8)"
}
# screen_field NAME: the value of a line "NAME<TAB>..." of the screen file.
screen_field() { sed -n "s/^$1	//p" "$SCREEN" 2>/dev/null | head -n 1; }
# wait_popup WHAT: waits until a popup menu shows and its paint is done; sets POPUP to it.
wait_popup() {
  gui_wait_for 'POPUP=$(gui_popups | tail -n1); [ -n "$POPUP" ]' "$WAIT" || fail "no popup menu: $1"
  gui_wait_settled "$POPUP" "$WAIT" || fail "the popup menu was not painted: $1"
}
# point_at X Y: moves the pointer there and waits until the display has it there; the program
# sees the move before any key or click sent after it.
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}

# A compiler output that names a.c at line 42, and a.c with 60 numbered lines.
data=$WORK/commands-data
rm -rf "$data"
mkdir -p "$data/src"
# A build elsewhere names a.c by its full path there; this folder's a.c is named by its own
# full path with "/" too.
printf 'compiling\nsrc\\a.c:42: error\nsee gui-trial/edit/sample.txt:5 here\ndone\nback to build.log:2\n/home/me/proj/src/a.c:25: error\n%s/src/a.c:7: note\n' \
  "$data" >"$data/build.log"
for i in $(seq 1 60); do echo "a.c line $i"; done >"$data/src/a.c"
mkdir -p "$data/gui-trial/edit"
for i in $(seq 1 60); do echo "sample line $i"; done >"$data/gui-trial/edit/sample.txt"

# The program runs in a folder of its own: the configuration it saves at exit stays there.
mkdir -p "$WORK/run"
cd "$WORK/run"
gui_start_display
gui_start_app "$PREFIX" "$EXE" "$(winpath "$data")"
wid=$(gui_wait_window 'Kavrin|commands-data' 90) || fail "no kavrin window"
screen_expect "src\\a.c:42: error" "the loaded compiler output"

# Alt+F opens the File popup of the menu bar; Escape twice closes it.
gui_key "$wid" alt+f
wait_popup "Alt+F"
gui_screenshot "$WORK/commands-menu.png"
gui_key "$wid" Escape Escape
gui_wait_for '[ -z "$(gui_popups)" ]' "$WAIT" || fail "Escape twice left the File popup open"

# Help / About through the menu bar; Return closes the box.
gui_key "$wid" alt+h
wait_popup "Alt+H"
gui_key "$wid" a
about=$(gui_wait_window '^About$' "$WAIT") || fail "the About box did not open"
gui_wait_settled "$about" "$WAIT" || fail "the About box was not painted"
gui_screenshot "$WORK/commands-about.png"
gui_key "$about" Return
gui_wait_for '! xdotool search --name "^About$" >/dev/null 2>&1' "$WAIT" || fail "Return did not close the About box"

# Two switches with their messages. A message stays on the status line for half a second,
# which a busy machine may paint over before a check of the screen comes: each is read from the
# log, which the program renews at every paint.
# key_logs KEY TEXT: presses KEY; one more line of the log holds TEXT.
key_logs() {
  gui_logs_after "$WORK/commands-log.txt" "$2" gui_key "$wid" "$1" ||
    fail "$1: no new '$2' in the log; $(grep ^message "$SCREEN")"
}
key_logs ctrl+t "TABs are shown in blue, spaces in yellow."
key_logs ctrl+t "TABs highlighting off."
key_logs Pause "1 seconds auto reset of findmask"

# Ctrl+G with the mouse over the name: a second view shows a.c at line 42. The rows of the
# first view are read before the second view paints into the screen file.
sample_row=$(grep -m1 -P '^\d+\tsee gui-trial/edit/sample\.txt:5 here' "$SCREEN" | cut -f1)
compiling_row=$(grep -m1 -P '^\d+\tcompiling *$' "$SCREEN" | cut -f1)
row=$(grep -m1 -P '^\d+\tsrc\\a\.c:42: error' "$SCREEN" | cut -f1)
[ -n "$row" ] || fail "the compiler line is not on a text row"
read -r left top cw lh <<<"$(screen_field text)"
[ "${lh:-0}" -gt 0 ] || fail "no text geometry in the screen file"
point_at $((left + cw * 2 + cw / 2)) $((top + lh * row + lh / 2))
gui_key "$wid" ctrl+g
# a.c's line 42 is the record's line 43: the text's first line plus 43.
# The second view's own screen file: the first view may paint after it.
gui_wait_for 'grep -q "a.c line 42" "${SCREEN}2"' "$WAIT" ||
  fail "Ctrl+G did not show a.c line 42 in a second view: $(grep -v '	$' "$SCREEN" | cut -c1-80 | tail -n 6)"
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after Ctrl+G"
gui_screenshot "$WORK/commands-jump.png"
# The marked line stands at the view's focus row.
SCREEN2=$WORK/commands-log.txt.screen2
value2() { sed -n "s/^$1	//p" "$SCREEN2" | head -n 1; }
[ "$(value2 top)" = $(($(value2 marked) - $(value2 focus))) ] ||
  fail "a.c line 42 (line $(value2 marked)) is not at the focus row $(value2 focus): top $(value2 top)"

# Ctrl+X with the pointer on "gui" of "gui-trial/edit/sample.txt:5": the whole name is the
# one looked for, and the other view shows line 5 of sample.txt.
[ -n "$sample_row" ] || fail "the sample line was not on a text row"
point_at $((left + cw * 5 + cw / 2)) $((top + lh * sample_row + lh / 2))
gui_key "$wid" ctrl+x
gui_wait_for 'grep -q "sample line 5 *$" "${SCREEN}2"' "$WAIT" ||
  fail "Ctrl+X did not show sample.txt line 5: $(grep -E '^message|^view' "$SCREEN") $(grep -v '	$' "$SCREEN" | cut -c1-80 | tail -n 4)"
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after Ctrl+X"
gui_screenshot "$WORK/commands-jump-name.png"

# Ctrl+G over "build.log:2" shows line 2 of the first text in the second view: a line above the
# focus row keeps the top at the start.
back_row=$(grep -m1 -P '^\d+\tback to build\.log:2' "$WORK/commands-log.txt.screen1" | cut -f1)
[ -n "$back_row" ] || fail "the line naming build.log is not on a text row of view 1"
point_at $((left + cw * 10 + cw / 2)) $((top + lh * back_row + lh / 2))
gui_key "$wid" ctrl+g
gui_wait_for '[ "$(value2 top)" = 0 ] && grep -qP "^\d+\tsrc\\\\a\.c:42: error" "$SCREEN2"' "$WAIT" ||
  fail "Ctrl+G on build.log:2: top $(value2 top), marked $(value2 marked), focus $(value2 focus)"
[ "$(value2 marked)" -lt "$(value2 focus)" ] || fail "the marked line $(value2 marked) is not above the focus row $(value2 focus)"
grep -qP "^$(value2 marked)\tsrc\\\\a\.c:42: error" "$SCREEN2" ||
  fail "line 2 of build.log is not marked: $(value2 marked), $(grep -P '^\d+\t' "$SCREEN2" | head -n 5)"

# Full paths, each with the pointer on a part of it: on "a" of "/home/me/proj/src/a.c:25" the
# name is a.c, and the other view shows its line 25; on "home" the name is that full path,
# which no loaded text ends with: the other view stays where it is and the message line says
# so; on this folder's own full path, a.c at line 7.
home_row=$(grep -m1 -P '^\d+\t/home/me/proj/src/a\.c:25: error' "$WORK/commands-log.txt.screen1" | cut -f1)
own_row=$(grep -m1 -P '^\d+\t/.*/src/a\.c:7: note' "$WORK/commands-log.txt.screen1" | cut -f1)
[ -n "$home_row" ] && [ -n "$own_row" ] || fail "the full-path lines are not on text rows of view 1"
point_at $((left + cw * 18 + cw / 2)) $((top + lh * home_row + lh / 2))
gui_key "$wid" ctrl+g
gui_wait_for 'grep -qP "^$(($(value2 marked) - $(value2 top)))\ta\.c line 25 *$" "$SCREEN2"' "$WAIT" ||
  fail "Ctrl+G on a.c of a full path: marked $(value2 marked), $(grep -v '	$' "$SCREEN2" | cut -c1-60 | tail -n 4)"
marked_before=$(value2 marked) top_before=$(value2 top)
point_at $((left + cw * 2 + cw / 2)) $((top + lh * home_row + lh / 2))
gui_logs_after "$WORK/commands-log.txt" 'no matching file: "home\me\proj\src\a.c"' gui_key "$wid" ctrl+g ||
  fail "Ctrl+G on a path no text ends with: no message; $(grep -F 'home\me' "$WORK/commands-log.txt" | tail -n 3)"
gui_screenshot "$WORK/commands-jump-none.png"
[ "$(value2 marked)" = "$marked_before" ] && [ "$(value2 top)" = "$top_before" ] ||
  fail "the other view moved for a name no text has: marked $(value2 marked), top $(value2 top)"
point_at $((left + cw * 3 + cw / 2)) $((top + lh * own_row + lh / 2))
gui_key "$wid" ctrl+g
gui_wait_for 'grep -qP "^$(($(value2 marked) - $(value2 top)))\ta\.c line 7 *$" "$SCREEN2"' "$WAIT" ||
  fail "Ctrl+G on the folder's own full path: marked $(value2 marked), $(grep -v '	$' "$SCREEN2" | cut -c1-60 | tail -n 4)"

# Ctrl+G with the pointer on the blank part of a text row (no file name there) opens the
# "Goto line number:" box; 2 and Return mark line 2 of that text.
[ -n "$compiling_row" ] || fail "the compiling line was not on a text row"
point_at $((left + cw * 40)) $((top + lh * compiling_row + lh / 2))
gui_key "$wid" ctrl+g
gotobox=$(gui_wait_window '^Goto line number:$' "$WAIT") || fail "Ctrl+G opened no goto box: $(grep '^message' "$SCREEN")"
gui_wait_settled "$gotobox" "$WAIT" || fail "the goto box was not painted"
gui_screenshot "$WORK/commands-goto.png"
gui_type "$gotobox" "2"
gui_key "$gotobox" Return
gui_wait_for '! xdotool search --name "^Goto line number:$" >/dev/null 2>&1' "$WAIT" || fail "the goto box stays open"
gui_wait_for 'grep -q "^marked	[0-9]" "${SCREEN}1"' "$WAIT" ||
  fail "no line marked after the goto: $(grep -E '^(marked|view)' "${SCREEN}1")"

# File / Exit, the popup's last entry, ends the program with both views.
gui_key "$wid" alt+f
wait_popup "Alt+F before Exit"
gui_key "$wid" Up Return
gui_wait_exit "$WAIT" || fail "File / Exit did not end kavrin"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "commands: menu, About, switches and the jump passed"
