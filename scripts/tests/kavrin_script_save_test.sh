#!/bin/bash
# scripts/tests/kavrin_script_save_test.sh KAVRIN_EXE PREFIX WORKDIR - the controls and scripts
# of kavrin-config.txt saved after a load that stopped at a line beginning with a blank, in the
# real window. 1: Ctrl+Shift+S keeps the sections, read before that line, above it, so that the
# next start still reads them (the hotkey works). 2: with the line above the sections, a button
# added in the script dialog is not saved, and the dialog's close and Ctrl+Shift+S say so on
# screen while the file keeps its sections as they stand. 3: without sections in the file, the
# added button is written above that line and shows again at the next start. The screen and the
# log are read back through the program's test log (KAVRIN_TEST_LOG).
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/*.png "$WORK/data" "$WORK/run" "$WORK"/save-log.txt*
mkdir -p "$WORK/data" "$WORK/run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/save-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/save-log.txt")
LOG=$WORK/save-log.txt
SCREEN=$WORK/save-log.txt.screen
CONFIG=$WORK/run/kavrin-config.txt
WAIT=60

# Two texts: the buttons of the user controls stand beside the file-list icon of several texts.
printf 'alpha one\nbeta hotmask two\n' >"$WORK/data/a.txt"
printf 'gamma three\n' >"$WORK/data/b.txt"
HEAD=$'config-version 170\r\nsaveConfigOnExit no\r\n'
STOP=$'  indented yes\r\n'
SECTIONS=$'<KNControls>\r\ncontrol type=hotkey;views=;script=1;title=ctrl+shift+q;parms=\r\n</KNControls>\r\n\r\n<KNScripts>\r\nscript id=1;cnt=1\r\n   set findmask = "hotmask"\r\n\r\n</KNScripts>\r\n'

screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
button() { awk -F'\t' -v n="$1" '$1 == "button" && $2 == n { print $3, $4, $5, $6; exit }' "$SCREEN"; }
# click_button NAME: a left click on the middle of the button, where the screen file says.
click_button() {
  local tx ty left top bx by bw bh
  read -r tx ty _ _ <<<"$(screen_value text)"
  read -r left top _ _ _ <<<"$(screen_value geometry)"
  read -r bx by bw bh <<<"$(button "$1")"
  [ -n "${bh:-}" ] || fail "no $1 on the screen: $(grep '^button' "$SCREEN" | cut -f2 | tr '\n' ' ')"
  xdotool mousemove $((tx - left + bx + bw / 2)) $((ty - top + by + bh / 2)) click 1
}
# A button of a user control titled TITLE stands on the screen.
shows_button() { awk -F'\t' -v t="$1" '$1 == "label" && $2 ~ /^controlbuttons-/ && $3 == t { f = 1 } END { exit !f }' "$SCREEN"; }
stopped_lines() { grep -c 'blank at line start in config line' "$LOG" 2>/dev/null || true; }
unsaved() { grep -c 'not saved: the load of the config file stopped at line' "$LOG" 2>/dev/null || true; }

# start: the program in the run folder on the data folder, once its text is painted.
start() {
  rm -f "$LOG" "$SCREEN"
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start ($1)"
  cd "$OLDPWD"
  wid=$(gui_wait_window 'Kavrin|data' "$WAIT") || fail "no kavrin window ($1)"
  gui_wait_for 'grep -q "^\[test\] " "$LOG" 2>/dev/null' "$WAIT" || fail "start-up did not end ($1)"
  gui_wait_for 'grep -q "	alpha one" "$SCREEN" 2>/dev/null' "$WAIT" || fail "the text was never painted ($1)"
  [ "$(stopped_lines)" = 1 ] || fail "the indented line did not stop the reader once ($1): $(grep -A1 'blank at' "$LOG")"
}
finish() {
  gui_key "$wid" shift+Escape
  gui_wait_exit "$WAIT" || fail "kavrin did not end ($1)"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS ($1)"
}
# save_keys: Ctrl+Shift+S, and the wait until the file was written.
save_keys() {
  local before
  before=$(stat -c %y "$CONFIG")
  gui_key "$wid" ctrl+shift+s
  gui_wait_for '[ "$(stat -c %y "$CONFIG")" != "$before" ]' "$WAIT" || fail "Ctrl+Shift+S wrote nothing ($1)"
}
# add_button TITLE: the add-action button opens the script dialog on a new action button; the
# title typed, Return (its Close) stores it and ends the dialog.
add_button() {
  click_button addactionbutton
  dlg=$(gui_wait_window '^Edit Script Call$' "$WAIT") || fail "no script dialog for $1"
  gui_wait_settled "$dlg" "$WAIT" || fail "the script dialog was not painted"
  gui_type "$dlg" "$1"
  gui_key "$dlg" Return
  gui_wait_for '! xdotool search --onlyvisible --name "^Edit Script Call$" >/dev/null 2>&1' "$WAIT" ||
    fail "Return did not close the script dialog"
  TITLE=$1
  gui_wait_for 'shows_button "$TITLE"' "$WAIT" || fail "no button $1 on the screen"
}
sections_of() { tr -d '\r' <"$1" | sed -n '/^<KNControls>/,/^<\/KNScripts>/p'; }

gui_start_display

# 1. The indented line after the sections: Ctrl+Shift+S keeps it below them, and the next start
# reads the sections before it stops there again: the hotkey sets its find mask.
printf '%s%s%s' "$HEAD" "$SECTIONS" "$STOP" >"$CONFIG"
start "sections first"
save_keys "sections first"
last=$(tr -d '\r' <"$CONFIG" | tail -n 2)
[ "$last" = $'</KNScripts>\n  indented yes' ] || fail "the saved file does not end with the sections and the indented line: $(tr -d '\r' <"$CONFIG")"
finish "sections first"
start "after the save"
gui_key "$wid" ctrl+shift+q
gui_wait_for 'grep -qF "find: >hotmask<" "$SCREEN"' "$WAIT" ||
  fail "the hotkey of the saved sections did not run: $(grep -F 'find: ' "$SCREEN" | head -n 1)"
finish "after the save"

# 2. The indented line above the sections: they are not read, and a button added now cannot be
# written without dropping them. The file keeps them; the close and Ctrl+Shift+S say why.
printf '%s%s%s' "$HEAD" "$STOP" "$SECTIONS" >"$CONFIG"
cp "$CONFIG" "$WORK/before.txt"
start "sections after the stop"
add_button LostBtn
gui_wait_for '[ "$(unsaved)" = 1 ]' "$WAIT" || fail "closing the dialog did not report the unsaved button: $(tail -n 5 "$LOG")"
grep -qF 'changed controls and scripts not saved: the load of the config file stopped at line 3, before <KNControls> and <KNScripts> (status 13)' "$LOG" ||
  fail "the report names no reason: $(grep -F 'not saved' "$LOG")"
gui_wait_for 'grep -q "^message	#changed controls and scripts not saved" "$SCREEN"' "$WAIT" ||
  fail "the message line does not say so: $(grep '^message' "$SCREEN")"
gui_screenshot "$WORK/save-refused.png"
grep -q LostBtn "$CONFIG" && fail "the button went into the file"
[ "$(sections_of "$CONFIG")" = "$(sections_of "$WORK/before.txt")" ] || fail "the sections changed: $(tr -d '\r' <"$CONFIG")"
tr -d '\r' <"$CONFIG" | grep -qxF '  indented yes' || fail "the indented line is gone"
save_keys "Ctrl+Shift+S after the button"
gui_wait_for '[ "$(unsaved)" = 2 ]' "$WAIT" || fail "Ctrl+Shift+S did not report the unsaved button"
grep -q LostBtn "$CONFIG" && fail "Ctrl+Shift+S wrote the button"
[ "$(sections_of "$CONFIG")" = "$(sections_of "$WORK/before.txt")" ] || fail "Ctrl+Shift+S changed the sections"
finish "sections after the stop"

# 3. No sections in the file: the button added is written above the indented line, and the
# next start shows it.
printf '%s%s' "$HEAD" "$STOP" >"$CONFIG"
start "no sections"
before=$(stat -c %y "$CONFIG")
add_button KeptBtn
gui_wait_for '[ "$(stat -c %y "$CONFIG")" != "$before" ]' "$WAIT" || fail "closing the dialog wrote nothing"
[ "$(unsaved)" = 0 ] || fail "the button was reported unsaved: $(grep -F 'not saved' "$LOG")"
kept=$(tr -d '\r' <"$CONFIG" | grep -n 'title=KeptBtn' | cut -d: -f1)
indented=$(tr -d '\r' <"$CONFIG" | grep -nxF '  indented yes' | cut -d: -f1)
[ -n "$kept" ] && [ -n "$indented" ] && [ "$kept" -lt "$indented" ] ||
  fail "the button does not stand above the indented line: $(tr -d '\r' <"$CONFIG")"
finish "no sections"
start "with the kept button"
gui_wait_for 'shows_button KeptBtn' "$WAIT" || fail "the button written is not shown after the start"
gui_screenshot "$WORK/save-kept.png"
finish "with the kept button"

echo "kavrin script save: ok"
