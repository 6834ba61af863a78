#!/bin/bash
# view/tests/kavrin_browse_test.sh EXE PREFIX WORK WINLIST SRC - File > Open (Ctrl+O): a folder
# typed into the edit box of the folder browser is loaded instead of the highlighted entry; a
# typed path that does not exist is said on the message line and loads nothing.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/first" "$WORK/typed/deeper"
# A configuration file of its own in the program's folder: the one saved at exit goes there,
# not beside the program where every other test would read it.
: >"$WORK/run/kavrin-config.txt"
printf 'first text\r\n' >"$WORK/run/first/a.txt"
printf 'typed one\r\n' >"$WORK/typed/t1.txt"
printf 'typed two\r\n' >"$WORK/typed/deeper/t2.txt"
# The browser's edit box takes no more characters than it shows: the typed folder gets a
# short name of its own.
short=$(mktemp -u /tmp/kvb.XXXXXX)
ln -s "$WORK/typed" "$short"
trap 'status=$?; rm -f "$short"; (exit $status); gui_cleanup' EXIT
typed="Z:${short//\//\\}"

gui_start_display
start first
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window"
gui_wait_for log_ready 20 || fail "no start-up log"

# browse TEXT: opens the browser with Ctrl+O, types TEXT over its edit box and presses Return.
browse() {
  gui_key "$frame" ctrl+o
  box=$(gui_wait_window '^Browse for Folder$' 20) || fail "no folder browser"
  local edit
  gui_wait_for 'windows | grep -q "^1 class=Edit "' 5 || fail "no edit box in the browser"
  edit=$(windows | grep '^1 class=Edit ' | head -n1 | sed 's/.* rect=//')
  IFS=, read -r x y w h <<<"$edit"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  gui_key "$box" End shift+Home BackSpace
  gui_type "$box" "$1"
  gui_screenshot "$WORK/kavrin-browse-typed.png"
  gui_key "$box" Return
  gui_wait_for '! windows | grep -q "text=Browse for Folder "' 5 || fail "browser still open"
}

# The start-up log is written again at exit; while the program runs, every paint writes the
# view's rows and message line to the screen file.
SCREEN=$WORK/log.txt.screen

# 1. A typed folder is the one loaded.
browse "$typed"
gui_wait_for 'grep -qF "typed two" "$SCREEN" 2>/dev/null' 20 ||
  fail "typed folder not loaded: $(cut -c1-100 "$SCREEN" | sed -n 2,6p)"
grep -qF "first text" "$SCREEN" && fail "the first folder's text is still shown"
gui_screenshot "$WORK/kavrin-browse-loaded.png"

# 2. A typed path that does not exist loads nothing and says so.
browse "$typed\\no"
gui_wait_for 'grep -qF "cannot load: no such file or folder: $typed\\no" "$SCREEN"' 10 ||
  fail "no message for the missing path: $(tail -n1 "$SCREEN")"
gui_screenshot "$WORK/kavrin-browse-missing.png"

gui_key "$frame" shift+Escape
gui_wait_exit 10 || fail "still running after Shift+Escape"
grep -qF "[info] \"$typed\"" "$WORK/log.txt" || fail "typed path not logged as selected"
[ "$(grep -c '^loaded ' "$WORK/log.txt")" = 2 ] || fail "loads: $(grep '^loaded ' "$WORK/log.txt")"
grep -q '^\[test\] viewclass=Kavrin texts=2 ' "$WORK/log.txt" ||
  fail "texts at exit: $(grep '^\[test\]' "$WORK/log.txt")"
echo "kavrin browse: ok"
