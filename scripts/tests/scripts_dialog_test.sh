#!/bin/bash
# scripts/tests/scripts_dialog_test.sh SCRIPTS_TESTS PREFIX WORKDIR - the tests of the script
# and control editor dialog and of the clipboard control dialog, which need a display: the
# scripts test program on a private Xvfb.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
export GUI_DIR=$WORK/gui
gui_start_display
out=$("$KAVRIN_WINE_RUN" "$PREFIX" "$EXE" --gtest_filter='*ScriptDialog*:*ClipDialog*:*FindDialog*' 2>&1 | tr -d '\r') || {
  echo "$out"
  echo "FAIL: the dialog tests failed"
  exit 1
}
echo "$out" | grep -q '\[  SKIPPED \]' && { echo "$out"; echo "FAIL: the dialog tests were skipped"; exit 1; }
echo "$out" | grep -q '\[  PASSED  \] 5 tests' || { echo "$out"; echo "FAIL: no dialog test ran"; exit 1; }
echo "scripts dialog: ok"
