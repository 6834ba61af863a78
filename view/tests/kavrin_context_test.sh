#!/bin/bash
# view/tests/kavrin_context_test.sh EXE PREFIX WORK WINLIST SRC - at start-up kavrin.exe compiles
# the block-context patterns of its configuration (trace mode names how many), and a bad one is
# reported and left out while the others stay in. Lines of the log file must match whole. Then
# the block-context row of the window shows the function that encloses the top line of a C file
# once its first line has scrolled away, and "usectx no" keeps the row away.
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

# A C file: a function whose first line scrolls away under the rows of its body.
{
  printf '#include <stdio.h>\r\n\r\nstatic int add_all(int count, int *values)\r\n{\r\n'
  printf '  int sum = 0;\r\n'
  for i in $(seq 1 150); do printf '  sum += values[%d]; /* step %d */\r\n' "$i" "$i"; done
  printf '  return sum;\r\n}\r\n'
} >"$WORK/run/sum.c"
SCREEN=$WORK/log.txt.screen
# The block-context row of the screen file, if any: the row that holds the function's head.
context_row() { grep -P '^\d+\tstatic int add_all\(int count, int \*values\) *$' "$SCREEN" 2>/dev/null; }

# usectx setting | expected: row or none
while IFS='|' read -r usectx expected; do
  [ -z "$usectx" ] && continue
  printf 'config-version 1\nusectx %s\n' "$usectx" >"$WORK/run/kavrin-config.txt"
  start sum.c
  frame=$(gui_wait_window '^Kavrin' 60) || fail "no frame window: usectx $usectx"
  gui_wait_for 'grep -qF "step 3 */" "$SCREEN" 2>/dev/null' 20 || fail "sum.c not shown"
  # Twelve lines down: the function's first line has left the screen.
  for _ in $(seq 1 12); do gui_key "$frame" Down; done
  gui_wait_for '! grep -qP "^\d+\t#include" "$SCREEN" && grep -qF "step 12 */" "$SCREEN"' 10 ||
    fail "not scrolled: $(cut -c1-60 "$SCREEN" | sed -n 2,5p)"
  gui_screenshot "$WORK/kavrin-context-$usectx.png"
  if [ "$expected" = row ]; then
    gui_wait_for context_row 10 || fail "no block-context row: $(cut -c1-60 "$SCREEN" | sed -n 2,5p)"
    row=$(context_row | cut -f1)
    # The row stands above the text rows: the next row shows a line of the body.
    grep -qP "^$((row + 1))\t  sum \+= values\[" "$SCREEN" ||
      fail "the row is not above the body: $(sed -n "$((row + 2))p" "$SCREEN")"
  else
    context_row && fail "a block-context row with usectx $usectx"
  fi
  gui_key "$frame" alt+F4
  gui_wait_exit 5 || fail "still running 5 s after closing the frame: usectx $usectx"
done <<'CASES'
yes|row
no|none
CASES
echo "kavrin context patterns: ok"
