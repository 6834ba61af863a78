#!/bin/bash
# view/tests/kavrin_help_test.sh EXE PREFIX WORK WINLIST SRC - the help text in the real window:
# the help button shows the help with its chapter index; a click on an index entry moves the
# view to its chapter; "-help" on the command line starts with the help. Where to click comes
# from the screen file (button rectangles, text geometry, the rows as drawn). Screenshots stay
# in WORK; the first page places the logo picture (the screen file's "pictures" line). A store
# filled by a load says so on the message line and still opens the help.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/texts"
printf 'alpha beta\r\ngamma delta\r\n' >"$WORK/run/texts/t.txt"
# The configuration the program saves at exit goes to its own run folder.
: >"$WORK/run/kavrin-config.txt"
SCREEN=$WORK/log.txt.screen
TEXTS="Z:${WORK//\//\\}\\run\\texts"
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60

screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
# screen_row TEXT: the first row whose text contains TEXT.
screen_row() { awk -F'\t' -v t="$1" '$1 ~ /^[0-9]+$/ && index($2, t) { print $1; exit }' "$SCREEN"; }
screen_column() { awk -F'\t' -v r="$1" -v t="$2" '$1 == r { print index($2, t) - 1; exit }' "$SCREEN"; }
button_centre() {
  local line origin
  line=$(grep "^button	$1	" "$SCREEN" | head -n1) || return 1
  origin=$(view_origin) || return 1
  IFS=, read -r ox oy <<<"$origin"
  awk -F'\t' -v ox="$ox" -v oy="$oy" '{ printf "%d %d\n", ox + $3 + $5 / 2, oy + $4 + $6 / 2 }' <<<"$line"
}
# point_at X Y: moves the pointer there and waits until the display has it there; the program
# sees the move before any click sent after it.
point_at() {
  POINT="x:$1 y:$2 "
  xdotool mousemove "$1" "$2"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "$POINT"* ]]' "$WAIT" ||
    fail "the pointer did not move to $1,$2"
}
# click_text ROW COLUMN: a left click on that cell of the text area.
click_text() {
  local left top lh cw ox oy origin
  read -r left top lh cw _ <<<"$(screen_value geometry)"
  origin=$(view_origin) || fail "no view window listed"
  IFS=, read -r ox oy <<<"$origin"
  point_at $((ox + left + $2 * cw + cw / 2)) $((oy + top + $1 * lh + lh / 2))
  xdotool click 1
}
# settled WHAT: the frame's paint is done, for a screenshot.
settled() { gui_wait_settled "$frame" "$WAIT" || fail "the window was not painted: $1"; }
help_shown() { [ "$(screen_value help | cut -f1)" != "-1" ] && [ -n "$(screen_row '<<')$(screen_row '1. Starting Kavrin')" ]; }
# The help's first page places its logo picture (the screen file lists the placed pictures).
pictures_note() {
  local placed
  placed=$(screen_value pictures)
  case " $placed " in
    *" logo "*) echo "help: pictures placed: $placed" ;;
    *) fail "no logo picture placed: \"$placed\" $(grep -m1 'no such pic' "$WORK/log.txt" 2>/dev/null)" ;;
  esac
}

gui_start_display

# 1. The help button shows the help text with its index.
start -area "20:20:1200:800" "$TEXTS"
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window"
gui_wait_for log_ready "$WAIT" || fail "no start-up log"
gui_wait_for 'grep -q "^button	helpbutton	" "$SCREEN" 2>/dev/null' "$WAIT" || fail "no help button painted"
centre=$(button_centre helpbutton) || fail "no help button"
read -r x y <<<"$centre"
xdotool mousemove "$x" "$y" click 1
gui_wait_for 'help_shown' "$WAIT" || fail "no help text after the help button: $(grep -E '^(help|top|[0-9]+	)' "$SCREEN" | head -20)"
gui_wait_for '[ -n "$(screen_row "2. Searching")" ]' "$WAIT" || fail "no index entry of chapter 2"
settled "the index"
gui_screenshot "$WORK/kavrin-help-index.png"
pictures_note
echo "help: the help button shows the index at line $(screen_value top)"

# 2. A click on the index entry of chapter 2 brings its chapter heading into the view.
row=$(screen_row "2. Searching")
column=$(screen_column "$row" "2. Searching")
before=$(screen_value top)
# One click: the pointer is on the link before the button goes down, so the press and the
# release land on it and no earlier click is near enough to make it a double click.
click_text "$row" $((column + 2))
gui_wait_for '[ "$(screen_value top)" != "$before" ]' "$WAIT" ||
  fail "the index link did not move the view: $(grep -E '^(top|panel	balloon|balloon)' "$SCREEN")"
gui_wait_for '[ -n "$(screen_row "Chapter 2. Searching   ")" ]' "$WAIT" ||
  fail "chapter 2 not shown after the link: $(grep -E '^[0-9]+	' "$SCREEN" | head -8)"
# The view puts a followed link's target on its middle focus row.
heading=$(screen_row "Chapter 2. Searching   ")
settled "chapter 2"
gui_screenshot "$WORK/kavrin-help-chapter.png"
echo "help: the index link moved the view from line $before to $(screen_value top), heading at row $heading"

# 3. SHIFT and the help button show the chapter on searching: its link target, the line below
# the heading, stands 4 rows below the top.
gui_key "$frame" ctrl+Home
gui_wait_for '[ -z "$(screen_row "Chapter 2. Searching   ")" ]' "$WAIT" || fail "ctrl+Home left chapter 2 on screen"
centre=$(button_centre helpbutton) || fail "no help button"
read -r x y <<<"$centre"
point_at "$x" "$y"
xdotool keydown shift click 1 keyup shift
gui_wait_for '[ "$(screen_row "Chapter 2. Searching   ")" = 3 ]' "$WAIT" ||
  fail "SHIFT+help: chapter 2 heading at row '$(screen_row "Chapter 2. Searching   ")'"
echo "help: SHIFT and the help button show the chapter on searching"

# 3b. A right click on the index link opens another view with the chapter heading below its
# bars, not at its top row.
gui_key "$frame" ctrl+Home
gui_wait_for '[ -n "$(screen_row "2. Searching")" ] && [ -z "$(screen_row "Chapter 2. Searching   ")" ]' "$WAIT" ||
  fail "ctrl+Home did not show the index"
row=$(screen_row "2. Searching")
column=$(screen_column "$row" "2. Searching")
read -r left top lh cw _ <<<"$(screen_value geometry)"
origin=$(view_origin) || fail "no view window listed before the right click"
IFS=, read -r ox oy <<<"$origin"
point_at $((ox + left + (column + 2) * cw + cw / 2)) $((oy + top + row * lh + lh / 2))
xdotool click 3
# The other view's own screen file: the first view may paint after it.
gui_wait_for 'SCREEN=$WORK/log.txt.screen2 screen_row "Chapter 2. Searching   " | grep -q .' "$WAIT" ||
  fail "the right click at $POINT(row $row, column $((column + 2)), view origin $origin) showed no chapter 2 in another view: $(grep -E '^(view|top|mode|selection|message|help|geometry|info)	' "$SCREEN" | tr '\t\n' ' |'); views: $(windows | grep -c '^1 class=Kavrin '); second view: $(grep -E '^(top|marked|geometry|[0-9]+	)' "$WORK/log.txt.screen2" 2>/dev/null | head -n 8 | tr '\t\n' ' |')"
heading=$(SCREEN=$WORK/log.txt.screen2 screen_row "Chapter 2. Searching   ")
[ "$heading" -ge 2 ] || fail "the other view shows the heading at row $heading, under its bars"
settled "the link in another view"
gui_screenshot "$WORK/kavrin-help-other-view.png"
echo "help: a right click on the link shows chapter 2 in another view at row $heading"
# File / Exit, the popup's last entry, ends the program with both views.
gui_key "$frame" alt+f
gui_wait_for '[ -n "$(gui_popups)" ]' "$WAIT" || fail "no File menu"
gui_wait_popup_settled "$WAIT" || fail "the File menu was not painted"
gui_key "$frame" Up Return
gui_wait_exit "$WAIT" || fail "still running after File / Exit"

# 4. "-help" at start shows the help text.
start -area "20:20:1200:800" -help
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window with -help"
gui_wait_for log_ready "$WAIT" || fail "no start-up log with -help"
gui_wait_for 'help_shown' "$WAIT" || fail "-help shows no help: $(grep -E '^(help|top|[0-9]+	)' "$SCREEN" | head -12)"
settled "the help at start"
gui_screenshot "$WORK/kavrin-help-start.png"
pictures_note
echo "help: -help starts with the help text"
gui_key "$frame" shift+Escape
gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"

# 5. A folder of more texts than the store holds: the message line says that the store is full
# and loading stopped, and Help > Main Help Text still opens the help.
mkdir -p "$WORK/run/many"
for i in $(seq 1 300); do printf 'text %d
' "$i" >"$WORK/run/many/t$i.txt"; done
start -area "20:20:1200:800" "Z:${WORK//\//\\}\\run\\many"
frame=$(gui_wait_window '^Kavrin$' 90) || fail "no frame window with the full store"
gui_wait_for log_ready "$WAIT" || fail "no start-up log with the full store"
gui_wait_for 'grep -q "^message	.*the text store is full: 251 texts kept, loading stopped" "$SCREEN"' "$WAIT" ||
  fail "the full store is not said: $(grep -E '^(message|[0-9]+	)' "$SCREEN" | tail -n 3)"
settled "the full store"
gui_screenshot "$WORK/kavrin-help-full-store.png"
gui_key "$frame" alt+h
gui_wait_for '[ -n "$(gui_popups)" ]' "$WAIT" || fail "no Help menu"
gui_wait_popup_settled "$WAIT" || fail "the Help menu was not painted"
gui_key "$frame" m
gui_wait_for 'help_shown' "$WAIT" ||
  fail "no help in the full store: $(grep -E '^(help|message)' "$SCREEN"; grep -m2 'error:' "$WORK/log.txt")"
settled "the help in the full store"
gui_screenshot "$WORK/kavrin-help-in-full-store.png"
echo "help: the full store is said and the help still opens"
gui_key "$frame" shift+Escape
gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"
