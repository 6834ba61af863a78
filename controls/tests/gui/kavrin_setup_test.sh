#!/bin/bash
# controls/tests/gui/kavrin_setup_test.sh KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL - the setup dialog in the
# real window, driven by keys: it opens from the Settings menu and walks its nine pages; Diverse
# / Receive Network Text opens it on page 5, Bookmarks / Clear, save to ... on the page shown
# last; the dialog has no OK: Return in a field leaves it open, and a bool, string and int
# setting changed in it are in kavrin-config.txt once its close box ended it; checking the
# Explorer box and the .zip box writes the folder command, the archive type and the binding into
# the prefix's registry, they stay when Escape ends the dialog and the dialog opened again shows
# them, and unchecking them gives back what was there; "Edit
# Config File" reads the file changed on disk first and starts notepad.exe with it, and the
# file changed on disk again is read when the view is activated. The dialog used without a
# change, or to read the file again ("load from ..."), and the Settings menu's reload leave the
# lines of the file as they are when it is saved ("linux default", a remark behind a value).
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/harness/gui.sh"
[ $# -ge 4 ] || { echo "usage: $0 KAVRIN_EXE PREFIX WORKDIR WINDOWS_TOOL" >&2; exit 2; }
WINDOWS_TOOL=$(realpath "$4")
gui_program_args "$1" "$2" "$3"
rm -rf "$WORK/gui" "$WORK"/setup-*.png "$WORK/data" "$WORK/run" "$WORK/read-watch.txt"
mkdir -p "$WORK/data" "$WORK/run"
export GUI_DIR=$WORK/gui

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/setup-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
# The watcher of the configuration file (step 6) ends with the test, keeping its exit code.
watch_pid=""
end_watch() {
  local status=$?
  [ -z "$watch_pid" ] || kill "$watch_pid" 2>/dev/null || true
  return "$status"
}
trap 'end_watch; gui_cleanup' EXIT
winpath() { echo "Z:${1//\//\\}"; }
reg() { WINEPREFIX=$PREFIX WINEDEBUG=-all timeout 30 wine reg "$@" 2>/dev/null | tr -d '\r'; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/setup-log.txt")
CONFIG=$WORK/run/kavrin-config.txt
SETUP='^Kavrin Options Setup$'
# Seconds a step may take on a busy machine before it counts as failed; a step that is met
# goes on at once.
WAIT=60

printf 'alpha one\nbeta two\n' >"$WORK/data/a.txt"
printf 'config-version 170\r\nautoreload no\r\nsaveConfigOnExit no\r\nwebproxy \r\ndragspeed 100\r\n' >"$CONFIG"
cp "$CONFIG" "$WORK/config-before.txt"

# The registry as a user has it before: no Kavrin entries (an earlier failed run may have left
# them), and an own .zip association that binding must keep and releasing give back. The
# harness ends the prefix's server before the program starts; the registry is kept.
for key in 'HKCR\Folder\shell\Kavrin' 'HKCR\KavrinArchive'; do reg delete "$key" /f >/dev/null || true; done
reg delete 'HKCR\.zip' /f >/dev/null || true
reg add 'HKCR\.zip' /ve /d TestZip.Archive /f >/dev/null || fail "cannot prepare .zip"

gui_start_display
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' 90) || fail "no kavrin window"
gui_wait_for 'grep -q "^\[test\] " "$WORK/setup-log.txt" 2>/dev/null' "$WAIT" || fail "start-up did not end"
gui_wait_for '[ -s "$WORK/setup-log.txt.screen" ]' "$WAIT" || fail "the view was never painted"

# menu_popup N: Alt+F opens the File popup; steps right, each waiting for the popup it opens,
# lead to popup N of the menu bar (5 Bookmarks, 6 Settings, 7 Diverse), its first entry marked.
menu_popup() {
  local step last
  gui_key "$wid" alt+f
  gui_wait_for 'POPUP=$(gui_popups | tail -n1); [ -n "$POPUP" ]' "$WAIT" || fail "Alt+F opened no popup"
  for ((step = 2; step <= $1; step++)); do
    last=$POPUP
    gui_key "$wid" Right
    gui_wait_for 'POPUP=$(gui_popups | tail -n1); [ -n "$POPUP" ] && [ "$POPUP" != "$last" ]' "$WAIT" ||
      fail "no popup $step of the menu bar"
  done
  gui_wait_settled "$POPUP" "$WAIT" || fail "popup $1 of the menu bar was not painted"
}
settings_popup() { menu_popup 6; }
# open_setup WHAT [N KEYS...]: Settings / Options, or the entry of popup N that the keys mark;
# waits until the dialog is painted.
open_setup() {
  local what=$1
  shift
  if [ $# -gt 0 ]; then
    menu_popup "$1"
    shift
    gui_key "$wid" "$@"
  else
    settings_popup
  fi
  gui_key "$wid" Return
  dlg=$(gui_wait_window "$SETUP" "$WAIT") || fail "the setup dialog did not open ($what)"
  gui_wait_settled "$dlg" "$WAIT" || fail "the setup dialog was not painted ($what)"
}
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }
# shown_page PICTURE: the numbers of the pages of step 1 that look like the picture.
shown_page() { for p in 1 2 3 4 5 6 7 8 9; do differs "$1" "$WORK/setup-page$p.png" || echo "it shows page $p"; done; }
closed() { ! xdotool search --onlyvisible --name "$SETUP" >/dev/null 2>&1; }
tabs() { local n=$1; shift; local keys=(); for ((i = 0; i < n; i++)); do keys+=("$@"); done; gui_key "$dlg" "${keys[@]}"; }
# press KEYS...: sends the keys to the dialog and waits until it shows a new picture and its
# paint is done (another page, a box flipped).
press() {
  local before
  before=$(gui_window_sum "$dlg")
  gui_key "$dlg" "$@"
  gui_wait_settled "$dlg" "$WAIT" "$before" || fail "the setup dialog showed nothing new after $*"
}

# 1. The nine pages, each shown by its page button (the focus starts on the button of page 1).
open_setup "first"
gui_screenshot "$WORK/setup-page1.png" "$dlg"
for page in 2 3 4 5 6 7 8 9; do
  press Tab   # the focus moves to the next page button
  press space # which shows its page
  gui_screenshot "$WORK/setup-page$page.png" "$dlg"
done
# nine different pages were shown
distinct=$(md5sum "$WORK"/setup-page[1-9].png | cut -d' ' -f1 | sort -u | wc -l)
[ "$distinct" = 9 ] || fail "the page buttons showed $distinct different pages, not 9"
# 1b. Diverse / Receive Network Text opens the dialog on its page of network text (page 5,
# "general 1"), not on page 9 shown last; the focus is on the page's button as after step 1.
gui_key "$dlg" Escape
gui_wait_for closed "$WAIT" || fail "Escape did not close the setup dialog after the pages"
open_setup "network text" 7 Down Down Down Down
gui_screenshot "$WORK/setup-from-network-text.png" "$dlg"
differs "$WORK/setup-from-network-text.png" "$WORK/setup-page5.png" &&
  fail "Receive Network Text did not open page 5: $(shown_page "$WORK/setup-from-network-text.png")"
# close_box: clicks the close box at the right end of the dialog's caption (wine draws the
# caption itself: there is no window manager).
close_box() {
  local x y w
  eval "$(xdotool getwindowgeometry --shell "$dlg")"
  x=$X
  y=$Y
  w=$WIDTH
  xdotool mousemove $((x + w - 12)) $((y + 12)) click 1
}
# escape_saves WHAT: Escape ends the dialog, and the program then writes the touched settings to
# the file (they are touched from step 2 on): waits for both, so that the next step's reading of
# the file's time follows the program's own write.
escape_saves() {
  local before
  before=$(stat -c %y "$CONFIG")
  gui_key "$dlg" Escape
  gui_wait_for closed "$WAIT" || fail "Escape did not close the setup dialog $1"
  gui_wait_for '[ "$(stat -c %y "$CONFIG")" != "$before" ]' "$WAIT" ||
    fail "the settings were not written when Escape ended the setup dialog $1"
}
# 2. Every control keeps what is changed in it: "save config on exit" (the first box of page 5),
# the web proxy (page 6, a string) and the drag speed (page 3, an int). Return in a field is no
# OK: the dialog goes on taking keys. Its close box ends it, and the file holds the changes.
tabs 5 Tab
gui_key "$dlg" space                    # save config on exit
tabs 4 shift+Tab
press space                             # page button 6
tabs 4 Tab
gui_type "$dlg" "proxy.example:8080"     # web proxy
gui_key "$dlg" Return                   # ends nothing: the keys below still reach the dialog
tabs 4 shift+Tab                         # page button 3: back over 109, 108, 107, 106 ...
tabs 3 shift+Tab
press space
closed && fail "Return ended the setup dialog"
tabs 11 Tab
before=$(gui_window_sum "$dlg")
gui_type "$dlg" "150"                    # drag speed
gui_wait_settled "$dlg" "$WAIT" "$before" || fail "the typed drag speed is not shown"
gui_screenshot "$WORK/setup-changed.png" "$dlg"
close_box
gui_wait_for closed "$WAIT" || fail "the close box did not end the setup dialog"
gui_wait_for 'grep -qi "^webproxy proxy.example:8080" "$CONFIG"' "$WAIT" ||
  fail "the web proxy was not saved after the close box: $(tr -d '\r' <"$CONFIG")"
grep -qi '^dragspeed 150' "$CONFIG" || fail "the drag speed was not saved: $(tr -d '\r' <"$CONFIG")"
grep -qiE '^saveConfigOnExit (yes|on|1)' "$CONFIG" || fail "the box was not saved: $(tr -d '\r' <"$CONFIG")"

# 3. Explorer registration on page 1: the box 128, then .zip. The dialog opens from Bookmarks /
# "Clear, save to ..." on the page shown last (3), whose button has the focus.
open_setup "third" 5 Down Down Down Down Down Down Down Down Down
tabs 2 shift+Tab
press space                             # page button 1
tabs 22 Tab
gui_key "$dlg" space                    # add popup menu entry ... register file extensions
note=$(gui_wait_window '^Please Note:$' "$WAIT") || fail "no question before the registration"
gui_wait_settled "$note" "$WAIT" || fail "the question was not painted"
gui_key "$note" Return
gui_wait_for '! xdotool search --onlyvisible --name "^Please Note:$" >/dev/null 2>&1' "$WAIT" ||
  fail "Return did not answer the question"
gui_wait_for 'reg query "HKCR\\KavrinArchive\\shell\\open\\command" /ve | grep -q "kavrin.exe"' "$WAIT" ||
  fail "the archive type was not registered"
exe_win=$(winpath "$EXE")
reg query 'HKCR\Folder\shell\Kavrin\command' /ve | grep -qF "\"$exe_win\" \"%L\"" ||
  fail "folder command: $(reg query 'HKCR\Folder\shell\Kavrin\command' /ve)"
reg query 'HKCR\Folder\shell\Kavrin' /ve | grep -qF 'Browse with Kavrin' || fail "folder command text"
reg query 'HKCR\KavrinArchive' /ve | grep -qF 'Kavrin Browsable Archive' || fail "archive type text"
# Back from the question, the dialog's picture is done before the next keys.
gui_wait_settled "$dlg" "$WAIT" || fail "the setup dialog was not painted after the question"
tabs 2 Tab
gui_key "$dlg" space                    # .zip
gui_wait_for 'reg query "HKCR\\.zip" /ve | grep -q KavrinArchive' "$WAIT" || fail ".zip was not bound"
reg query 'HKCR\.zip' /v KavrinBackupEntry | grep -q TestZip.Archive || fail "the .zip backup is missing"
gui_key "$dlg" space                    # .zip off
gui_wait_for 'reg query "HKCR\\.zip" /ve | grep -q TestZip.Archive' "$WAIT" || fail ".zip was not given back"
reg query 'HKCR\.zip' /v KavrinBackupEntry >/dev/null && fail "the backup stayed after release"
gui_wait_settled "$dlg" "$WAIT" || fail "the setup dialog was not painted after the release"
gui_screenshot "$WORK/setup-registered.png" "$dlg"
# Escape (the close box's command) leaves the registration as it is, and the dialog opened again
# shows it: the box, pressed, takes it away without asking.
escape_saves "after the registration"
reg query 'HKCR\Folder\shell\Kavrin' >/dev/null || fail "closing the dialog took the folder command away"
open_setup "fourth"                     # on page 1, the focus on its page button
tabs 22 Tab
gui_key "$dlg" space                    # the Explorer box off
gui_wait_for '! reg query "HKCR\\Folder\\shell\\Kavrin" >/dev/null' "$WAIT" ||
  fail "the folder command stayed: the box was shown unticked on reopening ($(xdotool search --onlyvisible --name '^Please Note:$' >/dev/null 2>&1 && echo 'it asked again'))"
reg query 'HKCR\KavrinArchive' >/dev/null && fail "the archive type stayed"
escape_saves "after the release"

# 4. The load-option gauge beside the open button opens the dialog on its page of load settings
# (page 2), whichever page was shown last.
SCREEN=$WORK/setup-log.txt.screen
screen_value() { awk -F'\t' -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }' "$SCREEN"; }
read -r tx ty _ _ <<<"$(screen_value text)"
read -r left top _ _ _ <<<"$(screen_value geometry)"
read -r gx gy gw gh <<<"$(awk -F'\t' '$1 == "button" && $2 == "loadfilterbutton" { print $3, $4, $5, $6; exit }' "$SCREEN")"
[ -n "${gh:-}" ] || fail "no load-option gauge on the screen"
xdotool mousemove $((tx - left + gx + gw / 2)) $((ty - top + gy + gh / 2)) click 1
dlg=$(gui_wait_window "$SETUP" "$WAIT") || fail "the load-option gauge opened no setup dialog"
gui_wait_settled "$dlg" "$WAIT" || fail "the setup dialog of the gauge was not painted"
gui_screenshot "$WORK/setup-from-gauge.png" "$dlg"
differs "$WORK/setup-from-gauge.png" "$WORK/setup-page2.png" &&
  fail "the gauge did not open page 2: $(shown_page "$WORK/setup-from-gauge.png")"
escape_saves "of the gauge"

# 5. Settings / Edit Config File reads the file changed on disk first, then starts notepad.exe
# of the prefix with the file. The program knows the file by its time in whole seconds: the
# clock moves past the second of the last write first.
reloads() { grep -cF 'config file reloaded.' "$WORK/setup-log.txt" || true; }
reloaded_before=$(reloads)
stamp=$(stat -c %Y "$CONFIG")
gui_wait_for '[ "$(date +%s)" -gt "$stamp" ]' "$WAIT" || fail "the clock did not move on"
tr -d '\r' <"$CONFIG" | sed 's/^dragspeed .*/dragspeed 110/I' | sed 's/$/\r/' >"$CONFIG.new"
mv "$CONFIG.new" "$CONFIG"
grep -qi '^dragspeed 110' "$CONFIG" || fail "the file was not changed: $(cat "$CONFIG")"
settings_popup
gui_key "$wid" Down Return
gui_wait_for "gui_find_notepad 'kavrin-config\\.txt'" "$WAIT" || fail "no notepad.exe with kavrin-config.txt in the prefix"
gui_wait_for '[ "$(reloads)" -gt "$reloaded_before" ]' "$WAIT" ||
  fail "Edit Config File did not read the changed file first: $(tail -n 8 "$WORK/setup-log.txt")"
pad=$(gui_wait_window 'kavrin-config' "$WAIT") || fail "no notepad window"
gui_wait_settled "$pad" "$WAIT" || fail "the notepad window was not painted"
gui_screenshot "$WORK/setup-notepad.png"
kill "$GUI_NOTEPAD_PID" 2>/dev/null || true
gui_wait_for '! kill -0 "$GUI_NOTEPAD_PID" 2>/dev/null && ! xdotool search --onlyvisible --name kavrin-config >/dev/null 2>&1' \
  "$WAIT" || fail "notepad did not end"

# 6. The file changed on disk is read again when the view is activated. The program knows the
# file by its time in whole seconds: the clock moves past the second of the last write first.
stamp=$(stat -c %Y "$CONFIG")
gui_wait_for '[ "$(date +%s)" -gt "$stamp" ]' "$WAIT" || fail "the clock did not move on"
printf 'config-version 170\r\nautoreload no\r\nsaveConfigOnExit no\r\nwebproxy \r\ndragspeed 120\r\n' >"$CONFIG"
[ "$(stat -c %Y "$CONFIG")" -gt "$stamp" ] || fail "the changed file kept the time $stamp"
# A watcher that ends once something reads the file; it writes "watching" to its note first.
python3 -c '
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), 0x1) < 0:  # IN_ACCESS
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
with open(sys.argv[2], "w") as note:
    note.write("watching\n")
os.read(fd, 4096)
' "$CONFIG" "$WORK/read-watch.txt" &
watch_pid=$!
gui_wait_for '[ -s "$WORK/read-watch.txt" ] || ! kill -0 "$watch_pid" 2>/dev/null' "$WAIT"
[ -s "$WORK/read-watch.txt" ] || fail "cannot watch the configuration file for reads"
gui_focus "$wid"
xdotool mousemove --window "$wid" 200 200 click 1 >/dev/null 2>&1 || true
# Reading the changed file and logging the reload are one step of the program: a key sent once
# the file was read is handled after it.
gui_wait_for '! kill -0 "$watch_pid" 2>/dev/null' "$WAIT" || fail "the changed file was not read after the activation"
watch_status=0
wait "$watch_pid" || watch_status=$?
watch_pid=""
[ "$watch_status" = 0 ] || fail "the watcher of the configuration file failed"
gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"
[ "$(reloads)" -gt "$((reloaded_before + 1))" ] ||
  fail "the changed file was not read again: $(tail -n 8 "$WORK/setup-log.txt")"
grep -qi '^dragspeed 120' "$CONFIG" || fail "the file changed on disk was overwritten"

# 7. The setup dialog opened, its pages shown, the pointer moved over its controls and the
# dialog closed untouched changes no setting: its close writes nothing, and Save Config Now
# writes the same file as before the dialog opened ("linux default" stays, "clipaddsep no" and
# the remark behind a value too). So does the dialog's end after its "load from ..." read the
# file again, and Save Config Now after Settings / Reload Config File: a load marks every
# setting it sets, and a save keeps the line of each one that still holds the line's value.
printf 'config-version 170\r\nlinux default\r\nclipaddsep no\r\nautoreload no\r\nsaveConfigOnExit no\r\ndragspeed 100 // speed\r\nwebproxy \r\n' >"$CONFIG"
rm -f "$WORK/setup-log.txt" "$SCREEN"
cd "$WORK/run"
gui_start_app "$PREFIX" "$EXE" "$(winpath "$WORK/data")" || fail "cannot start again"
cd "$OLDPWD"
wid=$(gui_wait_window 'Kavrin|data' 90) || fail "no kavrin window the second time"
gui_wait_for 'grep -q "^\[test\] " "$WORK/setup-log.txt" 2>/dev/null' "$WAIT" || fail "the second start-up did not end"
gui_wait_for '[ -s "$SCREEN" ]' "$WAIT" || fail "the view was never painted the second time"
# save_now: Settings / Save Config Now, and the wait for the write.
save_now() {
  local before
  before=$(stat -c %y "$CONFIG")
  settings_popup
  gui_key "$wid" Down Down Down Return
  gui_wait_for '[ "$(stat -c %y "$CONFIG")" != "$before" ]' "$WAIT" || fail "Save Config Now wrote nothing ($1)"
}
save_now "before the dialog"
cp "$CONFIG" "$WORK/saved-before-setup.txt"
grep -qx $'linux default\r' "$CONFIG" || fail "the first save changed linux default: $(tr -d '\r' <"$CONFIG")"
same_as_before() {
  cmp -s "$CONFIG" "$WORK/saved-before-setup.txt" ||
    fail "$1 changed the saved file: $(diff <(tr -d '\r' <"$WORK/saved-before-setup.txt") <(tr -d '\r' <"$CONFIG"))"
}
written=$(stat -c %y "$CONFIG")
open_setup "untouched"
for page in 2 3 4 5 6 7 8 9; do
  press Tab
  press space
done
# the pointer over the controls of the page shown: each shows its help in the info area
eval "$(xdotool getwindowgeometry --shell "$dlg")"
for ((py = Y + 60; py < Y + HEIGHT - 20; py += 40)); do
  for ((px = X + 30; px < X + WIDTH - 20; px += 90)); do xdotool mousemove "$px" "$py"; done
done
gui_screenshot "$WORK/setup-untouched.png" "$dlg"
gui_key "$dlg" Escape
gui_wait_for closed "$WAIT" || fail "Escape did not close the untouched setup dialog"
# The close's save (it would come before the program takes the next key) wrote nothing.
settings_popup
gui_key "$wid" Escape
gui_wait_for '[ -z "$(gui_popups)" ]' "$WAIT" || fail "the Settings popup stays open"
[ "$(stat -c %y "$CONFIG")" = "$written" ] || fail "closing the untouched setup dialog wrote the file"
save_now "after the dialog"
same_as_before "the untouched setup dialog"
# The dialog's "load from ..." (from the first page button the 12th stop) reads the same file
# again: the load sets every setting it names, and the dialog's end saves them, each line as it
# stands.
# The dialog opens on page 9 shown last, the focus on its button: page button 1 first.
open_setup "load from"
tabs 8 shift+Tab
press space
before=$(stat -c %y "$CONFIG")
# shellcheck disable=SC2046 # twelve separate Tab keys
gui_key "$dlg" $(printf 'Tab %.0s' $(seq 1 12)) space
chooser=$(gui_wait_window '^select a kavrin-config.txt file$' "$WAIT") || fail "\"load from ...\" opened no file dialog"
CHOSEN=$(winpath "$CONFIG")
gui_key "$chooser" ctrl+a
gui_type "$chooser" "$CHOSEN"
gui_wait_for '[ "$(gui_edit_text "$WINDOWS_TOOL" "select a kavrin-config.txt file")" = "$CHOSEN" ]' "$WAIT" ||
  fail "the file dialog's name field holds '$(gui_edit_text "$WINDOWS_TOOL" "select a kavrin-config.txt file")'"
gui_key "$chooser" Return
gui_wait_for closed "$WAIT" || fail "the setup dialog stayed after the file was chosen"
gui_wait_for '[ "$(stat -c %y "$CONFIG")" != "$before" ]' "$WAIT" || fail "the dialog's end saved nothing after the load"
same_as_before "the setup dialog's load and close"
# Settings / Reload Config File reads it again, and Save Config Now keeps its lines.
reloaded_before=$(reloads)
settings_popup
gui_key "$wid" Down Down Return
gui_wait_for '[ "$(reloads)" -gt "$reloaded_before" ]' "$WAIT" ||
  fail "Reload Config File did not read the file: $(tail -n 5 "$WORK/setup-log.txt")"
save_now "after the reload"
same_as_before "Reload Config File"
! grep -q 'missing cstore key' "$WORK/setup-log.txt" || fail "a save took an item without key: $(grep 'missing cstore key' "$WORK/setup-log.txt" | head -n 3)"
gui_key "$wid" shift+Escape
gui_wait_exit "$WAIT" || fail "kavrin did not end the second time"
echo "kavrin setup: ok"
