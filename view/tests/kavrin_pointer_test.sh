#!/bin/bash
# view/tests/kavrin_pointer_test.sh EXE PREFIX WORK WINLIST SRC - the pointer over titles,
# edited texts, the side bookmarks and two views, in the real window (trace mode on):
# Ctrl and a click on a word of the title row copy that word; a double click while editing
# selects the word under the pointer behind a TAB; a bookmark list pasted with Ctrl+V shows in
# the side list, its add buttons end the list, and the side bar stands below it, also while the
# list hides as the text moves, and goes up when Ctrl+Q hides the list; the
# side bar's back icon in a filtered view steps back in that view; with two views the second shows
# the bookmarks button of the open set, the text over the bookmarks follows the pointer and the
# list's toggle keeps the list, a surf with the line match on recomposes both views, and the edit
# buttons of the view beside an edited text give the trace caption.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

DATA=$WORK/run/data
mkdir -p "$DATA"
{ printf 'alpha\tbeta gamma\r\n'; for k in $(seq 2 120); do printf 'quokka row %s\r\n' "$k"; done; } >"$DATA/quokka.txt"
for k in $(seq 1 60); do printf 'zulu row %s\r\n' "$k"; done >"$DATA/zulu.txt"
SCREEN=$WORK/log.txt.screen
# use_view N: the checks after it read the screen that view N painted last.
use_view() { SCREEN=$WORK/log.txt.screen$1; }
# Without assistance mode the title stands in the first row; no bookmark set opens at start;
# the list hides while the text moves; no automatic filtering.
printf 'config-version 170\r\nassist no\r\nstartbmset 0\r\nscrollnobook yes\r\nautofilter no\r\n' >"$WORK/run/kavrin-config.txt"
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60

# point_at X Y: moves the pointer there and waits until the display has it there; the program
# sees the move before any click or move sent after it.
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}
field() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN" 2>/dev/null; }
# row_of TEXT: the first screen row whose text begins with TEXT.
row_of() { awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ && index($2, t) == 1 { print $1; exit }' "$SCREEN"; }
# column_of ROW TEXT: where TEXT starts in the row.
column_of() { awk -F'\t' -v r="$1" -v t="$2" '$1 == r { print index($2, t) - 1; exit }' "$SCREEN"; }
# button NAME: its left, top, width and height in the last painted view.
button() { grep -m1 "^button	$1	" "$SCREEN" | cut -f3- | tr '\t' ' '; }
# The number of view windows on the screen.
views() { windows | grep -c '^1 class=Kavrin ' || true; }
# at N ROW COLUMN: screen pixels of the middle of a cell of view N.
at() {
  local ox oy gx gy lh cw
  origin_xy "$1"
  read -r gx gy lh cw _ <<<"$(field geometry)"
  echo "$((ox + gx + $3 * cw + cw / 2)) $((oy + gy + $2 * lh + lh / 2))"
}
# at_button N NAME [DX DY]: screen pixels within the named button of view N.
at_button() {
  local ox oy bx by bw bh
  origin_xy "$1"
  read -r bx by bw bh <<<"$(button "$2")"
  [ -n "${bh:-}" ] || return 1
  echo "$((ox + bx + ${3:-$((bw / 2))})) $((oy + by + ${4:-$((bh / 2))}))"
}
clip_text() { gui_clip_read | tr -d '\r'; }

gui_start_display
start -trace -area "20:20:1200:800" "Z:${DATA//\//\\}"
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window"
gui_wait_for log_ready "$WAIT" || fail "no start-up log"
gui_wait_for '[ -n "$(row_of "alpha")" ]' "$WAIT" || fail "the texts were not painted"

# 1. The title in the first row: Ctrl and a click on its word "quokka" copy that word when Ctrl
# is released (not the whole row).
gui_key "$frame" Down Down Down Down Down
gui_wait_for 'awk -F"\t" "\$1 == 0" "$SCREEN" | grep -q "quokka\.txt"' "$WAIT" ||
  fail "no title in the first row: $(grep -P '^0\t' "$SCREEN")"
column=$(column_of 0 "quokka.txt")
gui_clip_offer "nothing yet" || fail "no clipboard"
read -r x y <<<"$(at 1 0 $((column + 2)))"
point_at "$x" "$y"
xdotool keydown ctrl click 1
gui_wait_for '[ "$(field selection)" = quokka ]' "$WAIT" ||
  { xdotool keyup ctrl; fail "Ctrl and the click selected '$(field selection)' in the title"; }
xdotool keyup ctrl
gui_wait_for '[ "$(clip_text)" = quokka ]' "$WAIT" || fail "the title's word was not copied: '$(clip_text)'"

# 2. Editing: a double click on "gamma" begins the edit there; a second double click selects
# the word under the pointer, which stands behind a TAB: the selection holds exactly it.
gui_key "$frame" ctrl+shift+Home
gui_wait_for '[ -n "$(row_of "alpha")" ]' "$WAIT" || fail "Ctrl+Shift+Home did not show the start"
row=$(row_of "alpha")
column=$(column_of "$row" "gamma")
read -r x y <<<"$(at 1 "$row" $((column + 2)))"
point_at "$x" "$y"
xdotool click --repeat 2 --delay 80 1
gui_wait_for 'grep -q "^editing	" "$SCREEN"' "$WAIT" || fail "the double click began no edit"
point_at $((x + 1)) "$y"
xdotool click --repeat 2 --delay 80 1
gui_wait_for '[ "$(field selection)" = gamma ]' "$WAIT" ||
  fail "the double click while editing selected '$(field selection)'"
gui_wait_settled "$frame" "$WAIT" || fail "the edited selection was not painted"
gui_screenshot "$WORK/pointer-editselection.png"
gui_key "$frame" ctrl+e
gui_wait_for '! grep -q "^editing	" "$SCREEN"' "$WAIT" || fail "Ctrl+E did not end the edit"

# 3. The side bar's back icon in a filtered view steps back in this view; no view is added.
gui_type "$frame" "quokka row 1"
gui_key "$frame" ctrl+a
gui_wait_for '[ "$(field mode)" = filtered ]' "$WAIT" || fail "Ctrl+A did not filter: $(field mode)"
origin_xy 1
IFS=, read -r _ _ vw _ <<<"$(windows | grep '^1 class=Kavrin ' | head -n1 | sed 's/.* rect=//')"
side_near() { local x; for x in $((vw - 300)) $((vw - 200)) $((vw - 120)); do point_at $((ox + x)) $((oy + "$1")); done; }
side_near 120
gui_wait_for '[ -n "$(button backbutton)" ]' "$WAIT" || fail "no side bar in the filtered view"
read -r x y <<<"$(at_button 1 backbutton)"
point_at "$x" "$y"
xdotool click 1
gui_wait_for '[ "$(field mode)" = normal ]' "$WAIT" || fail "the back icon left the filtered view in $(field mode)"
[ "$(views)" = 1 ] || fail "the back icon in the filtered view made $(views) views"

# 4. Two views: the second, not wide, shows the bookmarks button for the open set (set 1, which
# start-up opens).
gui_wait_for '[ -n "$(button newviewbutton)" ]' "$WAIT" || fail "no new-view button"
read -r x y <<<"$(at_button 1 newviewbutton)"
point_at "$x" "$y"
xdotool click 1
gui_wait_for '[ "$(views)" = 2 ]' "$WAIT" || fail "the new-view button made $(views) views"
read -r x y <<<"$(at 2 10 5)"
point_at "$x" "$y"
xdotool click 1
use_view 2
gui_wait_for '[ -n "$(button bookmarksbutton)" ]' "$WAIT" ||
  fail "view 2 shows no bookmarks button with set $(field bmset) open"
[ "$(field bmset)" = 1 ] || fail "set 1 is not open: $(field bmset)"

# 5. A bookmark list pasted with Ctrl+V goes into the open set and shows in the side list of the
# second view.
TITLE='quokka row 10 [ line 10 in quokka.txt ]'
gui_clip_offer $':kavrin-bookmarks,1.0\r\n'"$TITLE"$'\r\nend' || fail "xclip does not offer the list"
gui_key "$frame" ctrl+v
gui_wait_for '[ "$(field bmset)" = 1 ] && grep -qxF "bookmark	0	$TITLE" "$SCREEN"' "$WAIT" ||
  fail "the pasted list: set $(field bmset), $(grep '^bookmark' "$SCREEN")"
# The list hid itself while the text moved (the clicks and double clicks before armed the surf);
# it shows again once the pointer comes over its place at the right edge.
IFS=, read -r ox oy vw _ <<<"$(windows | grep '^1 class=Kavrin ' | sed -n 2p | sed 's/.* rect=//')"
point_at $((ox + vw - 120)) $((oy + 60))
point_at $((ox + vw - 121)) $((oy + 61))
gui_wait_for '[ -n "$(field bookmarklist)" ]' "$WAIT" || fail "view 2 shows no side list"

# 6. With one entry the list ends below its add buttons, and the side bar stands below it.
read -r lx ly lr lb <<<"$(field bookmarklist)"
[ -n "${lb:-}" ] || fail "no side bookmark list in view 2"
read -r ax ay aw ah <<<"$(button addscriptcallbutton)"
[ -n "${ah:-}" ] || fail "no add button below the list"
[ "$lb" = $((ay + 19)) ] || fail "the list ends at $lb, its add buttons at $ay"
gui_wait_settled "$frame" "$WAIT" || fail "the list was not painted"
gui_screenshot "$WORK/pointer-list.png"

# 7. Over the bookmarks the text gives way to them; leaving them downwards lets the text over
# them again, leaving them sideways keeps them; reaching the list's toggle from a bookmark keeps
# them too (text over bookmarks on: Ctrl+Shift+Q).
gui_logs_after "$WORK/log.txt" "text over bookmarks enabled." gui_key "$frame" ctrl+shift+q ||
  fail "Ctrl+Shift+Q did not allow text over the bookmarks"
origin_xy 2
bookrow_y=$((oy + ly + 3))
point_at $((ox + (lx + lr) / 2)) "$bookrow_y"
gui_wait_for '[ "$(field booktext)" = 1 ]' "$WAIT" || fail "over the bookmark the state is $(field booktext)"
point_at $((ox + (lx + lr) / 2)) $((oy + lb + 80))
gui_wait_for '[ "$(field booktext)" = 0 ]' "$WAIT" || fail "leaving downwards left the state at $(field booktext)"
point_at $((ox + (lx + lr) / 2)) "$bookrow_y"
gui_wait_for '[ "$(field booktext)" = 1 ]' "$WAIT" || fail "back over the bookmark the state is $(field booktext)"
read -r tx ty tw th <<<"$(button bookmarkscrollbutton)"
[ -n "${th:-}" ] || fail "no list toggle in view 2"
[ "$tx" -lt "$lr" ] || fail "the list toggle lies beside the column ($tx, column to $lr)"
point_at $((ox + tx + 2)) $((oy + ty + th / 2))
gui_wait_for '[ "$(field booktext)" = 2 ]' "$WAIT" || fail "the list toggle did not keep the list: $(field booktext)"
point_at $((ox + (lx + lr) / 2)) $((oy + lb + 80))
gui_wait_settled "$frame" "$WAIT" || fail "the kept list was not painted"
[ "$(field booktext)" = 2 ] || fail "leaving the kept list downwards gave $(field booktext)"

# 8. The side bar stands below the list; Ctrl+Q hides the list and the bar goes up; again shows
# it. The bar shows near the right edge of the active view.
IFS=, read -r _ _ vw _ <<<"$(windows | grep '^1 class=Kavrin ' | sed -n 2p | sed 's/.* rect=//')"
side_near $((lb + 90))
gui_wait_for '[ -n "$(button backbutton)" ]' "$WAIT" || fail "no side bar below the list"
read -r _ back_top _ _ <<<"$(button backbutton)"
[ "$back_top" -gt "$lb" ] || fail "the side bar (top $back_top) is not below the list (bottom $lb)"
gui_key "$frame" ctrl+q
gui_wait_for '[ -z "$(field bookmarklist)" ]' "$WAIT" || fail "Ctrl+Q did not hide the list"
side_near 100
gui_wait_for '[ -n "$(button backbutton)" ] && [ "$(button backbutton | cut -d" " -f2)" -lt "$ly" ]' "$WAIT" ||
  fail "with the list hidden the side bar stays at $(button backbutton)"
gui_key "$frame" ctrl+q
gui_wait_for '[ -n "$(field bookmarklist)" ]' "$WAIT" || fail "Ctrl+Q again did not show the list"

# 9. The wheel moves the text: the list hides while it moves, the side bar stays below its rows.
side_near $((lb + 90))
gui_wait_for '[ -n "$(button backbutton)" ]' "$WAIT" || fail "no side bar before the wheel"
xdotool click --repeat 3 --delay 40 5
gui_wait_for '[ -z "$(field bookmarklist)" ] && [ -n "$(button backbutton)" ]' "$WAIT" ||
  fail "the list did not hide while the text moved: $(field bookmarklist)"
# The bar keeps the list's rows above it: their top is taken as the panel's with the set row
# (48 without assistance mode), where the shown list in a view this narrow starts at $ly.
read -r _ hidden_top _ _ <<<"$(button backbutton)"
[ "$hidden_top" = $((back_top - ly + 48)) ] ||
  fail "the side bar went from $back_top to $hidden_top under the hidden list (rows at $ly)"
gui_wait_settled "$frame" "$WAIT" || fail "the hidden list was not painted"
gui_screenshot "$WORK/pointer-hiddenlist.png"

# 10. The line match: a surf in view 1 recomposes view 2 too once the match is on (Ctrl+L),
# not before.
composed2() { field composed | cut -d' ' -f2; }
# surf_view1: four surf steps upwards in view 1. Moves that pile up while the program is busy
# reach it as one, and the first move it takes only starts the surf: a step moves the pointer
# up again each two seconds until view 1 stands on a line above the one before it (a move more
# than needed only makes one step more).
surf_view1() {
  local x y i n from
  read -r x y <<<"$(at 1 20 10)"
  point_at "$x" "$y"
  xdotool mousedown 1
  xdotool mousemove_relative -- 0 -3
  for i in 1 2 3 4; do
    from=$(field top)
    n=0
    until [ "$(field top)" -lt "$from" ]; do
      n=$((n + 1))
      [ "$n" -le 30 ] || { xdotool mouseup 1; fail "surf step $i did not move view 1 from line $from: $(grep -E '^(top|selection|message|current)	' "$SCREEN" | tr '\t\n' ' /')"; }
      xdotool mousemove_relative -- 0 -3
      gui_wait_for '[ "$(field top)" -lt "$from" ]' 2 || true
    done
  done
  xdotool mouseup 1
}
read -r x y <<<"$(at 1 20 10)"
point_at "$x" "$y"
xdotool click 1
use_view 1
gui_key "$frame" ctrl+shift+End
gui_wait_settled "$frame" "$WAIT" || fail "view 1 was not painted at the end"
before=$(composed2)
top_before=$(field top)
surf_view1
gui_wait_for '[ "$(field top)" != "$top_before" ]' "$WAIT" || fail "the surf did not move view 1"
gui_wait_settled "$frame" "$WAIT" || fail "the surf was not painted"
[ "$(composed2)" = "$before" ] || fail "a surf without the line match recomposed view 2: $before -> $(composed2)"
gui_key "$frame" ctrl+l
gui_wait_settled "$frame" "$WAIT" || fail "the line match was not painted"
before=$(composed2)
top_before=$(field top)
surf_view1
gui_wait_for '[ "$(field top)" != "$top_before" ] && [ "$(composed2)" -gt $((before + 2)) ]' "$WAIT" ||
  fail "a surf with the line match on recomposed view 2 $(($(composed2) - before)) times"
gui_key "$frame" ctrl+l

# 11. Edited text beside: view 1 edits quokka.txt with a change, view 2 is active and not
# editing; its edit buttons are captioned with the edited texts and the open edit buffers.
gui_key "$frame" ctrl+shift+Home
gui_wait_for '[ -n "$(row_of "quokka row 2")" ]' "$WAIT" || fail "no quokka row in view 1"
row=$(row_of "quokka row 2")
read -r x y <<<"$(at 1 "$row" 1)"
point_at "$x" "$y"
xdotool click --repeat 2 --delay 80 1
gui_wait_for 'grep -q "^editing	" "$SCREEN"' "$WAIT" || fail "no edit in view 1"
gui_type "$frame" "Z"
gui_wait_for 'grep -qP "^editing\t.*\t1$" "$SCREEN"' "$WAIT" || fail "the typed character changed nothing"
read -r x y <<<"$(at 2 12 5)"
point_at "$x" "$y"
xdotool click 1
use_view 2
gui_wait_for '[ "$(field editcaption)" = "1 chg, 1 edit" ]' "$WAIT" ||
  fail "view 2's edit caption: '$(field editcaption)'"
gui_wait_settled "$frame" "$WAIT" || fail "the caption was not painted"
gui_screenshot "$WORK/pointer-caption.png"
echo "kavrin pointer: ok"
