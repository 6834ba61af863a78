#!/bin/bash
# view/tests/kavrin_start_test.sh KAVRIN_EXE PREFIX WORKDIR - kavrin.exe starts, shows its window
# with the start-up log and ends with exit code 0 on Escape.
set -euo pipefail
EXE=$1 PREFIX=$2 WORK=$3
mkdir -p "$WORK"
export GUI_DIR=$WORK/gui
. "$(dirname "$0")/../../tests/harness/gui.sh"
gui_start_display
gui_start_app "$PREFIX" "$EXE"
wid=$(gui_wait_window '^Kavrin$' 60)
gui_screenshot "$WORK/kavrin-start.png" "$wid"
gui_key "$wid" Escape
gui_wait_exit 15 || gui_fail "kavrin did not end on Escape" || exit 1
[ "$GUI_APP_STATUS" = 0 ] || gui_fail "exit code $GUI_APP_STATUS" || exit 1
echo "kavrin start: ok"
