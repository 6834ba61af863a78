#!/bin/bash
# editor/tests/kavrin_edit_filter_test.sh KAVRIN_EXE PREFIX WORKDIR - a commit in one view leaves
# the filtered view of another view open, in the real window: the "create another view" button
# makes a second view with the first one's find mask, F4 there filters it; a double click in the first view begins
# editing, typed characters change a line, and F4 in the editing view commits the edit (every
# edit buffer goes into the store) before it filters. The second view then still shows its
# filtered view, over the rewritten text, and nothing said "cannot filter while loading".
# The screen file holds the last paint only and both views paint: a watcher keeps every screen.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/filter-*.png "$WORK/data" "$WORK/run" "$WORK/screens.txt"
mkdir -p "$WORK/data" "$WORK/run"
export GUI_DIR=$WORK/gui
watch_pid=""
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/filter-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
end_watch() {
  local status=$?
  [ -z "$watch_pid" ] || kill "$watch_pid" 2>/dev/null || true
  return "$status"
}
trap 'end_watch; gui_cleanup' EXIT
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/filter-log.txt")
SCREEN=$WORK/filter-log.txt.screen
WAIT=60

printf 'alpha\nbeta\nalpha two\n' >"$WORK/data/note.txt"
# A double click on a word begins editing; typing does not open a filter by itself.
printf 'config-version 170\r\ndoubleclicksave yes\r\nautofilter no\r\n' >"$WORK/run/kavrin-config.txt"

/usr/bin/python3 -c '
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
folder, name, out = sys.argv[1], sys.argv[2], sys.argv[3]
if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), 0x80 | 0x8) < 0:  # IN_MOVED_TO, IN_CLOSE_WRITE
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
with open(out, "a") as record:
    record.write("== watching\n")
    record.flush()
    while True:
        os.read(fd, 65536)
        try:
            with open(os.path.join(folder, name)) as screen:
                record.write("== screen\n" + screen.read())
                record.flush()
        except OSError:
            pass
' "$WORK" "filter-log.txt.screen" "$WORK/screens.txt" &
watch_pid=$!
gui_wait_for '[ -s "$WORK/screens.txt" ] || ! kill -0 "$watch_pid" 2>/dev/null' "$WAIT"
[ -s "$WORK/screens.txt" ] || fail "cannot watch the screen file"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data/note.txt")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|note' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "^[0-9]*	alpha two" "$SCREEN" 2>/dev/null' "$WAIT" || fail "the text is not shown"

# last_screen VIEW [MARK]: the last screen of the view written after the first MARK screens.
last_screen() {
  awk -v v="view	$1" -v skip="${2:-0}" '
    /^== screen/ { if (mine) keep = block; count++; block = ""; mine = 0; next }
    { block = block $0 "\n" }
    count > skip && $0 == v { mine = 1 }
    END { if (mine) keep = block; printf "%s", keep }' "$WORK/screens.txt"
}
# seen VIEW MARK TEXT...: a screen of the view written after the first MARK screens holds every
# TEXT as a line part.
seen() {
  local view=$1 mark=$2
  shift 2
  awk -v v="view	$view" -v skip="$mark" -v wanted="$(printf '%s\034' "$@")" '
    function done() { if (mine && found == n) hit = 1 }
    BEGIN { n = split(wanted, w, "\034") - 1 }
    /^== screen/ { done(); count++; mine = found = 0; delete got; next }
    count <= skip { next }
    $0 == v { mine = 1 }
    { for (i = 1; i <= n; i++) if (!got[i] && index($0, w[i])) { got[i] = 1; found++ } }
    END { done(); exit !hit }' "$WORK/screens.txt"
}
screens() { grep -c '^== screen' "$WORK/screens.txt" || true; }
value_of() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }'; }
# click_button NAME: a left click on the middle of the first view's button.
click_button() {
  local tx ty left top bx by bw bh
  read -r tx ty _ _ <<<"$(value_of text <"$SCREEN")"
  read -r left top _ _ _ <<<"$(value_of geometry <"$SCREEN")"
  read -r bx by bw bh <<<"$(awk -F'\t' -v n="$1" '$1 == "button" && $2 == n { print $3, $4, $5, $6; exit }' "$SCREEN")"
  [ -n "${bh:-}" ] || fail "no $1 on the screen: $(grep '^button' "$SCREEN" | cut -f2 | tr '\n' ' ')"
  xdotool mousemove $((tx - left + bx + bw / 2)) $((ty - top + by + bh / 2)) click 1
}
# point_at VIEW ROW COLUMN: the pointer on the middle of the view's text cell.
point_at() {
  local tx ty cw lh
  read -r tx ty cw lh <<<"$(last_screen "$1" | value_of text)"
  [ -n "${lh:-}" ] || fail "view $1 has no text area on its screens"
  PX=$((tx + $3 * cw + cw / 2)) PY=$((ty + $2 * lh + lh / 2))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' "$WAIT" ||
    fail "the pointer did not move to $PX,$PY"
}

# 1. "alpha" in the find mask, then a second view with the same masks; it takes the keys while
# the pointer rests on the frame's caption, over neither view, and F4 opens its filtered view.
gui_type "$wid" "alpha"
gui_wait_for 'grep -q "find: >alpha<" "$SCREEN"' "$WAIT" || fail "the first view took no find mask"
mark=$(screens)
click_button newviewbutton
gui_wait_for 'seen 2 "$mark" "mode	normal" "find: >alpha<"' "$WAIT" ||
  fail "no second view with the first one's mask: $(grep '^view' "$SCREEN")"
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after the new view"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + 300)) $((Y + 6))
gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$((X + 300)) y:$((Y + 6)) "* ]]' "$WAIT" ||
  fail "the pointer did not move onto the caption"
mark=$(screens)
gui_key "$wid" F4
gui_wait_for 'seen 2 "$mark" "mode	filtered" "alpha two"' "$WAIT" ||
  fail "F4 opened no filtered view in the second view: $(last_screen 2 | grep -E '^(mode|[0-9]+	)')"
[ "$(last_screen 1 | value_of mode)" = normal ] || fail "the first view was filtered as well"

# 2. A double click on "two" in the first view begins editing there; "ZZ" goes in after "tw".
row=$(last_screen 1 | awk -F'\t' '$1 ~ /^[0-9]+$/ && index($2, "alpha two") == 1 { print $1; exit }')
[ -n "$row" ] || fail "the first view shows no row 'alpha two': $(last_screen 1 | grep -P '^\d+\t')"
mark=$(screens)
point_at 1 "$row" 8
xdotool click --repeat 2 --delay 60 1
gui_wait_for 'seen 1 "$mark" "editing	"' "$WAIT" || fail "the double click began no edit in the first view"
gui_type "$wid" "ZZ"
gui_wait_for 'seen 1 "$mark" "alpha twZZo"' "$WAIT" ||
  fail "the typed characters did not reach the edit: $(last_screen 1 | grep -P '^\d+\t')"
gui_screenshot "$WORK/filter-edited.png" "$wid"

# 3. F4 in the editing view commits the edit before it filters: the second view shows its
# filtered view again, with the rewritten line.
mark=$(screens)
gui_key "$wid" F4
gui_wait_for 'seen 1 "$mark" "mode	filtered"' "$WAIT" ||
  fail "F4 in the editing view did not commit and filter: $(last_screen 1 | grep -E '^(mode|editing|message)')"
gui_wait_for 'seen 2 "$mark" "mode	filtered" "alpha twZZo"' "$WAIT" ||
  fail "after the commit the second view shows: $(last_screen 2 | grep -E '^(mode|message|[0-9]+	)')"
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after the commit"
[ "$(last_screen 2 | value_of mode)" = filtered ] || fail "the second view's filter closed after the commit"
gui_screenshot "$WORK/filter-committed.png" "$wid"
! grep -F "cannot filter while loading" "$WORK/filter-log.txt" "$WORK/screens.txt" ||
  fail "a filter was refused after the commit"
! grep -F "int. #" "$WORK/filter-log.txt" || fail "an internal error was logged"
echo "kavrin edit filter: ok"
