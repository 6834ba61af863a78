#!/bin/bash
# view/tests/kavrin_browse_test.sh EXE PREFIX WORK WINLIST SRC - File > Open (Ctrl+O): started
# on a folder given as a plain path, Ctrl+O, File > Open... and File > Append... open the folder
# browser; a folder typed into its edit box is loaded instead of the highlighted entry, also when
# typed behind the browser's own text; a typed path that does not exist is said on the message
# line and loads nothing, and so does a missing path typed into the URL box; the main font
# dialog preselects the font in use.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

mkdir -p "$WORK/run/first" "$WORK/typed/deeper"
# A configuration file of its own in the program's folder: the one saved at exit goes there,
# not beside the program where every other test would read it.
: >"$WORK/run/kavrin-config.txt"
printf 'first text\r\n' >"$WORK/run/first/a.txt"
printf 'typed one\r\n' >"$WORK/typed/t1.txt"
printf 'typed two\r\n' >"$WORK/typed/deeper/t2.txt"
# The browser's edit box takes no more characters than it shows: the typed folder gets a
# short name of its own: the test's folder is a drive of the test prefix for the time of the test.
drive=
for letter in k l m n o p q r s t u v w x y; do
  [ -e "$PREFIX/dosdevices/$letter:" ] || { drive=$letter; break; }
done
[ -n "$drive" ] || fail "no free drive letter in $PREFIX/dosdevices"
ln -s "$WORK" "$PREFIX/dosdevices/$drive:"
trap 'status=$?; rm -f "$PREFIX/dosdevices/$drive:"; (exit $status); gui_cleanup' EXIT
typed="${drive^^}:\\typed"

gui_start_display
# The folder as a user gives it on the command line: a plain path, not a drive path.
start "$WORK/run/first"
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window"
gui_wait_for log_ready 20 || fail "no start-up log"

# open_browser HOW: opens the folder browser by Ctrl+O or through the File menu.
open_browser() {
  case $1 in
    key) gui_key "$frame" ctrl+o ;;
    open | append)
      gui_key "$frame" alt+f
      gui_wait_for '[ -n "$(gui_popups)" ]' 20 || fail "no File menu"
      gui_wait_popup_settled 20 || fail "the File menu was not painted"
      if [ "$1" = open ]; then gui_key "$frame" Return; else gui_key "$frame" Down Return; fi ;;
  esac
  box=$(gui_wait_window '^Browse for Folder$' 20) || fail "no folder browser ($1)"
}

# 0. Each way in opens the browser, and Escape closes it with the program still there.
for how in key open append; do
  open_browser "$how"
  gui_wait_settled "$box" 20 || fail "the browser was not painted ($how)"
  gui_screenshot "$WORK/kavrin-browse-open-$how.png"
  gui_key "$box" Escape
  gui_wait_for '! windows | grep -q "text=Browse for Folder "' 20 || fail "browser still open ($how)"
  windows | grep -q '^0 class=KavrinMasterFrame ' || fail "the program ended after the browser ($how)"
done

# browse TEXT [keep]: opens the browser with Ctrl+O, types TEXT over its edit box (behind the
# browser's own text with keep) and presses Return.
browse() {
  open_browser key
  local edit
  gui_wait_for 'windows | grep -q "^1 class=Edit "' 5 || fail "no edit box in the browser"
  edit=$(windows | grep '^1 class=Edit ' | head -n1 | sed 's/.* rect=//')
  IFS=, read -r x y w h <<<"$edit"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  if [ "${2:-}" = keep ]; then gui_key "$box" End; else gui_key "$box" End shift+Home BackSpace; fi
  gui_type "$box" "$1"
  gui_screenshot "$WORK/kavrin-browse-typed.png"
  gui_key "$box" Return
  gui_wait_for '! windows | grep -q "text=Browse for Folder "' 5 || fail "browser still open"
}

# The start-up log is written again at exit; while the program runs, every paint writes the
# view's rows and message line to the screen file.
SCREEN=$WORK/log.txt.screen

# 1. A typed folder is the one loaded.
browse "$typed"
gui_wait_for 'grep -qF "typed two" "$SCREEN" 2>/dev/null' 20 ||
  fail "typed folder not loaded: $(cut -c1-100 "$SCREEN" | sed -n 2,6p)"
grep -qF "first text" "$SCREEN" && fail "the first folder's text is still shown"
gui_screenshot "$WORK/kavrin-browse-loaded.png"

# 2. A typed path that does not exist loads nothing and says so. The message line shows it for
# half a second: the test log, renewed at every paint, keeps it for the check.
gui_logs_after "$WORK/log.txt" "cannot load: no such file or folder: $typed\\no" browse "$typed\\no" ||
  fail "no message for the missing path: $(tail -n 3 "$WORK/log.txt")"
gui_screenshot "$WORK/kavrin-browse-missing.png"

# 3. A full path typed behind the browser's own text is the path loaded.
browse "${typed}\\deeper" keep
gui_wait_for 'grep -qF "typed two" "$SCREEN" 2>/dev/null && ! grep -qF "typed one" "$SCREEN"' 20 ||
  fail "path typed behind the browser's text not loaded: $(tail -n1 "$SCREEN")"

# 4. A path typed into the URL box that is not there (a plain path: it is not made a web
# address) loads nothing, is said, and the texts shown stay.
origin_xy
button=$(grep -m1 "^button	openbutton	" "$SCREEN") || fail "no open button on screen"
IFS=$'\t' read -r _ _ bx by bw bh _ <<<"$button"
xdotool mousemove $((ox + bx + bw / 2)) $((oy + by + bh / 2)) click 1
gui_wait_for 'grep -q "^menuentry	3	.*load text from http:// URL" "$SCREEN"' 20 || fail "no load menu"
IFS=$'\t' read -r _ _ mx my _ <<<"$(grep -m1 '^menuentry	3	' "$SCREEN")"
xdotool mousemove $((ox + mx + 20)) $((oy + my + 6)) click 1
urlbox=$(gui_wait_window '^Open files or URLs by name$' 20) || fail "no URL box"
gui_type "$urlbox" "$WORK/nothing-here/x.txt"
gui_logs_after "$WORK/log.txt" "cannot load: $WORK/nothing-here/x.txt" gui_key "$urlbox" Return ||
  fail "no message for the missing path: $(tail -n 3 "$WORK/log.txt")"
grep -qF "typed two" "$SCREEN" || fail "the texts shown are gone after the failed load"
gui_wait_settled "$frame" 20 || fail "the window was not painted"
gui_screenshot "$WORK/kavrin-browse-url-missing.png"

# 5. View > Set Main Font... preselects the font in use: the face the system substitutes for the
# configured one (Fixedsys, shown as Liberation Mono here) at its size, not the dialog's first.
gui_key "$frame" alt+v
gui_wait_for '[ -n "$(gui_popups)" ]' 20 || fail "no View menu"
gui_wait_popup_settled 20 || fail "the View menu was not painted"
# "Set Main Font..." is the popup's sixteenth entry.
gui_key "$frame" Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Return
fontbox=$(gui_wait_window '^Font$' 20) || fail "no font dialog"
gui_wait_for 'windows | grep -q "^1 class=Edit text=Liberation Mono "' 20 ||
  fail "the font dialog preselects: $(windows | grep '^1 class=Edit ' | head -n3 | tr '\n' ' ')"
gui_wait_settled "$fontbox" 20 || fail "the font dialog was not painted"
gui_screenshot "$WORK/kavrin-browse-font.png"
gui_key "$fontbox" Escape
gui_wait_for '! windows | grep -q "text=Font "' 20 || fail "the font dialog stays open"

gui_key "$frame" shift+Escape
gui_wait_exit 10 || fail "still running after Shift+Escape"
grep -qF "[info] \"$typed\"" "$WORK/log.txt" || fail "typed path not logged as selected"
[ "$(grep -c '^loaded ' "$WORK/log.txt")" = 3 ] || fail "loads: $(grep '^loaded ' "$WORK/log.txt")"
grep -q '^\[test\] viewclass=Kavrin texts=1 ' "$WORK/log.txt" ||
  fail "texts at exit: $(grep '^\[test\]' "$WORK/log.txt")"
echo "kavrin browse: ok"
