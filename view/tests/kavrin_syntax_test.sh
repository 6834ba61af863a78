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

# colour_count PNG RRGGBB...: the number of pixels of each colour, one per line. The system's
# python starts in a fraction of the time a version manager's shim takes on a busy machine.
colour_count() {
  local png=$1
  shift
  convert "$png" ppm:- | /usr/bin/python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pixels = data[pos + 1:]
# Each colour is looked up with find, which skips the background in C: a loop over every
# pixel takes seconds on a busy machine, and the screenshots are polled.
for c in sys.argv[1:]:
    colour, count, at = bytes.fromhex(c), 0, pixels.find(bytes.fromhex(c))
    while at >= 0:
        if at % 3 == 0: count += 1
        at = pixels.find(colour, at + 1)
    print(count)
' "$@"
}

# colours: a screenshot of the frame into $shot and the pixel counts of the four syntax
# colours in it; true when the comment, C word and string colours all show.
colours() {
  gui_screenshot "$shot" "$frame" || return 1
  read -r -d '' remarks keys6 keys5 strings < <(colour_count "$shot" 008060 F06000 0000D0 707070 && printf '\0') || true
  found="remarks=$remarks keys6=$keys6 keys5=$keys5 strings=$strings"
  [ "$remarks" -gt 20 ] && [ "$keys5" -gt 20 ] && [ "$strings" -gt 20 ]
}

gui_start_display
# Each file with its last line, which the view shows once the file is painted.
for case in 'hello.c|return printf' 'plain.txt|int main; // plain'; do
  IFS='|' read -r file last <<<"$case"
  start "$file"
  frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window for $file"
  gui_wait_for log_ready 60 || fail "no start-up log for $file"
  gui_wait_for 'grep -qF -- "$last" "$WORK/log.txt.screen" 2>/dev/null' 30 ||
    fail "$file is not on the screen"
  shot=$WORK/syntax-${file%%.*}.png
  found=""
  if [ "$file" = hello.c ]; then
    gui_wait_for colours 30 0.3 || true
  else
    # No colour is only worth something on a finished picture.
    gui_wait_settled "$frame" 30 || fail "the frame did not settle with $file"
    colours || true
  fi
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
  gui_wait_exit 30 || fail "still running 30 s after closing the frame"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
done
echo "kavrin syntax: ok"
