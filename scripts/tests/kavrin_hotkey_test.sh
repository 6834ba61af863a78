#!/bin/bash
# scripts/tests/kavrin_hotkey_test.sh KAVRIN_EXE PREFIX WORKDIR - hotkeys defined in the
# configuration run their scripts in the real window: Ctrl+Shift+Q (registered with the
# system, it arrives as a hotkey message) sets the find mask, Ctrl+Shift+7 shows a message. The
# screen is read back through the program's test log (KAVRIN_TEST_LOG).
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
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

printf 'alpha one\nbeta hotmask two\ngamma three\n' >"$WORK/data/a.txt"
printf '<KNControls>\r\ncontrol type=hotkey;parms=;views=;script=1;title=ctrl+shift+q\r\ncontrol type=hotkey;parms=;views=;script=2;title=ctrl+shift+7\r\n</KNControls>\r\n<KNScripts>\r\nscript id=1;cnt=1\r\n  set findmask = "hotmask"\r\nscript id=2;cnt=2\r\n  echo seven ran\r\n</KNScripts>\r\n' \
  >"$WORK/run/kavrin-config.txt"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' 60) || fail "no kavrin window"
gui_wait_for 'grep -q "^\[test\] " "$WORK/hotkey-log.txt" 2>/dev/null' 60 || fail "start-up did not end"
# The hotkeys are registered before start-up ends; the keys go to a painted view.
gui_wait_for 'grep -q "	alpha one" "$SCREEN" 2>/dev/null' 30 || fail "the loaded text was never painted"

gui_key "$wid" ctrl+shift+q
gui_wait_for 'grep -qF "find: >hotmask<" "$SCREEN" 2>/dev/null' 30 ||
  fail "ctrl+shift+q did not set the find mask: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 4)"
gui_screenshot "$WORK/hotkey-mask.png" "$wid"

gui_key "$wid" ctrl+shift+7
gui_wait_for 'grep -qF "seven ran" "$SCREEN" 2>/dev/null' 30 ||
  fail "ctrl+shift+7 did not run its script: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 4)"
gui_screenshot "$WORK/hotkey-echo.png" "$wid"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "kavrin hotkey: ok"
