#!/bin/bash
# scripts/tests/kavrin_hotkey_test.sh KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL - hotkeys of the
# configuration in the real window. Keys typed into another program (Notepad) stay there while
# Kavrin has a hotkey for them; in the Kavrin window the hotkeys run their scripts ahead of the
# keys' own actions (letters, Ctrl+Shift combinations, the keypad, the middle and the extra
# mouse buttons); Escape stops a sleeping script without closing the program; a reload of the
# configuration through the Settings menu makes a renamed hotkey answer to its new key only; the
# timed statement of the configuration picks its value; the find line no longer shows a script
# running once it ended; a script opens and closes the filtered view and the normal rows come
# back; while the view edits, a script reads the editor's cursor and the edited text's name;
# with network text switched on in the configuration, a line sent shows without "-net". The
# screen is read back through the program's test log (KAVRIN_TEST_LOG).
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
[ $# -ge 4 ] || { echo "usage: $0 KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL" >&2; exit 2; }
WINDOWS_TOOL=$(realpath "$4")
SENDER=$(dirname "${BASH_SOURCE[0]}")/../../tests/peers/nettext_sender.py
gui_program_args "$1" "$2" "$3"
rm -rf "$WORK/gui" "$WORK"/*.png "$WORK/data" "$WORK/run" "$WORK"/hotkey-log.txt*
mkdir -p "$WORK/data" "$WORK/run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/hotkey-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/hotkey-log.txt")
SCREEN=$WORK/hotkey-log.txt.screen
# Seconds a step may take on a busy machine; a step that is met goes on at once.
WAIT=60
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' "$WAIT" ||
    fail "$2: '$1' not on screen: $(grep -E '^(message|editing)|find: ' "$SCREEN" 2>/dev/null | tail -n 4)"
}
find_mask() { grep -o 'find: >[^<]*<' "$SCREEN" 2>/dev/null | head -n1; }
# The text of the edit box of the window titled TITLE, as the window tool reads it.
edit_text() { gui_edit_text "$WINDOWS_TOOL" "$1"; }
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}
# click_into WID: a click on the caption of the window moves the keyboard focus there.
click_into() {
  FOCUS_WANTED=$1
  local gx gy gw
  read -r gx gy gw <<<"$(xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH)=/ { printf "%s ", $2 }')"
  point_at $((gx + gw / 2)) $((gy + 8))
  xdotool click 1
  gui_wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$FOCUS_WANTED" ]' "$WAIT" ||
    fail "window $1 did not get the focus"
}

# config_file TITLE_OF_SCRIPT_1 TEXT_OF_SCRIPT_2: the configuration with its hotkeys.
config_file() {
  printf 'config-version 170\r\ntabsize 4\r\non time 00:00 background first\r\n<KNControls>\r\n'
  printf 'control type=hotkey;parms=;views=;script=1;title=%s\r\n' "$1"
  printf 'control type=hotkey;parms=;views=;script=2;title=ctrl+shift+7\r\n'
  printf 'control type=hotkey;parms=;views=;script=3;title=shift+a\r\n'
  printf 'control type=hotkey;parms=;views=;script=4;title=ctrl+shift+s\r\n'
  printf 'control type=hotkey;parms=;views=;script=5;title=num0down\r\n'
  printf 'control type=hotkey;parms=;views=;script=6;title=mbuttondown\r\n'
  printf 'control type=hotkey;parms=;views=;script=7;title=xbutton1up\r\n'
  printf 'control type=hotkey;parms=;views=;script=8;title=num1down\r\n'
  printf 'control type=hotkey;parms=;views=;script=9;title=f7\r\n'
  printf 'control type=hotkey;parms=;views=;script=10;title=f8\r\n'
  printf '</KNControls>\r\n<KNScripts>\r\n'
  printf 'script id=1;cnt=1\r\n  set findmask = "hotmask"\r\n'
  printf 'script id=2;cnt=2\r\n  echo %s\r\n' "$2"
  printf 'script id=3;cnt=3\r\n  set findmask = "captured"\r\n'
  printf 'script id=4;cnt=4\r\n  echo sleeping now\r\n  sleep -quiet 8000\r\n  set findmask = "AfterSleep"\r\n'
  printf 'script id=5;cnt=5\r\n  echo keypad zero ran\r\n'
  printf 'script id=6;cnt=6\r\n  echo middle button ran\r\n'
  printf 'script id=7;cnt=7\r\n  echo extra button ran\r\n'
  printf 'script id=8;cnt=8\r\n  echo cursor [$linenum][$colnum][$colraw] $relfile\r\n'
  printf 'script id=9;cnt=9\r\n  set filter = "on"\r\n'
  printf 'script id=10;cnt=10\r\n  set filter = "off"\r\n'
  printf '</KNScripts>\r\n'
}

printf 'alpha one\nbeta hotmask two\ngamma\tthree\n' >"$WORK/data/a.txt"
# A text above it, so that the view's current text is not the one edited in step 5.
printf 'zero line\n' >"$WORK/data/0.txt"
config_file ctrl+shift+q "seven ran" >"$WORK/run/kavrin-config.txt"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start"
KAVRIN_PID=$GUI_APP_PID
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' "$WAIT") || fail "no kavrin window"
gui_wait_for 'grep -q "^\[test\] " "$WORK/hotkey-log.txt" 2>/dev/null' "$WAIT" || fail "start-up did not end"
gui_wait_for 'grep -q "	alpha one" "$SCREEN" 2>/dev/null' "$WAIT" || fail "the loaded text was never painted"
# The timed statement is read from the file, and the view's scan picked its value.
! grep -q 'invalid command' "$WORK/hotkey-log.txt" || fail "the reader refused the timed statement"
screen_expect $'ontime\tfirst' "the timed statement"

# 1. Keys typed into another program stay there: Shift+A is a Kavrin hotkey, yet Notepad gets it.
gui_start_app "$PREFIX" notepad
# Notepad runs on until the end of the test; the waits for the program's end mean Kavrin.
GUI_APP_PID=$KAVRIN_PID
other=$(gui_wait_window 'Notepad' "$WAIT") || fail "no other program"
xdotool windowmove "$other" 0 650 windowsize "$other" 400 300
gui_type "$other" 'xAyAz'
gui_wait_for '[ "$(edit_text "Untitled - Notepad")" = xAyAz ]' "$WAIT" ||
  fail "Notepad holds '$(edit_text "Untitled - Notepad")', not xAyAz"
gui_screenshot "$WORK/hotkey-other-program.png"
[[ "$(find_mask)" != *captured* ]] || fail "a key typed into Notepad ran a Kavrin hotkey"

# 2. In the Kavrin window the hotkeys run, and the hotkey's key types nothing into the mask.
click_into "$wid"
gui_key "$wid" shift+a
screen_expect "find: >captured<" "Shift+A"
gui_key "$wid" ctrl+shift+q
screen_expect "find: >hotmask<" "Ctrl+Shift+Q"
gui_key "$wid" ctrl+shift+7
# The script's message comes with the status lines painted at its end, which no longer show a
# script running (one read of the screen file for both).
shown_after_script() {
  local screen
  screen=$(cat "$SCREEN" 2>/dev/null) || return 1
  [[ $screen == *"$1"* && $screen != *"waiting for user command"* ]]
}
WANTED=$'message\tseven ran'
gui_wait_for 'shown_after_script "$WANTED"' "$WAIT" ||
  fail "Ctrl+Shift+7: $(grep -E '^message|find: ' "$SCREEN" 2>/dev/null | tail -n 2)"
# A script opens the filtered view of the mask's hits and closes it again: the rows of the
# normal view are painted back.
gui_key "$wid" F7
gui_wait_for '! grep -q "	alpha one" "$SCREEN"' "$WAIT" || fail "set filter = \"on\" showed no filtered view"
screen_expect $'\tbeta hotmask two' "the filtered view of hotmask"
gui_key "$wid" F8
screen_expect $'\talpha one' "set filter = \"off\""
gui_screenshot "$WORK/hotkey-mask.png" "$wid"
# The keypad with Num Lock on, the middle button, the first extra button (X button 8).
xdotool key Num_Lock
gui_key "$wid" KP_0
screen_expect $'message\tkeypad zero ran' "keypad 0"
# The buttons over the text area of the view.
read -r gx gy gw gh <<<"$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ { printf "%s ", $2 }')"
point_at $((gx + gw / 2)) $((gy + gh / 3))
xdotool click 2
screen_expect $'message\tmiddle button ran' "the middle button"
xdotool click 8
screen_expect $'message\textra button ran' "the first extra button"

# 3. Escape stops a sleeping script: the statement behind the sleep never runs, and the
# program goes on (the next hotkey still works).
gui_key "$wid" ctrl+shift+s
screen_expect $'message\tsleeping now' "the sleeping script"
started=$(gui_now_ms)
gui_key "$wid" Escape
screen_expect $'message\terror at: sleep -quiet 8000 - see message log' "Escape during the sleep"
elapsed=$(($(gui_now_ms) - started))
[ "$elapsed" -lt 7000 ] || fail "the sleep ended only after $elapsed ms"
gui_key "$wid" shift+a
screen_expect "find: >captured<" "a hotkey after the stopped sleep"
kill -0 "$KAVRIN_PID" 2>/dev/null && xdotool getwindowname "$wid" >/dev/null 2>&1 || fail "Escape closed the program"
[[ "$(find_mask)" != *AfterSleep* ]] || fail "the script went on after Escape"

# 4. The configuration on disk renames the hotkey to Ctrl+Shift+Z; Settings / Reload Config File.
config_file ctrl+shift+z "seven after reload" >"$WORK/run/kavrin-config.txt"
gui_key "$wid" alt+s
gui_wait_for '[ -n "$(gui_popups)" ]' "$WAIT" || fail "Alt+S opened no popup"
gui_wait_popup_settled "$WAIT" || fail "the Settings popup was not painted"
# Alt+S opens Search, the first popup with that letter; four to the right is Settings, where
# Options is selected, then Edit Config File, then Reload Config File. The popup has the
# keyboard.
xdotool key --delay 100 Right Right Right Right Down Down
gui_wait_popup_settled "$WAIT" || fail "the Settings popup was not painted"
gui_screenshot "$WORK/hotkey-menu.png"
xdotool key Return
gui_wait_for '[ -z "$(gui_popups)" ]' "$WAIT" || fail "the Settings popup stays open"
# The old key does nothing any more: the keys after it are handled in order, so once the
# second one has shown its message (its text is that of the reloaded file) the first one would
# have set the mask.
gui_key "$wid" ctrl+shift+q ctrl+shift+7
screen_expect $'message\tseven after reload' "Ctrl+Shift+7 after the reload"
[ "$(find_mask)" = "find: >captured<" ] || fail "the old hotkey still ran after the reload: $(find_mask)"
gui_key "$wid" ctrl+shift+z
screen_expect "find: >hotmask<" "the renamed hotkey"
gui_screenshot "$WORK/hotkey-reloaded.png" "$wid"

# 5. While the view edits, a script's $linenum, $colnum and $colraw are the editor's cursor: its
# line in the text, its column on the screen (the TAB before it, of the configured size 4,
# reaches column 8) and in the text. The script's message shows in the status line then.
read -r left top cw lh <<<"$(sed -n 's/^text\t//p' "$SCREEN" | head -n1)"
[ "${lh:-0}" -gt 0 ] || fail "no text geometry in the screen file"
# The screen after the reload may not be painted yet: the row is waited for.
row=""
gui_wait_for 'row=$(grep -P "^\\d+\\tgamma" "$SCREEN" | head -n1 | cut -f1) && [ -n "$row" ]' "$WAIT" ||
  fail "the third line is not on screen"
point_at $((left + cw * 2)) $((top + lh * row + lh / 2))
xdotool click --repeat 2 --delay 80 1
screen_expect $'editing\t3\t' "a double click on the third line"
gui_key "$wid" Home Right Right Right Right Right Right
screen_expect $'editing\t3\t7\t0' "the cursor behind the TAB"
gui_key "$wid" KP_1
screen_expect 'cursor [3][9][6] a.txt' "the editor's cursor and text in the script"
gui_screenshot "$WORK/hotkey-editing.png" "$wid"
gui_key "$wid" Up Home Right Right Right
screen_expect $'editing\t2\t4\t0' "the cursor one line up"
# The pointer over the text above makes that the view's current text; the script still names
# the edited one.
zero=$(grep -P "^\\d+\\tzero line" "$SCREEN" | head -n1 | cut -f1)
[ -n "$zero" ] || fail "the text above is not on screen"
point_at $((left + cw * 2)) $((top + lh * zero + lh / 2))
gui_key "$wid" KP_1
screen_expect 'cursor [2][4][3] a.txt' "the editor's cursor one line up"
gui_key "$wid" ctrl+e
gui_wait_for '! grep -q "^editing" "$SCREEN"' "$WAIT" || fail "Ctrl+E did not end editing"

# 6. Setup / "load from ..." reads another configuration file: its timed statement is scanned at
# once.
printf 'config-version 170\r\non time 00:00 background second\r\n' >"$WORK/run/other-config.txt"
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
read -r tx ty _ _ <<<"$(screen_value text)"
read -r gl gt _ <<<"$(screen_value geometry)"
read -r bx by bw bh <<<"$(grep "^button	optionsbutton	" "$SCREEN" | cut -f3- | tr '\t' ' ')"
point_at $((tx - gl + bx + bw / 2)) $((ty - gt + by + bh / 2))
xdotool click 1
setup=$(gui_wait_window '^Kavrin Options Setup$' "$WAIT") || fail "the setup button opened no setup dialog"
# From the first page button, the configuration file's "load from ..." is the 12th stop.
# Real key events to the focused window: a Ctrl sent to a window by its id may not reach wine.
# shellcheck disable=SC2046 # twelve separate Tab keys
gui_key "$setup" $(printf 'Tab %.0s' $(seq 1 12)) space
chooser=$(gui_wait_window '^select a kavrin-config.txt file$' "$WAIT") || fail "\"load from ...\" opened no file dialog"
OTHER=$(winpath "$WORK/run/other-config.txt")
gui_key "$chooser" ctrl+a
gui_type "$chooser" "$OTHER"
gui_wait_for '[ "$(edit_text "select a kavrin-config.txt file")" = "$OTHER" ]' "$WAIT" ||
  fail "the file dialog's name field holds '$(edit_text "select a kavrin-config.txt file")'"
gui_key "$chooser" Return
gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "^Kavrin Options Setup$" 2>/dev/null)" ]' "$WAIT" ||
  fail "the setup dialog stayed after the file was chosen"
screen_expect $'ontime\tsecond' "the timed statement of the file read through Setup"

gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# 7. With network text switched on in the configuration (no "-net"), the view polls for it from
# the start: a line sent to the port shows by itself.
port=$(/usr/bin/python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'config-version 170\r\nnetTextReceive yes\r\nnetTextReceivePort %s\r\n' "$port" >"$WORK/run/kavrin-config.txt"
rm -f "$WORK/hotkey-log.txt" "$SCREEN"
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start again"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' "$WAIT") || fail "no kavrin window the second time"
gui_wait_for 'grep -q "	alpha one" "$SCREEN" 2>/dev/null' "$WAIT" || fail "the loaded text was never painted again"
/usr/bin/python3 "$SENDER" "$port" --copy --timeout 10 --text "net line arrived" >"$WORK/send.out" ||
  fail "no reply from the receiver: $(cat "$WORK/send.out")"
screen_expect $'\tnet line arrived' "the network text line without -net"
gui_screenshot "$WORK/hotkey-nettext.png" "$wid"
gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end the second time"

echo "kavrin hotkey: ok"
