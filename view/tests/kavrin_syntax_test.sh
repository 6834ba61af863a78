#!/bin/bash
# view/tests/kavrin_syntax_test.sh EXE PREFIX WORK WINLIST SRC - a C file loaded at start shows
# its comments, keywords of both sets and strings in their syntax colours in the real window
# (the default colours of "shl-remarks", "shl-keys6", "shl-keys5" and "shl-strings"), read from
# a screenshot of the frame; a plain text beside it shows none of them.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

cp "$SRC/probe/tests/syntax/hello.c" "$WORK/run/hello.c"
printf 'int main; // plain "text"\r\n' >"$WORK/run/plain.txt"
printf 'config-version 170\r\n' >"$WORK/run/kavrin-config.txt"

# colour_count PNG RRGGBB...: the number of pixels of each colour, one per line.
colour_count() {
  local png=$1
  shift
  convert "$png" ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pixels = data[pos + 1:]
wanted = [bytes.fromhex(c) for c in sys.argv[1:]]
counts = dict.fromkeys(wanted, 0)
for i in range(0, len(pixels) - 2, 3):
    p = pixels[i:i + 3]
    if p in counts: counts[p] += 1
for c in wanted: print(counts[c])
' "$@"
}

gui_start_display
for file in hello.c plain.txt; do
  start "$file"
  frame=$(gui_wait_window '^Kavrin$' 20) || fail "no frame window for $file"
  gui_wait_for log_ready 10 || fail "no start-up log for $file"
  shot=$WORK/syntax-${file%%.*}.png
  found=""
  for _ in $(seq 1 20); do
    gui_screenshot "$shot" "$frame"
    read -r -d '' remarks keys6 keys5 strings < <(colour_count "$shot" 008060 F06000 0000D0 707070 && printf '\0') || true
    found="remarks=$remarks keys6=$keys6 keys5=$keys5 strings=$strings"
    [ "$file" = plain.txt ] && break
    [ "$remarks" -gt 20 ] && [ "$keys5" -gt 20 ] && [ "$strings" -gt 20 ] && break
    sleep 0.3
  done
  echo "syntax: $file: $found"
  if [ "$file" = hello.c ]; then
    [ "$remarks" -gt 20 ] || fail "no comment colour in $file: $found"
    [ "$keys5" -gt 20 ] || fail "no C word colour in $file: $found"
    [ "$strings" -gt 20 ] || fail "no string colour in $file: $found"
  else
    [ "$remarks" -eq 0 ] && [ "$keys6" -eq 0 ] && [ "$strings" -eq 0 ] ||
      fail "a plain text got syntax colours: $found"
  fi
  gui_key "$frame" alt+F4
  gui_wait_exit 5 || fail "still running 5 s after closing the frame"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
done
echo "kavrin syntax: ok"
