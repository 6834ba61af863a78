#!/bin/bash
# view/tests/kavrin_chrome_test.sh EXE PREFIX WORK WINLIST SRC - the view chrome of a loaded
# folder: the recorded button rectangles lie inside the view and apart at three window sizes;
# hovering a button shows its balloon; left and right clicks on buttons of three kinds; the
# switch panel opens, flips a switch and closes when left; the side bar shows in the active view
# while the pointer is near it, and its end-of-file icon goes from the end of one text to the end
# of the next; its history icons show whether the history can step back or forward; the open
# button's load menu; Shift and a click on the setup button reads the configuration only once its
# file changed; a right click on the setup button offers the default configuration file
# when there is none; action buttons show their labels and after a click the ran sprite for half a
# second; without the side bar the top bar's history icons; the pointer over the open load menu
# stays with it; over a single text no control buttons.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/texts/sub"
# Each text is longer than a screen: the end-of-file icon has somewhere to go.
for i in 1 2 3; do
  { printf 'alpha beta %s\r\n' "$i"; for k in $(seq 1 80); do printf 'line %s of text %s\r\n' "$k" "$i"; done; } >"$WORK/run/texts/t$i.txt"
done
printf 'epsilon\r\n' >"$WORK/run/texts/sub/s.txt"
SCREEN=$WORK/log.txt.screen
# A copy of the program of its own: the settings the clicks change are written beside it at
# exit and reach no other test.
mkdir -p "$WORK/bin"
cp "$EXE" "$WORK/bin/kavrin.exe"
EXE=$WORK/bin/kavrin.exe

TEXTS="Z:${WORK//\//\\}\\run\\texts"
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60
gui_start_display

# point_at X Y: moves the pointer there and waits until the display has it there; the program
# sees the move before any click or move sent after it.
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}

# run_at W H: starts the program on the folder with a frame area of W x H.
run_at() {
  start -area "20:20:$1:$2" "$TEXTS"
  frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window"
  gui_wait_for log_ready "$WAIT" || fail "no start-up log"
  gui_wait_for 'grep -q "^button	closebutton	" "$SCREEN" 2>/dev/null' "$WAIT" || fail "no buttons painted"
}

# button_centre NAME: screen x and y of the middle of the named button, from the screen file.
button_centre() {
  local line
  line=$(grep "^button	$1	" "$SCREEN" | head -n1) || return 1
  origin_xy
  awk -F'\t' -v ox="$ox" -v oy="$oy" '{ printf "%d %d\n", ox + $3 + $5 / 2, oy + $4 + $6 / 2 }' <<<"$line"
}

# The rectangles of the screen file inside the client area W x H and none on top of another.
check_rects() {
  python3 - "$SCREEN" "$1" "$2" <<'PY'
import sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rects = []
for line in open(path, encoding="latin-1"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "button":
        rects.append((f[1], *map(int, f[2:6])))
bad = [r for r in rects if r[1] < 0 or r[2] < 0 or r[1] + r[3] > w or r[2] + r[4] > h]
# Neighbours placed closer than their sprites are wide (the artwork has margins).
allowed = {frozenset(p) for p in (("nextbutton2", "prevbutton2"),
                                  ("edithotkeysbutton", "addactionbutton"),
                                  ("addactionbutton", "addscopebutton"),
                                  ("filelistbutton2", "searchsettingsbutton"))}
over = [(a[0], b[0]) for i, a in enumerate(rects) for b in rects[i + 1:]
        if a[1] < b[1] + b[3] and b[1] < a[1] + a[3] and a[2] < b[2] + b[4] and b[2] < a[2] + a[4]
        and frozenset((a[0], b[0])) not in allowed]
need = {"closebutton", "openbutton", "casebutton", "scrollbarthumb", "filtertogglebutton"}
missing = need - {r[0] for r in rects}
if bad or over or missing or len(rects) < 15:
    print("outside:", bad, "overlapping:", over, "missing:", missing, "count:", len(rects))
    sys.exit(1)
PY
}

screen_top() { awk -F'\t' '$1 == "top" { print $2; exit }' "$SCREEN"; }
view_size() { windows | grep '^1 class=Kavrin ' | head -n1 | sed 's/.* rect=//' | cut -d, -f3,4; }

# 0. Over the intro text a wide view shows the intro panel with its three load boxes.
start -area "20:20:1000:700"
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window"
gui_wait_for 'grep -q "^button	openbutton2	" "$SCREEN" 2>/dev/null' "$WAIT" || fail "no intro panel"
for box in officebutton plaintextbutton loadsettingsbutton; do
  grep -q "^button	$box	" "$SCREEN" || fail "no $box on the intro panel"
done
gui_wait_settled "$frame" "$WAIT" || fail "the intro panel was not painted"
gui_screenshot "$WORK/kavrin-chrome-intro.png"
gui_key "$frame" shift+Escape
gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"

# 1. Three window sizes: the buttons are recorded inside the view and apart.
for size in "1200 800" "900 650" "700 520"; do
  # shellcheck disable=SC2086 # two numbers
  run_at $size
  gui_wait_for 'IFS=, read -r vw vh <<<"$(view_size)"; check_rects "$vw" "$vh" >/dev/null' "$WAIT" ||
    { IFS=, read -r vw vh <<<"$(view_size)"; fail "rectangles at $size: $(check_rects "$vw" "$vh")"; }
  gui_wait_settled "$frame" "$WAIT" || fail "the view at $size was not painted"
  gui_screenshot "$WORK/kavrin-chrome-${size// /x}.png"
  gui_key "$frame" shift+Escape
  gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"
done
run_at 1200 800

# 2. Hovering the search settings button shows its balloon within the hover delay, and leaving
# it takes the balloon away (the help
# counts in the active view: a click into the text activates it).
origin_xy
point_at $((ox + 300)) $((oy + 300))
xdotool click 1
# The hover delay is measured from an idle view: the click's paint is done first.
gui_wait_settled "$frame" "$WAIT" || fail "the view was not painted after the click"
read -r bx by <<<"$(button_centre searchsettingsbutton)" || fail "no search settings button"
point_at "$bx" "$by"
point_at "$((bx + 1))" "$by"
start_ms=$(gui_now_ms)
# Waits longer than the delay it checks, so that a late balloon is reported with its time.
gui_wait_for 'grep -q "^balloon	Change search settings$" "$SCREEN"' "$WAIT" 0.05 ||
  fail "no balloon: $(grep -E '^(panel|balloon)' "$SCREEN")"
elapsed=$(($(gui_now_ms) - start_ms))
[ "$elapsed" -lt 2500 ] || fail "balloon after $elapsed ms"
gui_wait_settled "$frame" "$WAIT" || fail "the balloon was not painted"
gui_screenshot "$WORK/kavrin-chrome-balloon.png"
# The pointer leaving the window takes the balloon away, well before its 10 s are over.
point_at 2 2
left_ms=$(gui_now_ms)
gui_wait_for 'grep -q "^panel	balloon	closed$" "$SCREEN"' "$WAIT" 0.05 ||
  fail "the balloon stays after the pointer left: $(grep -E '^(panel	balloon|balloon)' "$SCREEN")"
elapsed=$(($(gui_now_ms) - left_ms))
[ "$elapsed" -lt 5000 ] || fail "the balloon went $elapsed ms after the pointer left the window"

# click NAME BUTTON: moves onto the named button and clicks it (1 left, 3 right).
click() {
  local x y
  read -r x y <<<"$(button_centre "$1")" || fail "no button $1"
  point_at "$x" "$y"
  xdotool click "$2"
}

# 2a. The side bar of the active view: its icons show while the pointer comes near the right
# edge, and go when it leaves.
side_icons="everywherebutton upbutton narrowbutton filetopbutton fileendbutton backbutton"
side_shown() { local b; for b in $side_icons; do grep -q "^button	$b	" "$SCREEN" || return 1; done; }
side_gone() { ! grep -qE "^button	(everywhere|up|narrow|filetop|fileend)button	" "$SCREEN"; }
IFS=, read -r vw vh <<<"$(view_size)"
for x in $((vw - 300)) $((vw - 200)) $((vw - 120)) $((vw - 60)); do point_at $((ox + x)) $((oy + 120)); done
gui_wait_for side_shown "$WAIT" || fail "no side bar near the right edge: $(grep -c '^button' "$SCREEN") buttons"
gui_wait_settled "$frame" "$WAIT" || fail "the side bar was not painted"
gui_screenshot "$WORK/kavrin-chrome-sidebar.png"
point_at $((ox + 300)) $((oy + 300))
gui_wait_for side_gone "$WAIT" || fail "the side bar stayed after the pointer left it"

# 2b. The end-of-file icon: a click shows the end of the first text; after the pointer left the
# icon and came back, the next click shows the end of the second text, not its start.
for x in $((vw - 200)) $((vw - 60)); do point_at $((ox + x)) $((oy + 120)); done
gui_wait_for side_shown "$WAIT" || fail "no side bar for the end-of-file icon"
shows() { grep -qP "^\\d+\\t$1 ?$" "$SCREEN"; }
click fileendbutton 1
gui_wait_for 'shows "line 80 of text 1"' "$WAIT" || fail "the end-of-file icon did not show the end of t1: top $(screen_top)"
first_end=$(screen_top)
point_at $((ox + vw - 200)) $((oy + 120))
gui_wait_for side_shown "$WAIT" || fail "the side bar went beside the end-of-file icon"
click fileendbutton 1
gui_wait_for '[ "$(screen_top)" -gt "$first_end" ]' "$WAIT" || fail "the second click did not move on from $first_end"
gui_wait_for 'shows "line 80 of text 2"' "$WAIT" && ! shows "alpha beta 2" ||
  fail "the second click did not show the end of t2: top $(screen_top), $(grep -P '^\d+\t' "$SCREEN" | head -n 4)"

# 3. Left and right clicks on an option button, a top bar button and a status-line button.
# Their messages stay on the status line for half a second or so, which a busy machine may paint
# over before a check of the screen comes: they are read from the log, which the program renews
# at every paint.
# click_logs NAME BUTTON TEXT: clicks the named button; one more line of the log holds TEXT.
click_logs() {
  gui_logs_after "$WORK/log.txt" "$3" click "$1" "$2" ||
    fail "$1 $2: no new '$3' in the log; message: $(grep ^message "$SCREEN")"
}
click_logs casebutton 1 "case sensitive search."
click_logs casebutton 1 "ignoring case on search."
click_logs casebutton 3 "case sensitive word highlights"
click_logs reloadbutton 3 "auto reload on"
click_logs reloadbutton 3 "auto reload off"
click_logs tabsbutton 1 "TABs are shown in blue, spaces in yellow."
click_logs tabsbutton 3 "TABs highlighting off."

# 4. The switch panel: a left press opens it, a click on a box flips the switch and keeps it
# open, leaving closes it.
click searchsettingsbutton 1
gui_wait_for 'grep -q "^panel	switches	open$" "$SCREEN"' "$WAIT" || fail "switch panel not open"
box=$(grep '^switch	7	' "$SCREEN") || fail "no switch 7"
IFS=$'\t' read -r _ _ sx sy sw sh state label <<<"$box"
case "$label" in "high tabs" | "highlight tabs") ;; *) fail "switch 7 is $label" ;; esac
origin_xy
point_at $((ox + sx + sw / 2)) $((oy + sy + sh / 2))
xdotool click 1
want=$([ "$state" = on ] && echo off || echo on)
gui_wait_for 'grep -q "^switch	7	.*	$want	$label$" "$SCREEN"' "$WAIT" || fail "switch not flipped: $(grep '^switch	7' "$SCREEN")"
grep -q "^panel	switches	open$" "$SCREEN" || fail "panel closed by a box click"
gui_wait_settled "$frame" "$WAIT" || fail "the switch panel was not painted"
gui_screenshot "$WORK/kavrin-chrome-switches.png"
point_at $((ox + 20)) $((oy + 200))
gui_wait_for 'grep -q "^panel	switches	closed$" "$SCREEN"' "$WAIT" || fail "panel stays open after leaving"

# 5. A left click on the open button shows the load menu with five load and five append entries.
click openbutton 1
gui_wait_for 'grep -q "^panel	loadmenu	open$" "$SCREEN"' "$WAIT" || fail "no load menu"
[ "$(grep -c '^menuentry	[0-9]*	.*	load ' "$SCREEN")" = 5 ] || fail "load entries: $(grep ^menuentry "$SCREEN")"
[ "$(grep -c '^menuentry	[0-9]*	.*	append ' "$SCREEN")" = 5 ] || fail "append entries: $(grep ^menuentry "$SCREEN")"
gui_wait_settled "$frame" "$WAIT" || fail "the load menu was not painted"
gui_screenshot "$WORK/kavrin-chrome-loadmenu.png"

# 5a. The pointer over the open load menu stays with the menu: the text under it does not become
# the current file (its window title stays); off the menu it does. The view shows the start of t2 a few rows below the top, under the menu's entries,
# while the pointer rests on t1 beside the menu.
read -r _ _ ex ey _ <<<"$(grep -m1 "^menuentry	5	" "$SCREEN" | tr '\t' ' ')"
[ -n "${ey:-}" ] || fail "no fifth menu entry: $(grep ^menuentry "$SCREEN")"
read -r gx gy glh gcw _ <<<"$(awk -F'\t' '$1 == "geometry" { print $2, $3, $4, $5; exit }' "$SCREEN")"
entry_row=$(((ey + 5 - gy) / glh))
[ "$entry_row" -ge 5 ] || fail "the fifth menu entry is on row $entry_row"
origin_xy
point_at $((ox + 30)) $((oy + 400))
gui_wait_for 'grep -q "^panel	loadmenu	closed$" "$SCREEN"' "$WAIT" || fail "the load menu stays open off it"
current() { awk -F'\t' '$1 == "current" { print $2; exit }' "$SCREEN"; }
row_of() { awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ && index($2, t) == 1 { print $1; exit }' "$SCREEN"; }
# Ctrl+Home shows the start of the current text, t2 after the end-of-file icon's second click.
gui_key "$frame" ctrl+Home
gui_wait_for '[ -n "$(row_of "alpha beta 2")" ]' "$WAIT" ||
  fail "Ctrl+Home did not show the start of t2: top $(screen_top)"
while [ "$(row_of "alpha beta 2")" -gt "$entry_row" ]; do
  before=$(screen_top)
  gui_key "$frame" Down
  gui_wait_for '[ "$(screen_top)" != "$before" ]' "$WAIT" || fail "Down did not scroll from $before"
done
while [ "$(row_of "alpha beta 2")" -lt "$entry_row" ]; do
  before=$(screen_top)
  gui_key "$frame" Up
  gui_wait_for '[ "$(screen_top)" != "$before" ]' "$WAIT" || fail "Up did not scroll from $before"
done
t1_row=$(row_of "line 80 of text 1")
[ -n "$t1_row" ] || fail "no row of t1 above t2: $(grep -P '^\d+\t' "$SCREEN" | head -n 8)"
point_at $((ox + gx + gcw * 3)) $((oy + gy + glh * t1_row + glh / 2))
gui_wait_for '[[ "$(current)" == *t1.txt ]]' "$WAIT" || fail "t1 is not the current file: $(current)"
click openbutton 1
gui_wait_for 'grep -q "^panel	loadmenu	open$" "$SCREEN"' "$WAIT" || fail "no load menu over t2"
# The last load entry lies over a row of t2.
grep -qP "^$entry_row\t(line [0-9]+ of text 2|alpha beta 2)" "$SCREEN" ||
  fail "the fifth entry is not over t2: row $entry_row, $(grep -P "^$entry_row\t" "$SCREEN")"
# Resting on the entry brings its balloon; the text under the menu is not taken meanwhile.
title_before=$(xdotool getwindowname "$frame")
point_at $((ox + ex + 5)) $((oy + ey + 5))
point_at $((ox + ex + 6)) $((oy + ey + 5))
gui_wait_for 'grep -q "^panel	balloon	open$" "$SCREEN"' "$WAIT" || fail "no balloon over the menu entry"
grep -q "^panel	loadmenu	open$" "$SCREEN" || fail "the menu closed under the pointer"
[[ "$(current)" == *t1.txt ]] || fail "the text under the menu became the current file: $(current)"
[ "$(xdotool getwindowname "$frame")" = "$title_before" ] || fail "the title followed the text under the menu: $(xdotool getwindowname "$frame")"
gui_wait_settled "$frame" "$WAIT" || fail "the menu's balloon was not painted"
gui_screenshot "$WORK/kavrin-chrome-menuballoon.png"
# Off the menu, away from the balloon, the menu closes and the text under the pointer is taken.
point_at $((ox + ex - 250)) $((oy + ey + 5))
point_at $((ox + ex - 250)) $((oy + ey + 5 + glh))
gui_wait_for 'grep -q "^panel	loadmenu	closed$" "$SCREEN"' "$WAIT" || fail "the menu stays open after the pointer left it"
# The balloon that left takes the moves for a moment longer: the pointer moves on, a pixel up
# and down, until one of its moves reaches the text.
step=1
nudge() { xdotool mousemove_relative -- 0 "$step"; step=$((-step)); [[ "$(current)" == *t2.txt ]]; }
gui_wait_for nudge "$WAIT" 0.3 || fail "off the menu the text under the pointer was not taken: $(current)"

# 6. Shift and a left click on the setup button with the configuration unchanged: nothing is
# reloaded, and the log says so; once the file changed on disk, the same click reads it and
# says nothing more.
read -r x y <<<"$(button_centre optionsbutton)" || fail "no setup button"
point_at "$x" "$y"
shift_click() { xdotool keydown shift click 1 keyup shift; }
gui_logs_after "$WORK/log.txt" "no config changes to reload." shift_click ||
  fail "Shift+click on setup: $(grep -i 'config' "$WORK/log.txt" | tail -n 3)"
grep -qF "config file reloaded." "$WORK/log.txt" && fail "Shift+click on setup reloaded an unchanged configuration"
# The program runs on its built-in configuration: a file appears where it looks for one.
USED_CONFIG=$WORK/bin/kavrin-config.txt
[ ! -e "$USED_CONFIG" ] || fail "a configuration file before the reload: $USED_CONFIG"
printf 'config-version 170\r\ndragspeed 130\r\n' >"$USED_CONFIG"
gui_logs_after "$WORK/log.txt" "config file reloaded." shift_click ||
  fail "Shift+click on setup did not read the changed file: $(grep -i 'config' "$WORK/log.txt" | tail -n 3)"

# quit: Shift+Escape until the program ends; with a search typed into the mask, the first one
# may only end the typing.
quit() {
  local i
  for i in 1 2 3; do
    # Once the key went nowhere, the frame is given the focus anew.
    [ "$i" = 1 ] || gui_refocus "$frame" 2>/dev/null || true
    gui_key "$frame" shift+Escape 2>/dev/null || true
    gui_wait_exit 30 2>/dev/null && return 0
  done
  fail "still running after Shift+Escape"
}

# 6a. The side bar's history icons after a search: a step back, none forward.
sprite_of() { awk -F'\t' -v n="$1" '$1 == "sprite" && $2 == n { print $3 "," $4; exit }' "$SCREEN"; }
for x in $((vw - 200)) $((vw - 60)); do point_at $((ox + x)) $((oy + 120)); done
gui_wait_for side_shown "$WAIT" || fail "no side bar for the history icons"
gui_type "$frame" "alpha"
gui_wait_for '[ "$(sprite_of backbutton)" = 515,173 ]' "$WAIT" || fail "no step back after a search: $(sprite_of backbutton)"
[ "$(sprite_of forwardbutton)" = 561,149 ] || fail "a step forward after a search: $(sprite_of forwardbutton)"
gui_wait_settled "$frame" "$WAIT" || fail "the history icons were not painted"
gui_screenshot "$WORK/kavrin-chrome-history.png"
# Away from the icons (no balloon to close) the program ends.
point_at $((ox + 300)) $((oy + 300))
gui_wait_for 'grep -q "^panel	balloon	closed$" "$SCREEN"' "$WAIT" || fail "a balloon stays over the text"
quit
[ "$(grep -cF "no config changes to reload." "$WORK/log.txt")" = 1 ] ||
  fail "Shift+click on the changed file also said nothing changed: $(grep -i 'config' "$WORK/log.txt" | tail -n 4)"

# 7. A right click on the setup button without a configuration file offers the default file at
# the place it is looked for: No writes nothing, Yes writes it and opens it in notepad.
# The runs before wrote their settings at exit: the program starts without them here.
CONFIG_FILE=$WORK/bin/kavrin-config.txt
rm -f "$CONFIG_FILE"
run_at 1200 800
offer() { # offer KEY: right click on setup, the question comes, KEY answers it
  click optionsbutton 3
  box=$(gui_wait_window '^Create a config file\?$' "$WAIT") || fail "no offer to create the configuration file"
  gui_wait_settled "$box" "$WAIT" || fail "the offer was not painted"
  gui_key "$box" "$1"
  gui_wait_for '! xdotool search --onlyvisible --name "^Create a config file\?$" >/dev/null 2>&1' "$WAIT" ||
    fail "$1 did not answer the offer"
}
offer n
[ ! -e "$CONFIG_FILE" ] || fail "No wrote the configuration file"
offer y
gui_wait_for '[ -s "$CONFIG_FILE" ]' "$WAIT" || fail "Yes wrote no configuration file at $CONFIG_FILE"
head -n 5 "$CONFIG_FILE" | grep -q '^config-version' || fail "the written file is not the default one: $(head -n 3 "$CONFIG_FILE")"
gui_wait_for "gui_find_notepad 'kavrin-config\\.txt'" "$WAIT" || fail "no notepad with the new configuration file"
kill "$GUI_NOTEPAD_PID" 2>/dev/null || true
gui_wait_for '! kill -0 "$GUI_NOTEPAD_PID" 2>/dev/null' "$WAIT" || fail "notepad did not end"
quit

# 8. Without assistance mode and without the side bar the top bar shows the history icons, at
# 115/200 of their size; without automatic filtering a search jumps to its first hit, which
# leaves a step back, and a click on the back icon a step forward.
# Two action buttons: one titled "$1" shows its script after the first word, the other its
# title up to the comma; a click shows the "ran" sprite, also for a control whose script shows
# nothing, and the sprite goes back by itself.
{
  printf 'config-version 170\r\nassist no\r\nshowsidebar no\r\nautofilter no\r\n<KNControls>\r\n'
  printf 'control type=action;parms=;views=;script=1;title=$1\r\n'
  printf 'control type=action;parms=;views=;script=2;title=quiet, says nothing\r\n'
  printf '</KNControls>\r\n<KNScripts>\r\n'
  printf 'script id=1;cnt=1\r\n  echo hello from one\r\n'
  printf 'script id=2;cnt=1\r\n  // nothing to do\r\n'
  printf '</KNScripts>\r\n'
} >"$WORK/run/kavrin-config.txt"
run_at 1200 800
gui_wait_for 'grep -q "^button	controlbuttons-1	" "$SCREEN"' "$WAIT" || fail "no action buttons: $(grep -c '^button' "$SCREEN") buttons"
grep -qx "label	controlbuttons-0	hello from one" "$SCREEN" || fail "the \$1 label: $(grep '^label' "$SCREEN")"
grep -qx "label	controlbuttons-1	quiet" "$SCREEN" || fail "the plain label: $(grep '^label' "$SCREEN")"
[ "$(sprite_of controlbuttons-1)" = 133,295 ] || fail "the action button shows a run before any: $(sprite_of controlbuttons-1)"
[ "$(sprite_of backbutton)" = 23,728 ] || fail "the top bar's back icon before any step: $(sprite_of backbutton)"
[ "$(sprite_of forwardbutton)" = 61,728 ] || fail "the top bar's forward icon before any step: $(sprite_of forwardbutton)"
# In the top bar, beside the open button, at 115/200 of the 25 pixel high icon.
read -r _ _ bx by bw bh <<<"$(grep -m1 "^button	backbutton	" "$SCREEN" | tr '\t' ' ')"
read -r _ _ _ oby _ _ <<<"$(grep -m1 "^button	openbutton	" "$SCREEN" | tr '\t' ' ')"
[ "$bh" = 14 ] && [ "$by" -le $((oby + 1)) ] || fail "the back icon is not the top bar's: $bx,$by ${bw}x$bh, open button at y $oby"
gui_wait_settled "$frame" "$WAIT" || fail "the action buttons were not painted"
gui_screenshot "$WORK/kavrin-chrome-actions.png"
# The sprite stands for half a second; the screen file counts the screens that showed it.
ran_screens() { awk -F'\t' '$1 == "ranscreens" && $2 == "controlbuttons-1" { print $3; exit }' "$SCREEN"; }
ran_before=$(ran_screens)
[ -n "$ran_before" ] || fail "no count of ran screens: $(grep '^ranscreens' "$SCREEN")"
click controlbuttons-1 1
gui_wait_for '[ "$(ran_screens)" -gt "$ran_before" ]' "$WAIT" || fail "no ran sprite after the click: $(sprite_of controlbuttons-1), $(ran_screens) screens with it"
# The pointer rests on the text: nothing but the program itself repaints the button.
origin_xy
point_at $((ox + 300)) $((oy + 300))
gui_wait_for '[ "$(sprite_of controlbuttons-1)" = 133,295 ]' "$WAIT" || fail "the ran sprite stays: $(sprite_of controlbuttons-1)"
gui_type "$frame" "beta 3"
gui_wait_for '[ "$(sprite_of backbutton)" = 23,760 ]' "$WAIT" || fail "no step back in the top bar after a search: $(sprite_of backbutton)"
[ "$(sprite_of forwardbutton)" = 61,728 ] || fail "a step forward after a search: $(sprite_of forwardbutton)"
click backbutton 1
gui_wait_for '[ "$(sprite_of forwardbutton)" = 61,760 ]' "$WAIT" || fail "no step forward in the top bar after a step back: $(sprite_of forwardbutton)"
gui_wait_settled "$frame" "$WAIT" || fail "the top bar's history icons were not painted"
gui_screenshot "$WORK/kavrin-chrome-tophistory.png"
point_at $((ox + 300)) $((oy + 300))
gui_wait_for 'grep -q "^panel	balloon	closed$" "$SCREEN"' "$WAIT" || fail "a balloon stays over the text"
quit

# 9. Over a single text (no file-list icon) neither the hotkey editor nor the adders nor the
# action buttons show.
start -area "20:20:1200:800" "$TEXTS\\t1.txt"
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window for the single text"
gui_wait_for 'grep -q "^button	filtertogglebutton	" "$SCREEN" 2>/dev/null && grep -q "alpha beta 1" "$SCREEN"' "$WAIT" ||
  fail "the single text was not painted"
grep -qE "^button	(filelistbutton2|edithotkeysbutton|addactionbutton|controlbuttons-[0-9]+)	" "$SCREEN" &&
  fail "control buttons over a single text: $(grep -E '^button	(filelist|edithot|addaction|control)' "$SCREEN")"
gui_wait_settled "$frame" "$WAIT" || fail "the single text was not painted"
gui_screenshot "$WORK/kavrin-chrome-single.png"
# A Ctrl+click on a button on the mask rows is the button's alone: the find mask is not copied
# over what the clipboard holds.
gui_type "$frame" "zyxone"
gui_wait_for 'grep -qF "find: >zyxone<" "$SCREEN"' "$WAIT" || fail "the typed find mask: $(grep -F "find: >" "$SCREEN")"
gui_clip_offer "precious"
xdotool keydown ctrl
click_logs casebutton 1 "ignoring accents and umlauts on search."
click_logs casebutton 1 "accent sensitive search."
xdotool keyup ctrl
[ "$(gui_clip_read)" = precious ] || fail "a Ctrl+click on the case button replaced the clipboard by '$(gui_clip_read)'"
grep -q "copied .* chars" "$WORK/log.txt" && fail "a Ctrl+click on the case button copied the find mask"
gui_key "$frame" shift+BackSpace
gui_wait_for 'grep -qF "find: ><" "$SCREEN"' "$WAIT" || fail "the find mask was not cleared: $(grep -F "find: >" "$SCREEN")"
quit
rm -f "$WORK/run/kavrin-config.txt"
echo "kavrin chrome: ok"
