#!/bin/bash
# view/tests/kavrin_frame_test.sh EXE PREFIX WORK WINLIST SRC - the frame mode button with two
# and three views: a click takes the views out of the frame into windows of their own, and a
# second click brings them back; a right click gives them windows without a frame, also from
# windows with frames. After every switch each window answers a message and keys typed into
# each view reach that view. Leaving with two views asks whether the bookmarks go to their
# path: that box lies on top of the views and is seen in the screenshot.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/texts"
for i in 1 2 3; do
  { printf 'alpha beta %s\r\n' "$i"; for k in $(seq 1 40); do printf 'line %s of text %s\r\n' "$k" "$i"; done; } >"$WORK/run/texts/t$i.txt"
done
TEXTS="Z:${WORK//\//\\}\\run\\texts"
WAIT=60
gui_start_display

# The views stand side by side in their order, in the frame and outside it, and their titles
# follow the text under the pointer: view N is the Nth from the left.
# view_rect N: "x y w h" of view N's window.
view_rect() {
  windows | sed -n 's/^[01] class=Kavrin text=.* rect=\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    sort -n -k1,1 | sed -n "${1}p"
}

# client_of N: "x y" of the client area of view N, inside the frame or a window of its own.
client_of() {
  local rect x
  rect=$(view_rect "$1")
  [ -n "$rect" ] || return 1
  if windows | grep -q '^0 class=KavrinMasterFrame '; then
    echo "${rect% * *}"
    return 0
  fi
  # A window of its own may have a frame: its client area comes from the lister.
  x=${rect%% *}
  "$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" client Kavrin 2>/dev/null | tr -d '\r' |
    awk -v left="$x" '{ split($1, a, ","); print a[1], a[2] }' | sort -n -k1,1 |
    awk -v left="$x" '$1 >= left { print; exit }'
}

# view_wid N: the X window of view N outside the frame (the X window at its rectangle).
view_wid() {
  local rect w X Y WIDTH HEIGHT WINDOW SCREEN
  rect=$(view_rect "$1")
  [ -n "$rect" ] || return 1
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "$X $Y $WIDTH $HEIGHT" = "$rect" ] && { echo "$w"; return 0; }
  done
  return 1
}

# frame_wid: the X window of the frame, whose title follows its active view.
frame_wid() {
  local title
  title=$(windows | sed -n 's/^0 class=KavrinMasterFrame text=\(.*\) rect=.*/\1/p' | head -n1)
  [ -n "$title" ] || return 1
  gui_wait_window "^$title\$" "$WAIT"
}

# click_button N NAME [BUTTON]: clicks the named button of view N (1 left, 3 right), then takes
# the pointer back to the screen's corner, where no text renames a view.
click_button() {
  local screen=$WORK/log.txt.screen$1 name=$2 origin line x y
  gui_wait_for 'grep -q "^button	$name	" "$screen" 2>/dev/null' "$WAIT" || fail "view $1 has no $2"
  origin=$(client_of "$1") || fail "view $1 is not listed"
  line=$(grep "^button	$2	" "$screen" | head -n1)
  read -r x y <<<"$(awk -F'\t' -v o="$origin" 'BEGIN { split(o, a, " ") }
    { printf "%d %d\n", a[1] + $3 + $5 / 2, a[2] + $4 + $6 / 2 }' <<<"$line")"
  xdotool mousemove "$x" "$y"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$x y:$y "* ]]' "$WAIT" ||
    fail "the pointer did not move to $x,$y"
  xdotool click "${3:-1}"
  xdotool mousemove 0 0
}

# views_listed MODE N: the window lister shows N views, as children of the frame ("frame") or
# as windows of their own ("own"), and no frame in the second case.
views_listed() {
  local list
  list=$(windows) || return 1
  if [ "$1" = frame ]; then
    [ "$(grep -c '^1 class=Kavrin ' <<<"$list")" = "$2" ] && grep -q '^0 class=KavrinMasterFrame ' <<<"$list"
  else
    [ "$(grep -c '^0 class=Kavrin ' <<<"$list")" = "$2" ] && ! grep -q '^0 class=KavrinMasterFrame ' <<<"$list"
  fi
}

# all_answer: the frame (in the frame mode) or every window of a view (outside it) answers a
# message within 5 s.
all_answer() {
  local class=Kavrin out
  [ "$MODE" = frame ] && class=KavrinMasterFrame
  out=$("$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" answer "$class" 2>&1 | tr -d '\r') ||
    fail "the windows of class $class do not answer ($MODE): $out"
}

# keys_reach N WORD: WORD typed into view N shows in that view's find mask.
keys_reach() {
  local wid screen=$WORK/log.txt.screen$1 word=$2
  if [ "$MODE" = frame ]; then
    wid=$(frame_wid) || fail "no frame window"
    gui_refocus "$wid"
    local x y
    read -r x y <<<"$(client_of "$1")"
    # A click into the view's text makes it the frame's active view.
    xdotool mousemove $((x + 200)) $((y + 300)) click 1 mousemove 0 0
  else
    wid=$(view_wid "$1") || fail "no X window of view $1 at $(view_rect "$1"): $(windows)"
    gui_refocus "$wid"
  fi
  gui_key "$wid" BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  gui_type "$wid" "$2"
  gui_wait_for 'grep -q "$word" "$screen" 2>/dev/null' "$WAIT" ||
    fail "keys typed into view $1 ($MODE) did not reach it: $(grep -v '^[0-9]' "$screen" | head -n5)"
}

# check_views N MODE ROUND: N views are listed in MODE, all answer, keys reach each.
check_views() {
  MODE=$2
  local count=$1
  gui_wait_for 'views_listed "$MODE" "$count"' "$WAIT" || fail "not $1 views in mode $2: $(windows)"
  all_answer
  local i
  for i in $(seq 1 "$1"); do keys_reach "$i" "kv$3w$i"; done
  all_answer
}

for count in 2 3; do
  start -area 20:20:1200:800 "$TEXTS"
  gui_wait_window '^Kavrin$' 90 >/dev/null || fail "no frame window"
  gui_wait_for log_ready "$WAIT" || fail "no start-up log"
  for n in $(seq 2 "$count"); do
    click_button 1 newviewbutton
    gui_wait_for 'views_listed frame "$n"' "$WAIT" || fail "no view $n: $(windows)"
  done
  check_views "$count" frame "a$count"
  # Out of the frame: each view in a window of its own.
  click_button 1 framemodebutton
  check_views "$count" own "b$count"
  gui_screenshot "$WORK/kavrin-frame-own-$count.png"
  # Back into the frame.
  click_button 1 framemodebutton
  check_views "$count" frame "c$count"
  # A right click: windows without a frame, and back.
  click_button 1 framemodebutton 3
  check_views "$count" own "d$count"
  gui_screenshot "$WORK/kavrin-frame-overscan-$count.png"
  click_button 1 framemodebutton
  check_views "$count" frame "e$count"
  gui_screenshot "$WORK/kavrin-frame-back-$count.png"
  if [ "$count" = 2 ]; then
    # Two views leave from windows of their own, three from the frame.
    click_button 1 framemodebutton
    check_views "$count" own "f$count"
    # A right click on windows with frames goes through the frame to windows without one.
    click_button 1 framemodebutton 3
    check_views "$count" own "g$count"
    fw=$(view_wid 1) || fail "no X window of view 1"
    # A bookmark to save: leaving asks whether the set goes to its path, in a box on top.
    gui_clip_offer $':kavrin-bookmarks,1.0\r\nline 6 of text 1 [ line 7 in t1.txt ]\r\nend'
    gui_refocus "$fw"
    gui_key "$fw" ctrl+v
    gui_wait_for 'grep -q "^bookmark	0	" "$WORK/log.txt.screen1" 2>/dev/null' "$WAIT" ||
      fail "the pasted bookmark is not shown: $(grep -v '^[0-9]' "$WORK/log.txt.screen1" | head -n 3)"
  else
    fw=$(frame_wid) || fail "no frame window"
  fi
  gui_refocus "$fw"
  # Shift is held the way a hand holds it, through the whole press of Escape.
  xdotool keydown shift key Escape keyup shift
  if [ "$count" = 2 ]; then
    box=$(gui_wait_window '^save bookmarks to this path\?$' "$WAIT") || fail "no question at the exit"
    gui_wait_for '[ "$(top_window)" = "$box" ]' "$WAIT" ||
      fail "the question is not on top: top $(top_window), box $box; $(xwininfo -root -children | grep -v '1x1+')"
    gui_screenshot "$WORK/kavrin-frame-exit-question.png"
    gui_key "$box" Return
    gui_wait_for '[ -s "$WORK/run/zz-texts-bookmarks.1.knbm" ]' "$WAIT" || fail "Yes saved no bookmarks"
  fi
  gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
done
echo "kavrin frame: ok"
