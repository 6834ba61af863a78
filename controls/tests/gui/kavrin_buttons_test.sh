#!/bin/bash
# controls/tests/gui/kavrin_buttons_test.sh KAVRIN_EXE PREFIX WORKDIR - buttons of the view
# clicked with the mouse in the real window: a scope button of the configuration sets the path
# mask and shows its "ran" picture for a moment after the click, then its plain one again; the
# "create another view" button makes a second view with the same masks, and that view is the
# active one (Insert and typed letters change its find mask, not the first view's, and only its
# frame is drawn active).
# The screen is read back through the program's test log (the ".screen" file of every paint);
# a watcher keeps every screen the program wrote, so that a picture shown for half a second is
# seen on a busy machine too.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/buttons-*.png "$WORK/data" "$WORK/run" "$WORK/screens.txt"
mkdir -p "$WORK/data/alpha" "$WORK/data/beta" "$WORK/run"
export GUI_DIR=$WORK/gui
watch_pid=""
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/buttons-fail.png" || true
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
KAVRIN_TEST_LOG=$(winpath "$WORK/buttons-log.txt")
SCREEN=$WORK/buttons-log.txt.screen
# Seconds a step may take on a busy machine before it counts as failed.
WAIT=60

# Words no folder name holds: a search also looks at the name line of each text, and the
# folders lie wherever the build does.
printf 'alpha zyxone\nalpha zyxtwo\n' >"$WORK/data/alpha/a.txt"
printf 'beta zyxone\nbeta zyxtwo\n' >"$WORK/data/beta/b.txt"
printf 'config-version 170\r\n<KNControls>\r\ncontrol type=scope;views=;script=;title=only alpha;parms=alpha\r\n</KNControls>\r\n' \
  >"$WORK/run/kavrin-config.txt"

# Every screen the program writes (it renames a new file over the old one) is appended to
# screens.txt, each after a line "== screen".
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
' "$WORK" "buttons-log.txt.screen" "$WORK/screens.txt" &
watch_pid=$!
gui_wait_for '[ -s "$WORK/screens.txt" ] || ! kill -0 "$watch_pid" 2>/dev/null' "$WAIT"
[ -s "$WORK/screens.txt" ] || fail "cannot watch the screen file"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "^[0-9]*	beta zyxtwo" "$SCREEN" 2>/dev/null' "$WAIT" || fail "the texts are not shown"

# screen_value KEY: the rest of the first line "KEY<TAB>..." of the screen file.
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
# button NAME: "x y w h" of a placed button (client coordinates).
button() { awk -F'\t' -v n="$1" '$1 == "button" && $2 == n { print $3, $4, $5, $6; exit }' "$SCREEN"; }
# click_button NAME: a left click on the middle of the button, at the place the screen says.
click_button() {
  local tx ty left top bx by bw bh
  read -r tx ty _ _ <<<"$(screen_value text)"
  read -r left top _ _ _ <<<"$(screen_value geometry)"
  read -r bx by bw bh <<<"$(button "$1")"
  [ -n "${bh:-}" ] || fail "no $1 on the screen: $(grep '^button' "$SCREEN" | cut -f2 | tr '\n' ' ')"
  xdotool mousemove $((tx - left + bx + bw / 2)) $((ty - top + by + bh / 2)) click 1
}

# 1. The scope button: its plain picture first; the click shows its "ran" picture, the plain one
# comes back by itself, and the path mask is "alpha".
# The user controls are painted after the text rows: a screen may show the texts before them.
gui_wait_for 'awk -F"\t" "\$1 == \"label\" && \$3 == \"only alpha\" { f = 1 } END { exit !f }" "$SCREEN" 2>/dev/null' "$WAIT" || true
scope=$(awk -F'\t' '$1 == "label" && $3 == "only alpha" { print $2; exit }' "$SCREEN")
[ -n "$scope" ] || fail "no scope button on the screen: $(grep -E '^(button|label)' "$SCREEN" | tail -n 8)"
# sprite_of NAME: "x y" of the skin picture the button shows.
sprite_of() { awk -F'\t' -v n="$1" '$1 == "sprite" && $2 == n { print $3, $4; exit }' "$SCREEN"; }
[ "$(sprite_of "$scope")" = "133 295" ] || fail "the scope button does not show its plain picture: $(sprite_of "$scope")"
gui_screenshot "$WORK/buttons-start.png"
watched=$(grep -c '^== screen' "$WORK/screens.txt" || true)
click_button "$scope"
# ran_after N: a screen written after the first N shows the "ran" picture.
ran_after() {
  awk -v skip="$1" -v n="$scope" '/^== screen/ { count++ } count > skip && $0 == "sprite\t" n "\t133\t325" { found = 1 } END { exit !found }' \
    "$WORK/screens.txt"
}
gui_wait_for "ran_after $watched" "$WAIT" ||
  fail "the clicked scope button never showed its ran picture: $(grep -F "sprite	$scope	" "$WORK/screens.txt" | sort | uniq -c)"
gui_wait_for '[ "$(sprite_of "$scope")" = "133 295" ]' "$WAIT" || fail "the ran picture stays after the click"
gui_screenshot "$WORK/buttons-scope.png"
# The path mask it set narrows a search: "zyxone" has one hit, in alpha (the status rows say so).
status() { grep -E '^[0-9]+	(find|path): ' "$SCREEN" | cut -f2 | tr '\n' '|'; }
gui_wait_for 'grep -qE "^[0-9]+	path: >alpha<" "$SCREEN"' "$WAIT" || fail "the scope button set no path mask: $(status)"
gui_type "$wid" "zyxone"
gui_wait_for 'grep -qE "^[0-9]+	find: >zyxone< - 1 hits" "$SCREEN"' "$WAIT" ||
  fail "the search was not narrowed to alpha: $(status)"

# 2. "Create another view": a second view right of the first with the same masks, and it takes
# the keys: Insert clears its find mask and a typed word is looked for there, still in alpha.
# seen VIEW FIND PATH: the number of screens of the view written since the mark that show the
# find and path status rows beginning with these texts. Both views paint, and the screen file
# holds the last paint only: the watcher's record is read.
mark=$(grep -c '^== screen' "$WORK/screens.txt" || true)
seen() {
  awk -v skip="$mark" -v v="view	$1" -v f="$2" -v p="$3" '
    function done() { if (mine && hasFind && hasPath) n++ }
    /^== screen/ { done(); count++; mine = hasFind = hasPath = 0; next }
    count <= skip { next }
    $0 == v { mine = 1 }
    index($0, "find: " f) { hasFind = 1 }
    index($0, "path: " p) { hasPath = 1 }
    END { done(); print n + 0 }' "$WORK/screens.txt"
}
click_button newviewbutton
gui_wait_for '[ "$(seen 2 ">zyxone<" ">alpha<")" -gt 0 ]' "$WAIT" ||
  fail "no second view with the first one's masks: $(grep '^view' "$SCREEN") $(status)"
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after the clone"
# The keys go to the view that has the focus: the pointer rests on the frame's caption, over
# neither view (without a window manager the display gives keys to the window under it).
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + 300)) $((Y + 6))
gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$((X + 300)) y:$((Y + 6)) "* ]]' "$WAIT" ||
  fail "the pointer did not move onto the caption"
mark=$(grep -c '^== screen' "$WORK/screens.txt" || true)
gui_key "$wid" Insert
gui_type "$wid" "zyxtwo"
gui_wait_for '[ "$(seen 2 ">zyxtwo< - 1 hits" ">alpha<")" -gt 0 ]' "$WAIT" ||
  fail "the typed word was not looked for in the new view: $(grep '^view' "$SCREEN") $(status)"
[ "$(seen 1 ">zyxtwo<" "")" = 0 ] || fail "the first view took the typed word as well"
# The new view is the active one: only its frame is drawn in the active colour (#7070D0), the
# first view's in the inactive one. The row through the middle of the frame window is read.
gui_wait_settled "$wid" "$WAIT" || fail "the views were not painted after the typing"
gui_screenshot "$WORK/buttons-clone.png"
active_x=$(convert "$WORK/buttons-clone.png" -crop "${WIDTH}x1+$X+$((Y + HEIGHT / 2))" +repage txt:- |
  awk -F'[,: ]+' 'NR > 1 && /#7070D0/ { print $1 }' | tr '\n' ' ')
read -r leftmost _ <<<"$active_x"
[ -n "${leftmost:-}" ] || fail "no view is drawn active"
# The first view fills the left half: its frame lies in the left quarter.
[ "$leftmost" -gt $((WIDTH / 4)) ] || fail "the first view is drawn active too (active colour at x $active_x)"

# File / Exit, the popup's last entry, ends the program with both views.
gui_key "$wid" alt+f
gui_wait_for 'POPUP=$(gui_popups | tail -n1); [ -n "$POPUP" ]' "$WAIT" || fail "Alt+F opened no popup"
gui_wait_settled "$POPUP" "$WAIT" || fail "the File popup was not painted"
gui_key "$wid" Up Return
gui_wait_exit "$WAIT" || fail "File / Exit did not end kavrin"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
echo "kavrin buttons: ok"
