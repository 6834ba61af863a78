#!/bin/bash
# view/tests/paint_window_test.sh EXE PREFIX WORKDIR SKIN_PNG - runs the window paint tests on
# the test display; leaves the painted picture as WORKDIR/paint-window.png and the view with a
# help picture as WORKDIR/paint-window-picture.png.
set -euo pipefail
EXE=$1 PREFIX=$2 WORK=$3 SKIN=$4
mkdir -p "$WORK"
rm -f "$WORK"/paint-window*.ppm "$WORK"/paint-window*.png
export GUI_DIR=$WORK/gui
. "$(dirname "$0")/../../tests/harness/gui.sh"
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
export KAVRIN_SKIN_PNG KAVRIN_PAINT_SHOT
KAVRIN_SKIN_PNG=$(winpath "$SKIN")
KAVRIN_PAINT_SHOT=$(winpath "$WORK/paint-window.ppm")
rm -f "$GUI_DIR/app.log"
gui_start_display
gui_start_app "$PREFIX" "$EXE" --gtest_brief=1
gui_wait_exit 180 || gui_fail "the paint tests did not end" || exit 1
cat "$GUI_DIR/app.log"
[ "$GUI_APP_STATUS" = 0 ] || gui_fail "paint tests failed ($GUI_APP_STATUS)" || exit 1
[ -f "$WORK/paint-window.ppm" ] && convert "$WORK/paint-window.ppm" "$WORK/paint-window.png"
[ -f "$WORK/paint-window-picture.ppm" ] &&
  convert "$WORK/paint-window-picture.ppm" "$WORK/paint-window-picture.png"
echo "paint window: ok"
