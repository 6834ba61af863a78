#!/bin/bash
# view/tests/kavrin_start_test.sh EXE PREFIX WORK WINLIST SRC - kavrin.exe with a folder and
# "-id test" opens the frame and a view of class "Kavrin_test"; "-area" places the frame;
# closing the frame (or an isolated view's window) ends the program with code 0 and leaves the
# configuration file as it was; "-code 1253" turns UTF-8 text into that code page. The times the
# start and the end took are printed; the waits give a busy machine a minute or more.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/folder"
printf 'alpha line\r\nsecond line\r\n' >"$WORK/run/folder/a.txt"
printf 'beta line\r\n' >"$WORK/run/folder/b.txt"
# A configuration file of the user's, which an unchanged run must leave byte for byte.
printf 'config-version 170\r\n// my settings\r\nesccloseapp yes\r\nsaveConfigOnExit yes\r\n\r\ntabsize 4\r\n' \
  >"$WORK/run/kavrin-config.txt"
config_sum=$(md5sum <"$WORK/run/kavrin-config.txt")
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once. Starting wine in a prefix may take longer.
WAIT=60
START=90
# The first start in a fresh prefix makes it (wineboot): minutes on a machine busy with builds.
PREFIX_START=420

gui_start_display
# Makes the prefix ready before the clock runs. The first program the harness starts in a prefix
# ends the wine server left there first, which takes seconds of its own: that start is the
# window list's, so the clock below measures the program's start only.
gui_start_app "$PREFIX" "$WINLIST" || fail "cannot start the window list"
gui_wait_exit "$PREFIX_START" || fail "the window list did not end"

# 1. A folder with an instance name.
started=$(gui_now_ms)
start -id test folder
frame=$(gui_wait_window '^Kavrin$' "$START") || fail "no frame window"
gui_wait_for 'windows | grep -q "^1 class=Kavrin_test "' "$WAIT" || fail "no view of class Kavrin_test"
echo "start: frame and view after $(($(gui_now_ms) - started)) ms"
list=$(windows)
grep -q '^0 class=KavrinMasterFrame text=Kavrin ' <<<"$list" || fail "frame: $list"
gui_wait_for log_ready "$WAIT" || fail "no start-up log"
grep -q '^\[test\] viewclass=Kavrin_test ' "$WORK/log.txt" || fail "view class in the log"
grep -q '^loaded 2 files' "$WORK/log.txt" || fail "no load summary"
# The window text is rebuilt with the instance name once the view retitles: a typed search
# sets the title from the mask.
view_window=$(gui_wait_window '^kavrin$' "$WAIT") || fail "no view window text 'kavrin' at the start"
gui_type "$view_window" line
gui_wait_for 'windows | grep -q "^1 class=Kavrin_test text=test_1.*line rect="' "$WAIT" ||
  fail "view window text: $(windows | grep '^1 ')"
gui_wait_settled "$frame" "$WAIT" || fail "the frame was not painted"
gui_screenshot "$WORK/kavrin-folder.png"
# The lock cursor comes from the program's own resources.
! grep -q "failed to load cwlock" "$WORK/log.txt" || fail "the lock cursor is missing"

# Closing the frame ends the program.
gui_key "$frame" alt+F4
closed=$(gui_now_ms)
gui_wait_exit "$WAIT" || fail "still running $WAIT s after closing the frame"
echo "start: ended $(($(gui_now_ms) - closed)) ms after closing"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
[ "$(md5sum <"$WORK/run/kavrin-config.txt")" = "$config_sum" ] || fail "the configuration file changed"

# 2. The frame area from "-area".
start -area 100:50:900:600
frame=$(gui_wait_window '^Kavrin$' "$START") || fail "no frame window with -area"
geometry=$(xdotool getwindowgeometry "$frame")
grep -q 'Position: 100,50 ' <<<"$geometry" || fail "frame position: $geometry"
grep -q 'Geometry: 900x600' <<<"$geometry" || fail "frame size: $geometry"
gui_wait_settled "$frame" "$WAIT" || fail "the frame with -area was not painted"
gui_screenshot "$WORK/kavrin-area.png"
gui_key "$frame" alt+F4
gui_wait_exit "$WAIT" || fail "still running $WAIT s after closing the frame"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
[ "$(md5sum <"$WORK/run/kavrin-config.txt")" = "$config_sum" ] || fail "the configuration file changed"
# 3. Isolated views: a view window's own close box ends the program the same way.
start -iso
view_window=$(gui_wait_window '^kavrin$' "$START") || fail "no isolated view window"
windows | grep -q '^0 class=Kavrin text=kavrin ' || fail "the isolated view is no top-level window"
gui_wait_settled "$view_window" "$WAIT" || fail "the isolated view was not painted"
gui_screenshot "$WORK/kavrin-iso.png"
gui_key "$view_window" alt+F4
gui_wait_exit "$WAIT" || fail "still running $WAIT s after closing the view window"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# 4. "-code 1253" with UTF-8 decoding on: Greek UTF-8 text is stored as code page 1253 bytes
# (alpha, beta, gamma are E1 E2 E3 there), not as its UTF-8 bytes CE B1 CE B2 CE B3, on a
# system whose own code page (1252) has no Greek letters.
printf '\xce\xb1\xce\xb2\xce\xb3 greek\r\n' >"$WORK/run/greek.txt"
SCREEN=$WORK/log.txt.screen
greek_decoded() { LC_ALL=C grep -q $'\xe1\xe2\xe3 greek' "$SCREEN" 2>/dev/null; }
export KAVRIN_CONFIG=utf8decode:yes
start -code 1253 greek.txt
unset KAVRIN_CONFIG
frame=$(gui_wait_window '^Kavrin$' "$START") || fail "no frame window with -code"
gui_wait_for greek_decoded "$WAIT" ||
  fail "-code 1253: the text is not in code page 1253: $(LC_ALL=C grep -a greek "$SCREEN" | od -c | head -5)"
! LC_ALL=C grep -q $'\xce\xb1' "$SCREEN" || fail "-code 1253: UTF-8 bytes left in the text"
gui_key "$frame" alt+F4
gui_wait_exit "$WAIT" || fail "still running $WAIT s after closing the frame"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
[ "$(md5sum <"$WORK/run/kavrin-config.txt")" = "$config_sum" ] || fail "the configuration file changed"
echo "kavrin start: ok"
