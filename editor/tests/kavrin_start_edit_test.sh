#!/bin/bash
# editor/tests/kavrin_start_edit_test.sh KAVRIN_EXE PREFIX WORKDIR - editing from the start and
# the line end button in the real window: "-edit FOLDER" with three texts begins editing the
# first of them; a file named on the command line that does not exist yet is opened in the
# editor empty, and Ctrl+S creates it with what was typed; the button after the edited text's
# header line switches an LF file to CR LF and back, as the saved bytes show.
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

# 4. The line end button. A double click on the LF file's text begins editing it; the button
# stands after its header line, and each click on it switches the line ends the next save
# writes.
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
row_of() { rows | awk -F'\t' -v t="$1" 'index($2, t) == 1 { print $1; exit }'; }
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
move_to() {
  PX=$1 PY=$2
  xdotool mousemove "$PX" "$PY"
  gui_wait_for '[[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$PX y:$PY "* ]]' 10 ||
    fail "the pointer did not move to $PX,$PY"
}
point_at() { # point_at ROW COLUMN
  local tx ty cw lh
  read -r tx ty cw lh <<<"$(screen_value text)"
  move_to $((tx + $2 * cw + cw / 2)) $((ty + $1 * lh + lh / 2))
}
# click_line_end: a click on the middle of the line end button as the screen file places it.
click_line_end() {
  gui_wait_for 'grep -qP "^button\tlineendbutton\t" "$SCREEN"' 5 ||
    fail "no line end button: $(grep -P '^(editing|edited|button\tline)' "$SCREEN")"
  local bl bt bw bh tx ty cw lh gl gt
  read -r bl bt bw bh <<<"$(awk -F'\t' '$1 == "button" && $2 == "lineendbutton" { print $3, $4, $5, $6; exit }' "$SCREEN")"
  read -r tx ty cw lh <<<"$(screen_value text)"
  read -r gl gt _ <<<"$(screen_value geometry)"
  move_to $((tx - gl + bl + bw / 2)) $((ty - gt + bt + bh / 2))
  xdotool click 1
}
ends=$data/ends
mkdir -p "$ends"
printf 'alpha\n' >"$ends/a.txt"
printf 'one\ntwo\n' >"$ends/lf.txt"
start "$(winpath "$ends")"
gui_wait_for '[ -n "$(row_of one)" ]' 10 || fail "lf.txt is not on screen: $(rows | head -n 8)"
! grep -qP '^button\tlineendbutton\t' "$SCREEN" || fail "a line end button while nothing is edited"
point_at "$(row_of one)" 1
xdotool click --repeat 2 --delay 60 1
screen_expect $'edited\t'"$(winpath "$ends/lf.txt")" "the double click began editing lf.txt"
header=$(( $(row_of one) - 2 ))
[[ "$(rows | awk -F'\t' -v r="$header" '$1 == r { print $2 }')" == ":file:"* ]] ||
  fail "the header line of lf.txt is not on row $header: $(rows | head -n 8)"
# header_is TEXT WHAT: the edited text's header row shows TEXT (its line ends, "[*]" while
# changed); the button stands after it.
header_is() {
  HEADER_WANTED=$1
  gui_wait_for '[ "$(rows | awk -F"\t" -v r="$header" "\$1 == r { print \$2 }")" = "$HEADER_WANTED" ]' 5 ||
    fail "$2: the header row shows '$(rows | awk -F'\t' -v r="$header" '$1 == r { print $2 }')', not '$1'"
}
header_is ":file: [unix]" "editing the LF file"
gui_screenshot "$WORK/startedit-lineend.png" "$wid"
click_line_end
header_is ":file: [crlf] [*]" "the click on the line end button"
screen_expect $'editing\t1\t2\t1' "the click on the line end button changed the text"
gui_screenshot "$WORK/startedit-crlf.png" "$wid"
gui_key "$wid" ctrl+s
holds "$ends/lf.txt" $'one\r\ntwo\r\n' "after one click the save writes CR LF"
header_is ":file: [crlf]" "saved with CR LF"
click_line_end
header_is ":file: [unix] [*]" "the second click on the line end button"
gui_key "$wid" ctrl+s
holds "$ends/lf.txt" $'one\ntwo\n' "after a second click the save writes LF again"
header_is ":file: [unix]" "saved with LF"
holds "$ends/a.txt" $'alpha\n' "the other text is unchanged"
end_run
echo "kavrin start edit: ok"
