#!/bin/bash
# view/tests/kavrin_intro_test.sh EXE PREFIX WORK WINLIST SRC - without an argument, and with a
# help switch as the only argument, kavrin.exe starts: without one on the intro text, with one
# on the help text.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"
gui_start_display

for args in "" "-help" "/?"; do
  # shellcheck disable=SC2086 # the empty case passes no argument
  start $args
  frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window with '$args'"
  gui_wait_for log_ready 10 || fail "no start-up log with '$args'"
  if [ -z "$args" ]; then
    grep -q '^\[test\] viewclass=Kavrin texts=1 lines=[0-9]* first=// intro$' "$WORK/log.txt" ||
      fail "the intro text was not loaded with '$args'"
  else
    # A help switch shows the help text.
    gui_wait_for 'grep -q "^help	[1-9]" "$WORK/log.txt.screen" 2>/dev/null' 10 ||
      fail "no help text with '$args'"
  fi
  gui_key "$frame" alt+F4
  gui_wait_exit 3 || fail "still running 3 s after closing the frame"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS with '$args'"
done
echo "kavrin intro: ok"
