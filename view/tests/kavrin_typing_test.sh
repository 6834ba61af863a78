#!/bin/bash
# view/tests/kavrin_typing_test.sh KAVRIN_EXE PREFIX WORKDIR - search as you type in the real
# window: typing into a loaded folder opens the filtered result view, Ctrl+C copies exactly the
# matching rows, a path mask typed on the path line keeps the hits of the texts it names, F4
# returns to the normal view, Page Down moves one page, F7 switches the case,
# Escape stops a load that is still running and keeps what was loaded, typing stays quick on the
# large store, typing reaches the program after the load limit's question is answered, No to
# the question stops the fills of files filled in segments where they were, and Shift+Escape
# exits with 0.
# WORKDIR takes the generated folders, the logs and the screenshots. The screen is read back
# through the program's test log: with KAVRIN_TEST_LOG set, every paint writes the view's rows
# and message line next to it.
# The load that Escape stops ends in a text served by a peer on 127.0.0.1 whose lines trickle
# for 60 s, so the load is still running when the Escape arrives on any machine; the texts in
# front of it are kept, the texts behind it never load. KAVRIN_TYPING_LARGE_MB sets the size of
# the large folder (default 100, in 4 files) loaded in front of it, which also reaches a load
# limit of 40 MB set in a configuration file of the test's own: at least 54, so that the limit
# comes before the last file, and below 128, the smallest load limit the program works out.
# The limit comes after the first file: a No stops the fills where they are, and with nothing
# loaded at all the program would end ("nothing to view").
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
LARGE_MB=${KAVRIN_TYPING_LARGE_MB:-100}
[ "$LARGE_MB" -ge 54 ] && [ "$LARGE_MB" -lt 128 ] ||
  { echo "$0: KAVRIN_TYPING_LARGE_MB must be 54..127, not $LARGE_MB" >&2; exit 2; }
rm -rf "$WORK/gui" "$WORK"/typing-*.png "$WORK"/typing-log.txt*
export GUI_DIR=$WORK/gui
work=$WORK
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/peers/peers.sh"
trap 'stop_peers; gui_cleanup' EXIT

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
# screen_expect TEXT WHAT: the last painted screen shows TEXT within 30 s.
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 30 ||
    fail "$2: '$1' not on screen: $(cut -c1-100 "$SCREEN" 2>/dev/null | grep -v '	$' | tail -n 8)"
}
# screen_has_hits N: the find line of the last paint counts N hits.
screen_has_hits() { grep -q "find: >hello< - $1 hits" "$SCREEN" 2>/dev/null; }
# The view's top line and mode in the last painted screen.
top_line() { awk -F'\t' '$1 == "top" { print $2; exit }' "$SCREEN" 2>/dev/null; }
view_mode() { awk -F'\t' '$1 == "mode" { print $2; exit }' "$SCREEN" 2>/dev/null; }
# copy_view WHAT: Ctrl+C, and the wait until its copy has replaced the text offered before it.
copy_view() {
  gui_clip_offer "nothing copied yet" || fail "$1: cannot offer text on the clipboard"
  gui_key "$wid" ctrl+c
  gui_wait_for '[ -n "$(clip_lines)" ] && [ "$(clip_lines)" != "nothing copied yet" ]' 30 ||
    fail "$1: Ctrl+C copied nothing"
}
started_up() { grep -q "^\[test\] " "$WORK/typing-log.txt" 2>/dev/null; }
loaded_texts() { sed -n 's/^\[test\] .* texts=\([0-9]*\) .*/\1/p' "$WORK/typing-log.txt"; }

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
gui_wait_for started_up 60 || fail "the small load did not end"
screen_expect "alpha hello one" "the first paint of the small folder"

t0=$(gui_now_ms)
gui_type "$wid" "hello"
# The view's title follows the find mask.
gui_wait_for 'xdotool getwindowname "$wid" | grep -q hello' 30 ||
  fail "the title does not show the typed mask: '$(xdotool getwindowname "$wid")'"
step "typed, title after $(($(gui_now_ms) - t0)) ms"
screen_expect "Filtered Result View. Click Any Line To Enter Text." "the filtered result view"
screen_expect "find: >hello< - 4 hits." "the find line with the mask and the hits"
gui_wait_settled "$wid" 30 || fail "the filtered result view did not settle"
gui_screenshot "$WORK/typing-filtered.png" "$wid"

# Ctrl+C: exactly the matching rows.
# The copy report shows for a moment only: the test log, renewed at every paint, keeps it.
gui_logs_after "$WORK/typing-log.txt" "clip: visible filtered text," gui_key "$wid" ctrl+c ||
  fail "no copy report: $(tail -n 3 "$WORK/typing-log.txt")"
gui_wait_for '[ "$(clip_lines | matching_rows)" = "$(printf "%s\n" "$expected_any" | sort)" ]' 30 ||
  fail "Ctrl+C copied: $(clip_lines | head -20)"
gui_wait_settled "$wid" 30 || fail "the copy report did not settle"
gui_screenshot "$WORK/typing-copied.png" "$wid"
step "ctrl+c copied the matching rows"

# Tab takes the keys to the path line while its mask is still empty, and back to the find line.
gui_key "$wid" Tab
gui_type "$wid" "b.txt"
screen_expect "path: >b.txt<" "Tab to the empty path mask"
gui_wait_for 'screen_has_hits 2' 30 || fail "the path mask reached by Tab kept: $(grep -E '^(find|path)' "$SCREEN")"
gui_key "$wid" shift+BackSpace
gui_wait_for 'screen_has_hits 4' 30 || fail "clearing the path mask reached by Tab left: $(grep -E '^(find|path)' "$SCREEN")"
screen_expect "alpha hello one" "a.txt again after clearing the path mask reached by Tab"
gui_key "$wid" Tab
step "Tab reached the empty path mask and went back"

# The path line: a click on it and a typed name keep the hits of that text only; Shift+Backspace
# clears it, and a click on the find line takes the keys back there.
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
click_mask_row() {
  local tx ty cw lh rows x y
  read -r tx ty cw lh <<<"$(screen_value text)"
  rows=$(screen_value geometry | awk '{ print $5 }')
  x=$((tx + 14 * cw)) y=$((ty + 6 + (rows - 2 + $1) * lh + lh / 2))
  xdotool mousemove "$x" "$y"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$x y:$y "* ]]' 30 || fail "the pointer did not move"
  xdotool click 1
}
click_mask_row 1
gui_type "$wid" "b.txt"
screen_expect "path: >b.txt<" "the typed path mask"
gui_wait_for 'screen_has_hits 2' 30 || fail "the path mask kept: $(grep -E '^(find|path|[0-9]+	)' "$SCREEN" | cut -c1-80 | head -12)"
grep -qF "alpha hello one" "$SCREEN" && fail "a.txt still shown under the path mask b.txt"
gui_wait_settled "$wid" 30 || fail "the path-masked view did not settle"
gui_screenshot "$WORK/typing-path-mask.png" "$wid"
gui_key "$wid" shift+BackSpace
screen_expect "alpha hello one" "a.txt again after clearing the path mask"
click_mask_row 0
step "the path mask b.txt kept the hits of b.txt only"

# F4: the normal view; its screen copy holds lines that do not match.
gui_key "$wid" F4
gui_wait_for '[ "$(view_mode)" = normal ]' 30 || fail "F4 did not return to the normal view: $(view_mode)"
gui_key "$wid" ctrl+c
gui_wait_for 'clip_lines | grep -q "nothing here\|number "' 30 || fail "F4 did not return to the normal view"
step "F4 returned to the normal view"

# Page Down: the screen copy starts one page further.
gui_key "$wid" ctrl+Home
gui_wait_for '[ "$(top_line)" = 0 ]' 30 || fail "Ctrl+Home did not show the start: top line $(top_line)"
copy_view "the first page"
page1=$(clip_lines | head -n1)
page1_rows=$(clip_lines | wc -l)
gui_key "$wid" Next
gui_wait_for '[ "$(top_line)" -gt 0 ] 2>/dev/null' 30 || fail "Page Down did not move from the top line"
copy_view "the second page"
page2=$(clip_lines | head -n1)
[ "$page1" != "$page2" ] || fail "Page Down did not move (first copied line '$page1')"
step "page down moved from '$page1' to '$page2' ($page1_rows rows on a screen)"

# F7: the case switch; the upper-case line leaves the filtered result.
gui_key "$wid" F7
screen_expect "find: >hello< - 3 hits, case." "the case status and the hits it leaves"
gui_wait_settled "$wid" 30 || fail "the case-sensitive result did not settle"
gui_screenshot "$WORK/typing-case.png" "$wid"
gui_key "$wid" ctrl+c
gui_wait_for '[ "$(clip_lines | matching_rows)" = "$(printf "%s\n" "$expected_case" | sort)" ]' 30 ||
  fail "after F7 Ctrl+C copied: $(clip_lines | head -20)"
step "F7 made the search case-sensitive"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS after Shift+Escape"
step "shift+escape exited with 0"

# The large folder: four files of varied lines, loaded in front of the slow source and, with a
# small load limit, up to the limit's question.
large=$WORK/typing-large
large_files=4
if [ "$(cat "$large/.size" 2>/dev/null)" != "$LARGE_MB mb in $large_files files" ]; then
  rm -rf "$large"
  mkdir -p "$large"
  python3 - "$large" "$LARGE_MB" "$large_files" <<'PY'
import os, random, sys
folder, mb, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
words = "alpha beta gamma delta return int value the of text store line hello".split()
rnd = random.Random(5)
# One block of varied lines, repeated: the files take as long to load as any text.
block = "".join(" ".join(rnd.choice(words) for _ in range(rnd.randint(3, 30))) + "\n"
                for _ in range(8000)).encode()
per = mb * 1000000 // files
for i in range(files):
    with open(os.path.join(folder, "f%04d.txt" % i), "wb") as f:
        f.write(block * (per // len(block)) + block[: per % len(block)])
PY
  echo "$LARGE_MB mb in $large_files files" >"$large/.size"
fi
# The program's current folder for the starts below: its configuration file lies there.
run=$WORK/typing-run
rm -rf "$run"
mkdir -p "$run"
printf 'config-version 170\r\n' >"$run/kavrin-config.txt"
start_in_run() {
  rm -f "$WORK/typing-log.txt" "$SCREEN"
  cd "$run"
  gui_start_app "$PREFIX" "$EXE" "$@"
  cd "$OLDPWD"
}

# Escape while the load waits for the slow source stops it: the large files and three small
# texts in front of the source are kept, the source and the texts behind it are not loaded.
slow=$WORK/typing-slow
rm -rf "$slow"
mkdir -p "$slow"
load_args=()
for f in "$large"/f*.txt; do load_args+=("$(winpath "$f")"); done
for i in 1 2 3; do
  printf 'kept line of kept-%s.txt\nsecond kept line\n' "$i" >"$slow/kept-$i.txt"
  load_args+=("$(winpath "$slow/kept-$i.txt")")
done
kept_texts=${#load_args[@]}
start_peer trickle trickle_peer.py PORTFILE 60 || fail "no trickling http peer"
load_args+=("http://127.0.0.1:$port_trickle/slow.txt")
for i in 1 2 3; do
  printf 'never loaded, behind the slow source\n' >"$slow/after-$i.txt"
  load_args+=("$(winpath "$slow/after-$i.txt")")
done
all_texts=${#load_args[@]}
start_in_run "${load_args[@]}"
wid=$(gui_wait_window 'Kavrin|f0000' 60) || fail "no kavrin window for the large load"
gui_wait_for 'grep -q "^GET /slow.txt" "$WORK/trickle.out"' 60 || fail "the load did not reach the slow source"
# Every text in front of the source was handed to a fill with its file open; a fill closes the
# file when it ends. The Escape comes once they all have, so that none of them is cut short.
fills_open() {
  [ -n "$(find /proc/[0-9]*/fd \( -lname "$large/*" -o -lname "$slow/kept-*" \) -print -quit 2>/dev/null || true)" ]
}
gui_wait_for '! fills_open' 60 || fail "the texts in front of the slow source never ended their fills"
t0=$(gui_now_ms)
gui_key "$wid" Escape
# The source trickles for 60 s: a load that ends sooner was stopped (the source is checked below
# for not having been read to its end).
gui_wait_for started_up 40 || fail "Escape did not stop the load within 40 s"
step "escape stopped the load in $(($(gui_now_ms) - t0)) ms: $(grep '^loaded' "$WORK/typing-log.txt")"
! grep -q '^sent ' "$WORK/trickle.out" || fail "the slow source was read to its end"
_gui_alive "$GUI_APP_PID" || fail "kavrin ended on Escape during the load"
texts=$(loaded_texts)
[ "${texts:-0}" -gt 0 ] && [ "$texts" -le "$kept_texts" ] ||
  fail "Escape did not keep the texts in front of the slow source only: $texts of $all_texts texts"
# The screen shows the loaded part; the old clipboard content must not pass for a copy.
gui_wait_for '[ -n "$(top_line)" ]' 30 || fail "no paint after the stopped load"
top=$(top_line)
gui_key "$wid" ctrl+End
gui_wait_for '[ "$(top_line)" -gt "$top" ] 2>/dev/null' 30 || fail "Ctrl+End did not move from line $top after the stopped load"
copy_view "the end after the stopped load"
! clip_lines | grep -q "never loaded" || fail "a text behind the slow source was loaded"
step "escape kept $texts of $all_texts texts, $(clip_lines | wc -l) rows on screen"

# Typing stays quick on the loaded part: every key reaches the mask at once, and the filtered
# view holds the small texts kept in front of the source.
t0=$(gui_now_ms)
gui_type "$wid" "kept"
gui_wait_for 'xdotool getwindowname "$wid" | grep -q kept' 30 ||
  fail "typing into the large store: the title shows '$(xdotool getwindowname "$wid")'"
step "typing into the large store took $(($(gui_now_ms) - t0)) ms for 4 keys"
for i in 1 2 3; do screen_expect "kept line of kept-$i.txt" "the kept text kept-$i.txt"; done

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
stop_peers

# The load limit's question, answered with Escape or No, stops the load; the keys typed after
# the answer reach the program.
printf 'config-version 170\r\nmaxload 40\r\n' >"$run/kavrin-config.txt"
for answer in Escape n; do
  start_in_run "$(winpath "$large")"
  wid=$(gui_wait_window 'Kavrin|typing-large' 60) || fail "no kavrin window for the limited load"
  box=$(gui_wait_window '^LOAD LIMIT REACHED$' 30) || fail "no load limit question at 40 MB"
  gui_key "$box" "$answer"
  gui_wait_for started_up 60 || fail "the load did not end after the limit's question was answered $answer"
  _gui_alive "$GUI_APP_PID" || fail "kavrin ended after the limit's question was answered $answer"
  texts=$(loaded_texts)
  [ "${texts:-0}" -gt 0 ] && [ "$texts" -lt "$large_files" ] ||
    fail "the answer $answer did not stop the load: $texts of $large_files texts"
  t0=$(gui_now_ms)
  gui_type "$wid" "hello"
  gui_wait_for 'xdotool getwindowname "$wid" | grep -q hello' 30 ||
    fail "typing after the limit's question was answered $answer: the title shows '$(xdotool getwindowname "$wid")'"
  step "the limit's question answered $answer kept $texts of $large_files texts; the title followed the typing in $(($(gui_now_ms) - t0)) ms"
  gui_key "$wid" shift+Escape
  gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape after the limit's question"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS after the limit's question"
done

# Files large enough to be filled in segments, four hard links of one 34 MB file: the question
# comes as the second is handed over, and No stops both fills where they were (nothing of the
# second, at most part of the first), so the store holds less than the two files.
segments=$WORK/typing-segments
if [ "$(cat "$segments/.size" 2>/dev/null)" != "34 mb in 4 links" ]; then
  rm -rf "$segments"
  mkdir -p "$segments"
  python3 - "$segments" <<'PY'
import os, random, sys
folder = sys.argv[1]
rnd = random.Random(7)
words = "alpha beta gamma delta return int value the of text".split()
block = "".join(" ".join(rnd.choice(words) for _ in range(rnd.randint(3, 12))) + "\n" for _ in range(5000))
with open(os.path.join(folder, "part1.txt"), "w") as f:
    f.write(block * (34 * 1024 * 1024 // len(block) + 1))
for i in (2, 3, 4):
    os.link(os.path.join(folder, "part1.txt"), os.path.join(folder, "part%d.txt" % i))
PY
  echo "34 mb in 4 links" >"$segments/.size"
fi
segment_lines=$(wc -l <"$segments/part1.txt")
printf 'config-version 170\r\nmaxload 50\r\n' >"$run/kavrin-config.txt"
start_in_run "$(winpath "$segments")"
wid=$(gui_wait_window 'Kavrin|typing-segments' 60) || fail "no kavrin window for the load in segments"
box=$(gui_wait_window '^LOAD LIMIT REACHED$' 30) || fail "no load limit question at 50 MB"
gui_key "$box" n
gui_wait_for started_up 60 || fail "the load in segments did not end after No"
_gui_alive "$GUI_APP_PID" || fail "kavrin ended after No to the load in segments"
texts=$(loaded_texts)
lines=$(sed -n 's/^\[test\] .* lines=\([0-9]*\) .*/\1/p' "$WORK/typing-log.txt")
[ "${texts:-0}" -le 2 ] && [ "${lines:-0}" -lt $((2 * segment_lines)) ] ||
  fail "No did not stop the fills in segments: $texts texts, $lines lines (a file has $segment_lines)"
step "No to the load in segments kept $texts texts of $lines lines (a file has $segment_lines)"
gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape after the load in segments"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS after the load in segments"
echo "kavrin typing: ok"
