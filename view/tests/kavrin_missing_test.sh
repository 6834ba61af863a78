#!/bin/bash
# view/tests/kavrin_missing_test.sh EXE PREFIX WORK WINLIST SRC - kavrin.exe with a file that
# does not exist shows the "file not found" box, on top of the view; Return ends the program with exit code 0.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"
gui_start_display

start missing.txt
box=$(gui_wait_window '^file not found$' 20) || fail "no 'file not found' box"
expected='cannot load file "missing.txt".|please check if the file exists.||to read a directory, try one of these:|kavrin dirname|kavrin dirname .hpp .cpp|kavrin -dir mydir1 mydir2 -file .txt .html|'
windows | grep -qF "text=$expected rect=" || fail "box text: $(windows | grep -i 'cannot load' || true)"
# The box lies on top of the view it belongs to, where it is seen.
gui_wait_for '[ "$(top_window)" = "$box" ]' 10 ||
  fail "the box is not on top: top $(top_window), box $box; $(xwininfo -root -children | grep -v '1x1+')"
gui_screenshot "$WORK/kavrin-missing.png"
gui_key "$box" Return
gui_wait_exit 5 || fail "still running after Return"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS, expected 0"
echo "kavrin missing: ok"
