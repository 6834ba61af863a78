#!/bin/bash
# controls/tests/dialogs/run_on_display.sh WINE_LAUNCHER PREFIX EXE [ARGS...] - runs a test
# program that opens windows on a private Xvfb display and returns its exit code.
set -euo pipefail
launcher=$1
prefix=$2
shift 2
. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/harness/gui.sh"
gui_start_display
set +e
"$launcher" "$prefix" "$@"
status=$?
set -e
exit "$status"
