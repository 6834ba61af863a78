#!/bin/bash
# tools/close-during-load.sh [ROUNDS [MEGABYTES]] - closes kavrin.exe while it loads a large
# folder, ROUNDS times (default 10), and checks that no round crashes or hangs.
#
# Each round starts the program on a generated folder of MEGABYTES (default 400) in files of
# 10 MB under Xvfb, closes the frame (Alt+F4) as soon as it appears and waits. A close that
# lands during the load only stops the loader: the program must then keep running with what it
# loaded, and a second close must end it. A close that comes after the load ends the program at
# once. Either way the exit code must be 0 and wine must report no exception. The folder lives
# in a temporary folder that is removed afterwards. Too slow and too large for ctest: run it by
# hand after changes to loading, closing or shutdown.
#
# Environment: KAVRIN_BUILD (default ./build), and the variables of tests/harness/gui.sh.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${KAVRIN_BUILD:-$SRC/build}")
EXE=$BUILD/view/kavrin.exe
PREFIX=$BUILD/wineprefix-closeload
ROUNDS=${1:-10}
MEGABYTES=${2:-400}
[ -x "$EXE" ] || { echo "no $EXE: build first" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavrin-closeload.XXXXXX")
export GUI_DIR=$WORK/gui
. "$SRC/tests/harness/gui.sh"
trap 'gui_cleanup; rm -rf "$WORK"' EXIT

mkdir -p "$WORK/texts" "$WORK/run"
python3 - "$WORK/texts" "$MEGABYTES" <<'EOF'
import sys
folder, megabytes = sys.argv[1], int(sys.argv[2])
line = b"the quick brown fox jumps over the lazy dog 0123456789 abcdefghij klmnopqrstuvwxyz\n"
chunk = line * (10 * 1024 * 1024 // len(line))
for i in range((megabytes + 9) // 10):
    with open(f"{folder}/t{i:03d}.txt", "wb") as f:
        f.write(chunk)
EOF
files=$(find "$WORK/texts" -type f | wc -l)
echo "folder: $files files, $(du -sm "$WORK/texts" | cut -f1) MB"

gui_start_display
windows_path() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(windows_path "$WORK/log.txt")

fail() {
  echo "FAIL round $round: $*" >&2
  gui_screenshot "$WORK/fail.png" || true
  cp -f "$WORK/fail.png" "${TMPDIR:-/tmp}/kavrin-closeload-fail.png" 2>/dev/null || true
  sed 's/^/  app: /' "$GUI_DIR/app.log" >&2 || true
  [ -f "$WORK/log.txt" ] && sed 's/^/  log: /' "$WORK/log.txt" >&2
  exit 1
}

stopped=0
for round in $(seq 1 "$ROUNDS"); do
  rm -f "$WORK/log.txt"
  : >"$GUI_DIR/app.log"
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$(windows_path "$WORK/texts")" || fail "cannot start"
  cd "$OLDPWD"
  frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window"
  gui_key "$frame" alt+F4 || fail "cannot close the frame"
  outcome="closed after the load"
  if ! gui_wait_exit 3 2>/dev/null; then
    # The close stopped the load: the program goes on with what was loaded.
    gui_wait_for '[ -s "$WORK/log.txt" ]' 20 || fail "no start-up log after the stopped load"
    grep -q '^loaded ' "$WORK/log.txt" || fail "no load summary after the stopped load"
    outcome="stopped the load: $(grep '^loaded ' "$WORK/log.txt" | head -n1)"
    stopped=$((stopped + 1))
    gui_key "$frame" alt+F4 || fail "cannot close the frame a second time"
    gui_wait_exit 20 || fail "still running 20 s after the second close"
  fi
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS ($outcome)"
  if grep -qi 'exception\|backtrace\|page fault' "$GUI_DIR/app.log"; then
    fail "wine reported a fault ($outcome)"
  fi
  echo "round $round: exit 0, $outcome"
done
echo "close during load: ok, $ROUNDS rounds, $stopped closed during the load"
