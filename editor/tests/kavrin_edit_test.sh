#!/bin/bash
# editor/tests/kavrin_edit_test.sh KAVRIN_EXE PREFIX WORKDIR - editing in the real window:
# "-edit" begins editing the one loaded text, typed characters appear on the screen, Ctrl+S
# writes the file, the Find dialog finds its phrase and replaces it, Ctrl+R (Repeat Edit)
# replaces the next one, Ctrl+E saves and ends editing and the view then shows the saved text;
# with "doubleclicksave" in the configuration a double click on a word begins editing there and
# a double click on the blank space after a row saves and ends the edit; Shift+Escape exits with 0.
# Then: a save through a symbolic link writes the link's target, keeps the link, the target's
# hard link and its mode; a save on a full file system fails on screen and leaves the file as it
# was, and succeeds once there is room again.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/edit-*.png "$WORK/edit-data"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/edit-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/edit-log.txt")
SCREEN=$WORK/edit-log.txt.screen
rm -f "$SCREEN"
# screen_expect TEXT WHAT: the last painted screen shows TEXT within 3 s.
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 3 ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 8)"
}
# file_expect BYTES WHAT: the edited file holds exactly BYTES within 3 s.
file_expect() {
  WANTED_FILE=$1
  gui_wait_for '[ "$(od -c <"$data/note.txt")" = "$(printf "%s" "$WANTED_FILE" | od -c)" ]' 3 ||
    fail "$2: the file holds $(od -c <"$data/note.txt" | head -3)"
}

data=$WORK/edit-data
mkdir -p "$data"
printf 'alpha\nbeta\nbeta\n' >"$data/note.txt"
# The program runs in a folder of its own, whose configuration file turns "doubleclicksave" on.
rm -rf "$WORK/edit-run"
mkdir -p "$WORK/edit-run"
printf 'config-version 170\r\ndoubleclicksave yes\r\n' >"$WORK/edit-run/kavrin-config.txt"

gui_start_display
cd "$WORK/edit-run"
gui_start_app "$PREFIX" "$EXE" -edit "$(winpath "$data/note.txt")"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|note' 60) || fail "no kavrin window"
gui_wait_for 'grep -q "^using config file:" "$WORK/edit-log.txt" 2>/dev/null' 30 ||
  fail "the configuration file was not read: $(head -n 3 "$WORK/edit-log.txt" 2>/dev/null)"
screen_expect $'editing\t1\t1\t0' "editing begins at the first row"

gui_type "$wid" "XY"
screen_expect "XYalpha" "typed characters"
screen_expect $'editing\t1\t3\t1' "the cursor moved and the text is modified"
gui_screenshot "$WORK/edit-typed.png" "$wid"

gui_key "$wid" ctrl+s
file_expect $'XYalpha\nbeta\nbeta\n' "Ctrl+S saves"
screen_expect $'editing\t1\t3\t0' "saved: no longer modified"

# The Find and replace dialog: find "beta", replace it by "gamma".
gui_key "$wid" ctrl+f
dialog=$(gui_wait_window 'Find And Replace' 10) || fail "no Find and replace dialog"
gui_type "$dialog" "beta"
gui_key "$dialog" Tab
gui_type "$dialog" "gamma"
gui_key "$dialog" Return
screen_expect $'editing\t2\t1\t0' "Find Next went to the first beta"
gui_key "$dialog" Tab Tab Tab space
screen_expect "gamma" "Replace replaced the found beta"
gui_screenshot "$WORK/edit-replaced.png"

# Escape closes the dialog and gives the keys back to the view.
gui_key "$dialog" Escape
gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "Find And Replace" 2>/dev/null)" ]' 5 ||
  fail "Escape did not close the dialog"

# Repeat Edit in the view: the first press finds the next beta, the second replaces it.
gui_key "$wid" ctrl+r
screen_expect $'editing\t3\t1\t1' "Repeat Edit found the next beta"
gui_key "$wid" ctrl+r
gui_key "$wid" ctrl+e
file_expect $'XYalpha\ngamma\ngamma\n' "Repeat Edit replaced it and Ctrl+E saved"
gui_wait_for '! grep -q "^editing" "$SCREEN"' 3 || fail "Ctrl+E did not end editing"
# The store reads the saved file again: the view shows the saved text, not the old one (the
# find mask line still names beta).
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
gui_wait_for 'rows | grep -q "XYalpha" && [ "$(rows | grep -c "gamma")" = 2 ] && ! rows | grep -v "find: >" | grep -q "beta"' 3 ||
  fail "after Ctrl+E the view shows: $(rows | grep -v '	$' | head -n 8)"
gui_screenshot "$WORK/edit-ended.png" "$wid"
! grep -F "int. #" "$WORK/edit-log.txt" || fail "an internal error was logged"

# Not editing, the dialog is the plain Find dialog, and the view searches as the user types.
gui_key "$wid" ctrl+f
dialog=$(gui_wait_window '^ ?Find$' 10) || fail "no Find dialog"
gui_type "$dialog" "gamma"
screen_expect "find: >gamma<" "typing in the Find dialog sets the find mask"
# The search runs over the saved text: both replaced rows are hits.
screen_expect "find: >gamma< - 2 hits" "the search after Ctrl+E finds the saved text"
gui_key "$dialog" Tab Tab Tab Tab space
gui_wait_for '[ -z "$(xdotool search --onlyvisible --name "^ ?Find$" 2>/dev/null)" ]' 5 ||
  fail "Close did not close the Find dialog"

# Double clicks. "text" on the screen gives the screen position of the first row and the cell
# size; the pointer goes to the middle of a cell.
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
row_of() { rows | awk -F'\t' -v t="$1" 'index($2, t) == 1 { print $1; exit }'; }
point_at() { # point_at ROW COLUMN
  local tx ty cw lh
  read -r tx ty cw lh <<<"$(screen_value text)"
  PX=$((tx + $2 * cw + cw / 2)) PY=$((ty + $1 * lh + lh / 2))
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' 10 ||
    fail "the pointer did not move to $PX,$PY"
}
first=$(row_of XYalpha)
[ -n "$first" ] || fail "no row shows XYalpha: $(rows | head -n 8)"
# On the word: editing begins at the pointer, between "XYa" and "lpha". The pointer then
# moves away with no button held: that selects nothing and leaves the cursor where it is.
point_at "$first" 3
xdotool click --repeat 2 --delay 60 1
screen_expect $'editing\t1\t4\t0' "a double click on a word begins editing at the pointer"
point_at "$(row_of gamma)" 2
gui_type "$wid" "Q"
screen_expect "XYaQlpha" "typed at the double-clicked place"
screen_expect $'editing\t1\t5\t1' "the cursor stayed on the double-clicked row"
gui_screenshot "$WORK/edit-doubleclicked.png" "$wid"
# On the blank space after a row: saved, the edit ended, and the view shows the saved text.
point_at "$(row_of gamma)" 30
xdotool click --repeat 2 --delay 60 1
file_expect $'XYaQlpha\ngamma\ngamma\n' "a double click on blank space saves"
gui_wait_for '! grep -q "^editing" "$SCREEN"' 3 || fail "the double click on blank space did not end editing"
gui_wait_for 'rows | grep -q "XYaQlpha"' 3 || fail "after the double click the view shows: $(rows | grep -v '	$' | head -n 8)"
gui_screenshot "$WORK/edit-doubleclick-saved.png" "$wid"
! grep -F "int. #" "$WORK/edit-log.txt" || fail "an internal error was logged"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# edit_run FILE: starts the program editing FILE and waits until editing begins.
edit_run() {
  rm -f "$SCREEN"
  cd "$WORK/edit-run"
  gui_start_app "$PREFIX" "$EXE" -edit "$(winpath "$1")"
  cd "$OLDPWD"
  wid=$(gui_wait_window 'Kavrin|note|link' 60) || fail "no kavrin window for $1"
  screen_expect $'editing\t1\t1\t0' "editing $1 begins at the first row"
}
# holds FILE BYTES WHAT: FILE holds exactly BYTES within 3 s.
holds() {
  HELD_FILE=$1 HELD_BYTES=$2
  gui_wait_for '[ "$(od -c <"$HELD_FILE")" = "$(printf "%s" "$HELD_BYTES" | od -c)" ]' 3 ||
    fail "$3: $1 holds $(od -c <"$1" | head -3)"
}
end_run() {
  gui_key "$wid" shift+Escape
  gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
}

# Through a symbolic link: the file the user opened is the link's target.
links=$WORK/edit-links
rm -rf "$links"
mkdir -p "$links"
printf 'one\ntwo\n' >"$links/target.txt"
chmod 0640 "$links/target.txt"
ln -s target.txt "$links/link.txt"
ln "$links/target.txt" "$links/hard.txt"
edit_run "$links/link.txt"
gui_type "$wid" "Z"
gui_key "$wid" ctrl+s
holds "$links/target.txt" $'Zone\ntwo\n' "the save through the link wrote its target"
screen_expect $'editing\t1\t2\t0' "saved through the link: no longer modified"
[ -L "$links/link.txt" ] && [ "$(readlink "$links/link.txt")" = target.txt ] ||
  fail "the link is no longer a link to target.txt: $(ls -l "$links")"
[ "$(cat "$links/hard.txt")" = "$(cat "$links/target.txt")" ] && [ "$(stat -c %h "$links/target.txt")" = 2 ] ||
  fail "the hard link was split off: $(ls -li "$links")"
[ "$(stat -c %a "$links/target.txt")" = 640 ] || fail "the mode changed: $(stat -c %a "$links/target.txt")"
[ "$(ls "$links" | tr '\n' ' ')" = "hard.txt link.txt target.txt " ] || fail "left behind: $(ls "$links")"
end_run

# On a full file system: the save fails, says so (the message line, and the error in the
# message overlay), and the file keeps its text.
full=$WORK/edit-full
mkdir -p "$full"
mount -t tmpfs -o size=64k tmpfs "$full" || fail "cannot mount a small file system on $full"
trap 'status=$?; gui_cleanup; umount "$full" 2>/dev/null || umount -l "$full"; exit $status' EXIT
printf 'one\ntwo\n' >"$full/note.txt"
dd if=/dev/zero of="$full/fill" bs=4k 2>/dev/null || true
edit_run "$full/note.txt"
gui_type "$wid" "Z"
gui_key "$wid" ctrl+s
gui_wait_for 'grep -q "cannot fully write, probably disk full: .*note.txt" "$WORK/edit-log.txt"' 5 ||
  fail "no disk-full message: $(tail -n 5 "$WORK/edit-log.txt")"
screen_expect $'editing\t1\t2\t1' "a failed save leaves the text modified"
screen_expect "1 file failed to save." "the failed save is on the screen"
gui_screenshot "$WORK/edit-full-failed.png" "$wid"
holds "$full/note.txt" $'one\ntwo\n' "a failed save leaves the file as it was"
[ "$(ls "$full" | tr '\n' ' ')" = "fill note.txt " ] || fail "left behind: $(ls "$full")"
rm "$full/fill"
gui_key "$wid" ctrl+s
holds "$full/note.txt" $'Zone\ntwo\n' "with room again the save succeeds"
end_run
echo "kavrin edit: ok"
