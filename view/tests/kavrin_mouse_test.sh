#!/bin/bash
# view/tests/kavrin_mouse_test.sh KAVRIN_EXE PREFIX WORKDIR WINLIST - the mouse in the real
# window: Alt held over a word highlights that word after the delay, a Ctrl-drag over a phrase copies exactly the phrase, a double Ctrl tap highlights the
# word under the mouse, a click on a row of the filtered result view opens that line in the
# normal view, three wheel notches fly down and settle on a whole row, the scrollbar thumb
# dragged to the middle shows the middle of the text, a drag upwards surfs with growing speed,
# and clicks, drags and the wheel while a large folder loads leave the program running.
# Where to click comes from the screen file that every paint writes with KAVRIN_TEST_LOG set:
# its geometry line gives the text origin, the line height and the character width in client
# pixels of the view window, whose place on the screen the window lister reports.
# KAVRIN_MOUSE_LARGE_MB sets the size of the large folder (default 400).
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
[ $# -eq 4 ] || { echo "usage: $0 KAVRIN_EXE PREFIX WORKDIR WINLIST" >&2; exit 2; }
WINLIST=$(realpath "$4")
gui_program_args "$1" "$2" "$3"
LARGE_MB=${KAVRIN_MOUSE_LARGE_MB:-400}
rm -rf "$WORK/gui" "$WORK"/mouse-*.png "$WORK"/mouse-log.txt*
export GUI_DIR=$WORK/gui

started=$(gui_now_ms)
step() { echo "mouse: $(($(gui_now_ms) - started))ms $*"; }
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/mouse-fail.png" || true
  if gui_wait_exit 0 2>/dev/null; then echo "  kavrin exited with code $GUI_APP_STATUS" >&2; fi
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
clip_text() { gui_clip_read | tr -d '\r'; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/mouse-log.txt")
SCREEN=$WORK/mouse-log.txt.screen

# screen_value KEY: the fields after KEY on its line of the last screen.
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
# screen_row TEXT: the first row whose text contains TEXT.
screen_row() { awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ && index($2, t) { print $1; exit }' "$SCREEN"; }
# screen_column ROW TEXT: the column where TEXT starts in the row.
screen_column() {
  awk -F'\t' -v r="$1" -v t="$2" '$1 == r { print index($2, t) - 1; exit }' "$SCREEN"
}
top_line() { screen_value top; }
# read_top: TOP_NOW, the top line of the last screen, read without starting a process (the surf
# reads it after every move).
read_top() {
  local key value rest
  TOP_NOW=""
  while IFS=$'\t' read -r key value rest; do
    [ "$key" = top ] && { TOP_NOW=$value; return 0; }
  done <"$SCREEN"
  return 1
}
started_up() { grep -q "^\[test\] " "$WORK/mouse-log.txt" 2>/dev/null; }
# top_still SECONDS: true once the top line has not moved for SECONDS, looking for at most
# 60 s; the fly over the text moves it every 30 ms while it runs.
top_still() {
  local hold end since last now
  hold=$(_gui_ms "$1")
  end=$(($(gui_now_ms) + 60000))
  last=$(top_line)
  since=$(gui_now_ms)
  while now=$(gui_now_ms) && [ "$now" -lt "$end" ]; do
    if [ "$(top_line)" != "$last" ]; then
      last=$(top_line)
      since=$now
    elif [ $((now - since)) -ge "$hold" ]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The view window's screen origin and the text geometry.
geometry() {
  local rect
  rect=$("$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" 2>/dev/null | tr -d '\r' |
    awk '$2 == "class=Kavrin" { r = $NF } END { print r }' | sed 's/.*rect=//')
  [ -n "$rect" ] || return 1
  IFS=, read -r VX VY VW VH <<<"$rect"
  read -r LEFT TOP LH CW ROWS <<<"$(screen_value geometry)"
  [ "${LH:-0}" -gt 0 ] && [ "${CW:-0}" -gt 0 ]
}
# cell X Y of the middle of a cell on the screen.
cell() { echo "$((VX + LEFT + $2 * CW + CW / 2)) $((VY + TOP + $1 * LH + LH / 2))"; }
move_to() { local xy; xy=$(cell "$1" "$2"); xdotool mousemove ${xy% *} ${xy#* }; }

data=$WORK/mouse-data
rm -rf "$data"
mkdir -p "$data"
printf 'the quick_brown9 fox jumps\nalpha hello one\nnothing here\nsay hello again\n' >"$data/a.txt"
for i in $(seq -w 1 10000); do echo "row $i of many"; done >"$data/n.txt"

# The program runs in a folder of its own, with "scrollnobook" on: the bookmark list hides while
# the text moves, and showing it again (Ctrl+Q) resets the surf's motion only. With
# "wordshowdelay" the word under the pointer while Alt is held is highlighted after the delay.
mkdir -p "$WORK/mouse-run"
printf 'config-version 170\r\nscrollnobook yes\r\nwordshowdelay 300\r\n' >"$WORK/mouse-run/kavrin-config.txt"
gui_start_display
cd "$WORK/mouse-run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$data")"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|mouse-data' 60) || fail "no kavrin window"
gui_wait_for 'grep -q "^using config file:" "$WORK/mouse-log.txt" 2>/dev/null' 30 ||
  fail "the configuration file was not read: $(head -n 3 "$WORK/mouse-log.txt" 2>/dev/null)"
gui_wait_for started_up 60 || fail "start-up did not end"
gui_wait_for '[ -n "$(screen_row "quick_brown9")" ]' 30 || fail "no paint of the loaded folder: $(head -n 12 "$SCREEN")"
gui_wait_for geometry 60 ||
  fail "no view geometry: $(screen_value geometry), $("$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" 2>/dev/null | head)"
step "view at $VX,$VY ${VW}x$VH, text at $LEFT,$TOP, cells ${CW}x$LH, $ROWS rows"
gui_focus "$wid"

# Alt held with the pointer resting on "hello" highlights every "hello" on the screen after the
# delay; another word moves the highlight to it, and without Alt it goes.
word_cells() { screen_value wordmarks; }
cells_of() { # cells_of TEXT: "row:column+length" of each TEXT on the screen
  awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ { s = $2; at = 0
      while ((i = index(s, t)) > 0) { printf "%s%d:%d+%d", out++ ? "," : "", $1, at + i - 1, length(t)
        s = substr(s, i + length(t)); at += i - 1 + length(t) } }' "$SCREEN"
}
hello_cells=$(cells_of hello)
[ "$(echo "$hello_cells" | tr ',' '\n' | wc -l)" = 2 ] || fail "two hellos expected on the screen: $hello_cells"
[ -z "$(word_cells)" ] || fail "a word is highlighted before Alt: $(word_cells)"
row=$(screen_row "alpha hello one")
column=$(screen_column "$row" "hello")
xdotool keydown alt
move_to "$row" $((column + 2))
gui_wait_for '[ "$(word_cells)" = "$hello_cells" ]' 30 ||
  { xdotool keyup alt; fail "Alt over hello highlighted '$(word_cells)', not $hello_cells"; }
gui_screenshot "$WORK/mouse-altword.png" "$wid"
step "Alt over hello highlighted $(word_cells)"
column=$(screen_column "$row" "one")
move_to "$row" $((column + 1))
gui_wait_for '[ "$(word_cells)" = "$(cells_of one)" ]' 30 ||
  { xdotool keyup alt; fail "Alt over one highlighted '$(word_cells)', not $(cells_of one)"; }
xdotool keyup alt
move_to "$row" $((column + 2))
gui_wait_for '[ -z "$(word_cells)" ]' 30 || fail "the highlight stayed without Alt: $(word_cells)"
step "another word moved the highlight, and without Alt it went"

# A Ctrl-drag over "quick_brown9 fox" and the release of Ctrl copy exactly that phrase.
row=$(screen_row "quick_brown9")
[ -n "$row" ] || fail "the phrase is not on the screen: $(head -n 12 "$SCREEN")"
from=$(screen_column "$row" "quick_brown9")
to=$(screen_column "$row" "fox")
xdotool keydown ctrl
move_to "$row" $((from + 3))
xdotool mousedown 1
gui_wait_for '[ -n "$(screen_value selection)" ]' 30 || fail "the Ctrl-press started no selection"
move_to "$row" $((to + 1))
gui_wait_for 'screen_value selection | grep -q fox' 30 ||
  fail "the Ctrl-drag did not reach fox: selection '$(screen_value selection)'"
# The button's release shows nothing; it reaches the program before the release of Ctrl.
xdotool mouseup 1
xdotool keyup ctrl
gui_wait_for '[ "$(clip_text)" = "quick_brown9 fox" ]' 30 || fail "Ctrl-drag copied '$(clip_text)'"
step "a Ctrl-drag copied '$(clip_text)'"

# Two Ctrl taps with the mouse resting on "hello" highlight it. The program takes the taps as a
# double tap when each is released within a second of the one before, at the place the mouse
# moved to before them; the move and the keys reach it in the order they were sent.
row=$(screen_row "alpha hello one")
column=$(screen_column "$row" "hello")
move_to "$row" $((column + 1))
xdotool key ctrl ctrl
gui_wait_for 'screen_value highlights | grep -qw hello' 30 ||
  fail "the double Ctrl highlighted nothing: '$(screen_value highlights)'"
gui_screenshot "$WORK/mouse-highlight.png" "$wid"
step "a double Ctrl highlighted '$(screen_value highlights)'"

# Three wheel notches down fly the text on and settle on a whole row.
gui_key "$wid" ctrl+Home
gui_wait_for '[ "$(top_line)" = 0 ]' 30 || fail "Ctrl+Home did not show the start: top line $(top_line)"
move_to 8 5
before=$(top_line)
xdotool click --repeat 3 --delay 40 5
gui_wait_for '[ "$(top_line)" -gt "$before" ]' 30 || fail "the wheel did not scroll from $before"
# Settled: the top line keeps still for a second, over thirty steps of the fly.
top_still 1 || fail "the fly did not settle within 60 s: at line $(top_line)"
after=$(top_line)
top_still 0.5 && [ "$(top_line)" = "$after" ] || fail "the fly did not settle: $after, then $(top_line)"
step "three notches flew from line $before to $after"

# The scrollbar: its thumb, where the paint placed it (the screen's button line), pressed and
# dragged to the middle of its column shows the middle of the text.
total=$(grep -c . "$data/n.txt")
read -r TX TY TW TH <<<"$(awk -F'\t' '$1 == "button" && $2 == "scrollbarthumb" { print $3, $4, $5, $6; exit }' "$SCREEN")"
[ -n "${TH:-}" ] || fail "the paint placed no scrollbar thumb"
sx=$((VX + TX + TW / 2))
in_middle() { [ "$(top_line)" -gt $((total * 35 / 100)) ] && [ "$(top_line)" -lt $((total * 65 / 100)) ]; }
xdotool mousemove "$sx" $((VY + TY + TH / 2)) mousedown 1
xdotool mousemove "$sx" $((VY + VH / 2))
xdotool mousemove "$sx" $((VY + VH / 2 + 1))
gui_wait_for in_middle 30 || fail "the scrollbar middle shows line $(top_line) of $total"
xdotool mouseup 1
middle=$(top_line)
in_middle || fail "the scrollbar middle shows line $middle of $total after the release"
step "the scrollbar middle shows line $middle"
gui_key "$wid" ctrl+End
gui_wait_for '[ -n "$(screen_row "row 10000 of many")" ]' 30 || fail "Ctrl+End did not show the last line"
middle=$(top_line)

# Ctrl+Q twice hides the bookmark list and shows it again; the surf below still moves.
gui_key "$wid" ctrl+q
gui_key "$wid" ctrl+q

# A surf: dragging upwards over the text moves towards its start, faster as it goes on. The
# speed grows with each move the program takes, and moves that pile up while it is busy reach it
# as one: each move waits for the line it surfed to, in rounds of ten. The first move only starts
# the surf.
move_to 10 20
xdotool mousedown 1
xdotool mousemove_relative -- 0 -3
last=$(top_line)
steps=""
for i in 1 2 3 4 5 6 7 8; do
  for j in 1 2 3 4 5 6 7 8 9 10; do
    read_top
    from=$TOP_NOW
    xdotool mousemove_relative -- 0 -3
    gui_wait_for 'read_top && [ "$TOP_NOW" -lt "$from" ]' 30 0.02 ||
      { xdotool mouseup 1; fail "surf move $j of round $i did not move the text from line $from"; }
  done
  now=$TOP_NOW
  steps="$steps $((last - now))"
  last=$now
done
xdotool mouseup 1
read -r -a moved <<<"$steps"
[ "${moved[0]}" -ge 0 ] && [ "$((moved[6] + moved[7]))" -gt "$((moved[0] + moved[1]))" ] ||
  fail "the surf did not speed up: lines per round$steps"
[ "$last" -lt "$middle" ] || fail "the surf did not move towards the start: $middle -> $last"
step "a surf upwards moved$steps lines per round"

# A click on a row of the filtered result view opens its line in the normal view.
gui_type "$wid" "hello"
gui_wait_for '[ "$(screen_value mode)" = filtered ]' 30 || fail "typing did not filter: $(screen_value mode)"
gui_wait_for '[ -n "$(screen_row "say hello again")" ]' 30 || fail "no filtered row: $(head -n 12 "$SCREEN")"
row=$(screen_row "say hello again")
move_to "$row" 2
xdotool click 1
gui_wait_for '[ "$(screen_value mode)" = normal ]' 30 || fail "the click did not open the row"
gui_wait_for '[ -n "$(screen_row "say hello again")" ]' 30 || fail "the opened line is not shown"
gui_screenshot "$WORK/mouse-opened.png" "$wid"
step "a click on a filtered row opened it at line $(top_line)"

gui_key "$wid" shift+Escape
gui_wait_exit 30 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# The mouse while a large folder loads: nothing it does stops the program.
large=$WORK/mouse-large
if [ "$(cat "$large/.size" 2>/dev/null)" != "$LARGE_MB" ]; then
  rm -rf "$large"
  mkdir -p "$large"
  python3 - "$large" "$LARGE_MB" <<'PY'
import os, random, sys
folder, mb = sys.argv[1], int(sys.argv[2])
words = "alpha beta gamma delta return int value the of text store line hello".split()
rnd = random.Random(7)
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
rm -f "$WORK/mouse-log.txt" "$SCREEN"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$large")"
wid=$(gui_wait_window 'Kavrin|mouse-large' 60) || fail "no kavrin window for the large folder"
# Where the text lies on the screen comes from the first paint of the load ("text" gives the
# text origin in screen pixels): the window lister may take longer than the load.
text_origin() {
  [ -f "$SCREEN" ] || return 1
  read -r VX VY CW LH <<<"$(screen_value text)"
  VW=0 VH=0 LEFT=0 TOP=0
  [ "${LH:-0}" -gt 0 ] && [ "${CW:-0}" -gt 0 ]
}
gui_wait_for text_origin 60 || fail "no view geometry during the load"
started_up && loading="had ended" || loading="still ran"
for round in 1 2 3; do
  move_to 6 10
  xdotool click 1 click 3 click 2
  xdotool keydown ctrl mousedown 1
  move_to 6 30
  xdotool mouseup 1 keyup ctrl
  xdotool mousedown 1
  move_to 2 10
  xdotool mouseup 1 click --repeat 3 5 click --repeat 3 4
  _gui_alive "$GUI_APP_PID" || fail "kavrin ended under the mouse during the load (round $round)"
done
gui_wait_for started_up 120 || fail "the load did not end"
_gui_alive "$GUI_APP_PID" || fail "kavrin ended after the load"
texts=$(sed -n 's/^\[test\] .* texts=\([0-9]*\) .*/\1/p' "$WORK/mouse-log.txt")
[ "${texts:-0}" = 200 ] || fail "the load under the mouse took $texts of 200 texts"
step "the mouse during the load changed nothing: $texts texts loaded (the load $loading when the mouse began)"
# A right click on a word searched it in a new right view; each Shift+Escape sent to the frame
# closes one view until the last one ends the program.
views() { "$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" 2>/dev/null | tr -d '\r' | grep -c ' class=Kavrin ' || true; }
for attempt in 1 2 3; do
  open=$(views)
  gui_key "$wid" shift+Escape
  gui_wait_for '! _gui_alive "$GUI_APP_PID" || [ "$(views)" -lt "$open" ]' 30 || break
  _gui_alive "$GUI_APP_PID" || break
done
gui_wait_exit 0 2>/dev/null || true
_gui_alive "$GUI_APP_PID" && fail "kavrin did not end on Shift+Escape after the large load"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS after the large load"
echo "kavrin mouse: ok"
