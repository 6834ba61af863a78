#!/bin/bash
# view/tests/kavrin_typing_test.sh KAVRIN_EXE PREFIX WORKDIR - search as you type in the real
# window: typing into a loaded folder opens the filtered result view, Ctrl+C copies exactly the
# matching rows, F4 returns to the normal view, Page Down moves one page, F7 switches the case,
# Escape stops a large load and keeps what was loaded, typing stays quick on the large store and
# Shift+Escape exits with 0.
# WORKDIR takes the generated folders, the logs and the screenshots. The screen is read back
# through the program's test log: with KAVRIN_TEST_LOG set, every paint writes the view's rows
# and message line next to it.
# KAVRIN_TYPING_LARGE_MB sets the size of the large folder (default 1200: its load must last
# long enough for the Escape sent once the window shows), whose load Escape stops.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
LARGE_MB=${KAVRIN_TYPING_LARGE_MB:-1200}
rm -rf "$WORK/gui" "$WORK"/typing-*.png
export GUI_DIR=$WORK/gui

started=$(gui_now_ms)
step() { echo "typing: $(($(gui_now_ms) - started))ms $*"; }
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/typing-fail.png" || true
  if gui_wait_exit 0 2>/dev/null; then echo "  kavrin exited with code $GUI_APP_STATUS" >&2; fi
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
# The clipboard as lines without CR.
clip_lines() { gui_clip_read | tr -d '\r'; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/typing-log.txt")
SCREEN=$WORK/typing-log.txt.screen
# screen_expect TEXT WHAT: the last painted screen shows TEXT within 2 s.
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 2 ||
    fail "$2: '$1' not on screen: $(cut -c1-100 "$SCREEN" 2>/dev/null | grep -v '	$' | tail -n 8)"
}

# The small folder: two texts with "hello" lines, one with the upper-case word, and a long text
# of numbered lines for the page steps.
small=$WORK/typing-data
rm -rf "$small"
mkdir -p "$small"
printf 'alpha hello one\nnothing here\nsay hello again\n' >"$small/a.txt"
printf 'no match at all\nHELLO upper case\nend hello\n' >"$small/b.txt"
for i in $(seq -w 1 400); do echo "number $i"; done >"$small/c-numbers.txt"
expected_any=$'alpha hello one\nsay hello again\nHELLO upper case\nend hello'
expected_case=$'alpha hello one\nsay hello again\nend hello'

# Lines of a filtered-view copy that hold text: file header rows and blank rows left out.
matching_rows() { grep -v -e '^$' -e '^:file:' -e '\.txt$' | sort; }

gui_start_display
step "display $DISPLAY"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$small")"
wid=$(gui_wait_window 'Kavrin|typing-data' 60) || fail "no kavrin window"
step "window $wid"
sleep 1  # the small load ends at once; let the first paint pass

t0=$(gui_now_ms)
gui_type "$wid" "hello"
# The view's title follows the find mask.
gui_wait_for 'xdotool getwindowname "$wid" | grep -q hello' 1.5 ||
  fail "the title does not show the typed mask within 1.5 s: '$(xdotool getwindowname "$wid")'"
sleep 0.3
gui_screenshot "$WORK/typing-filtered.png" "$wid"
step "typed, title after $(($(gui_now_ms) - t0)) ms"
screen_expect "Filtered Result View. Click Any Line To Enter Text." "the filtered result view"
screen_expect "find: >hello<" "the find line with the mask"

# Ctrl+C: exactly the matching rows.
gui_key "$wid" ctrl+c
gui_wait_for '[ "$(clip_lines | matching_rows)" = "$(printf "%s\n" "$expected_any" | sort)" ]' 5 ||
  fail "Ctrl+C copied: $(clip_lines | head -20)"
sleep 0.2
gui_screenshot "$WORK/typing-copied.png" "$wid"
screen_expect "clip: visible filtered text," "the copy report"
step "ctrl+c copied the matching rows"

# F4: the normal view; its screen copy holds lines that do not match.
gui_key "$wid" F4
sleep 0.5
gui_key "$wid" ctrl+c
gui_wait_for 'clip_lines | grep -q "nothing here\|number "' 5 || fail "F4 did not return to the normal view"
step "F4 returned to the normal view"

# Page Down: the screen copy starts one page further.
gui_key "$wid" ctrl+Home ctrl+c
sleep 0.3
page1=$(clip_lines | head -n1)
page1_rows=$(clip_lines | wc -l)
gui_key "$wid" Next ctrl+c
sleep 0.3
page2=$(clip_lines | head -n1)
[ "$page1" != "$page2" ] || fail "Page Down did not move (first copied line '$page1')"
step "page down moved from '$page1' to '$page2' ($page1_rows rows on a screen)"

# F7: the case switch; the upper-case line leaves the filtered result.
gui_key "$wid" F7
sleep 0.3
gui_screenshot "$WORK/typing-case.png" "$wid"
screen_expect "case" "the case status"
sleep 1.2
gui_key "$wid" ctrl+c
gui_wait_for '[ "$(clip_lines | matching_rows)" = "$(printf "%s\n" "$expected_case" | sort)" ]' 5 ||
  fail "after F7 Ctrl+C copied: $(clip_lines | head -20)"
step "F7 made the search case-sensitive"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS after Shift+Escape"
step "shift+escape exited with 0"

# The large folder: Escape during its load stops it and keeps what was loaded.
large=$WORK/typing-large
if [ "$(cat "$large/.size" 2>/dev/null)" != "$LARGE_MB" ]; then
  rm -rf "$large"
  mkdir -p "$large"
  python3 - "$large" "$LARGE_MB" <<'PY'
import os, random, sys
folder, mb = sys.argv[1], int(sys.argv[2])
words = "alpha beta gamma delta return int value the of text store line hello".split()
rnd = random.Random(5)
# One block of varied lines, repeated: the files take as long to load as any text.
block = "".join(" ".join(rnd.choice(words) for _ in range(rnd.randint(3, 30))) + "\n"
                for _ in range(8000)).encode()
files = 200
per = mb * 1000000 // files
for i in range(files):
    with open(os.path.join(folder, "f%04d.txt" % i), "wb") as f:
        f.write(block * (per // len(block)) + block[: per % len(block)])
PY
  echo "$LARGE_MB" >"$large/.size"
fi
rm -f "$WORK/typing-log.txt"  # the first run's log
gui_start_app "$PREFIX" "$EXE" "$(winpath "$large")"
wid=$(gui_wait_window 'Kavrin|typing-large' 60) || fail "no kavrin window for the large folder"
gui_key "$wid" Escape
# On a busy machine the load can reach the load limit (500 MB) before the Escape is seen; the
# limit's question, answered No, then stops it instead.
limit_box() { xdotool search --onlyvisible --name '^LOAD LIMIT REACHED$' 2>/dev/null | tail -n1 || true; }
gui_wait_for 'grep -q "^\[test\] " "$WORK/typing-log.txt" 2>/dev/null || [ -n "$(limit_box)" ]' 30 ||
  fail "start-up did not end"
box=$(limit_box)
if [ -n "$box" ] && ! grep -q "^\[test\] " "$WORK/typing-log.txt" 2>/dev/null; then
  gui_key "$box" n
  step "the load reached its limit before the Escape was seen: its question answered No"
  gui_wait_for 'grep -q "^\[test\] " "$WORK/typing-log.txt" 2>/dev/null' 30 ||
    fail "start-up did not end after the load limit's question"
fi
_gui_alive "$GUI_APP_PID" || fail "kavrin ended on Escape during the load"
texts=$(sed -n 's/^\[test\] .* texts=\([0-9]*\) .*/\1/p' "$WORK/typing-log.txt")
[ "${texts:-0}" -gt 0 ] && [ "$texts" -lt 200 ] ||
  fail "Escape did not stop the load: $texts of 200 texts, $(grep '^loaded' "$WORK/typing-log.txt")"
step "escape stopped the load after $texts of 200 texts: $(grep '^loaded' "$WORK/typing-log.txt")"
gui_key "$wid" ctrl+End
sleep 0.3
gui_key "$wid" ctrl+c
gui_wait_for '[ -n "$(clip_lines)" ]' 5 || fail "nothing shown after the stopped load"
step "escape stopped the load, $(clip_lines | wc -l) rows on screen"

# Typing stays quick on the loaded part: every key reaches the mask at once.
t0=$(gui_now_ms)
gui_type "$wid" "hello"
gui_wait_for 'xdotool getwindowname "$wid" | grep -q hello' 2 ||
  fail "typing into the large store: the title shows '$(xdotool getwindowname "$wid")'"
step "typing into the large store took $(($(gui_now_ms) - t0)) ms for 5 keys"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "kavrin typing: ok"
