#!/bin/bash
# view/tests/kavrin_context_test.sh EXE PREFIX WORK WINLIST SRC - at start-up kavrin.exe compiles
# the block-context patterns of its configuration (trace mode names how many), and a bad one is
# reported and left out while the others stay in. Lines of the log file must match whole.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"
gui_start_display

printf 'struct Point {\r\n  int x;\r\n};\r\n' >"$WORK/run/point.cpp"

# name | configuration lines | expected log line
while IFS='|' read -r name conf expected; do
  [ -z "$name" ] && continue
  rm -f "$WORK/run/kavrin-config.txt"
  [ -n "$conf" ] && printf 'config-version 1\n%b\n' "$conf" >"$WORK/run/kavrin-config.txt"
  start -trace point.cpp
  frame=$(gui_wait_window '^Kavrin' 60) || fail "no frame window: $name"
  gui_wait_for log_ready 10 || fail "no start-up log: $name"
  grep -qxF "$expected" "$WORK/log.txt" || fail "$name: no log line '$expected'"
  grep -q '^\[test\] viewclass=Kavrin texts=1 ' "$WORK/log.txt" || fail "$name: the file was not loaded"
  gui_key "$frame" alt+F4
  gui_wait_exit 5 || fail "still running 5 s after closing the frame: $name"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS: $name"
done <<'CASES'
the default patterns||9 context lines init'ed
a bad pattern is left out|ctxv3match /struct [1.30 chars of a-z]**{|8 context lines init'ed
a bad pattern is reported|ctxv3match /struct [1.30 chars of a-z]**{|[error] error: missing '/' delimiter: /struct [1.30 chars of a-z]**{
CASES
echo "kavrin context patterns: ok"
