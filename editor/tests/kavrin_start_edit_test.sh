#!/bin/bash
# editor/tests/kavrin_start_edit_test.sh KAVRIN_EXE PREFIX WORKDIR - editing from the start in
# the real window: "-edit FOLDER" with three texts begins editing the first of them; a file
# named on the command line that does not exist yet is opened in the editor empty (with
# "-edit", or named first of two without it), and Ctrl+S creates it with what was typed.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/startedit-*.png "$WORK/startedit-data" "$WORK/startedit-run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/startedit-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/startedit-log.txt")
SCREEN=$WORK/startedit-log.txt.screen
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 5 ||
    fail "$2: '$1' not on screen: $(grep -v '	$' "$SCREEN" 2>/dev/null | tail -n 8)"
}
# holds FILE BYTES WHAT: FILE holds exactly BYTES within 5 s.
holds() {
  HELD_FILE=$1 HELD_BYTES=$2
  gui_wait_for '[ -f "$HELD_FILE" ] && [ "$(od -c <"$HELD_FILE")" = "$(printf "%s" "$HELD_BYTES" | od -c)" ]' 5 ||
    fail "$3: $1 holds $(od -c <"$1" 2>&1 | head -3)"
}
start() {
  rm -f "$SCREEN"
  cd "$WORK/startedit-run"
  gui_start_app "$PREFIX" "$EXE" "$@"
  cd "$OLDPWD"
  wid=$(gui_wait_window 'Kavrin|\.txt' 60) || fail "no kavrin window for $*"
}
end_run() {
  gui_key "$wid" shift+Escape
  gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
}

data=$WORK/startedit-data
mkdir -p "$data/three" "$WORK/startedit-run"
printf 'config-version 170\r\ndoubleclicksave yes\r\n' >"$WORK/startedit-run/kavrin-config.txt"
printf 'first one\nfirst two\n' >"$data/three/a.txt"
printf 'second one\n' >"$data/three/b.txt"
printf 'third one\n' >"$data/three/c.txt"

gui_start_display

# 1. "-edit" with a folder of three texts: the first text is edited.
start -edit "$(winpath "$data/three")"
screen_expect $'editing\t1\t1\t0' "editing begins at the first row of the first text"
screen_expect $'edited\t'"$(winpath "$data/three/a.txt")" "the first text is the edited one"
gui_screenshot "$WORK/startedit-folder.png" "$wid"
end_run

# 2. "-edit" with a file that does not exist yet: the editor opens it empty, and Ctrl+S
# creates it with the typed lines.
new=$data/new.txt
start -edit "$(winpath "$new")"
screen_expect $'editing\t1\t1\t0' "editing begins on the new file"
screen_expect $'edited\t'"$(winpath "$new")" "the new file is the edited one"
[ ! -e "$new" ] || fail "the new file was created before it was saved"
gui_type "$wid" "hello"
gui_key "$wid" Return
gui_type "$wid" "world"
screen_expect $'editing\t2\t6\t1' "typed into the new file"
gui_screenshot "$WORK/startedit-new.png" "$wid"
gui_key "$wid" ctrl+s
holds "$new" $'hello\r\nworld' "Ctrl+S created the new file"
end_run

# 3. Without "-edit": of two named files the first does not exist yet; the view begins editing
# it, and the other file is left as it was.
fresh=$data/fresh.txt
start "$(winpath "$fresh")" "$(winpath "$data/three/b.txt")"
screen_expect $'edited\t'"$(winpath "$fresh")" "the new file named first is edited"
screen_expect $'editing\t1\t1\t0' "editing begins on the first row of the new file"
gui_type "$wid" "fresh"
gui_key "$wid" ctrl+s
holds "$fresh" 'fresh' "Ctrl+S created the file named first"
holds "$data/three/b.txt" $'second one\n' "the other file is unchanged"
end_run

echo "kavrin start edit: ok"
