#!/bin/bash
# view/tests/kavrin_url_test.sh KAVRIN_EXE PREFIX WORKDIR - an http URL given at start loads for
# real: kavrin.exe http://127.0.0.1:PORT/dir/ against http.server shows the folder's page, and
# typing a word of it opens the filtered result view with the matching lines; an ftp folder of
# pyftpdlib loads its texts; Shift+Escape ends the program with 0. A server that never ends
# the head of its answer is read while the window is there, and Escape stops it; so is an ftp
# folder whose listing never ends. An ftp download the server breaks off is not loaded. The
# peers run on free ports and are stopped by their PIDs.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/gui.sh"
gui_program_args "$@"
rm -rf "$WORK/gui" "$WORK"/url-*
export GUI_DIR=$WORK/gui
work=$WORK
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/peers/peers.sh"
trap 'stop_peers; gui_cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/url-fail.png" || true
  tail -n 20 "$GUI_DIR/app.log" 2>/dev/null | sed 's/^/  app: /' >&2 || true
  exit 1
}
winpath() { echo "Z:${1//\//\\}"; }
export KAVRIN_TEST_LOG
KAVRIN_TEST_LOG=$(winpath "$WORK/url-log.txt")
SCREEN=$WORK/url-log.txt.screen
screen_expect() {
  WANTED=$1
  gui_wait_for 'grep -qF -- "$WANTED" "$SCREEN" 2>/dev/null' 5 ||
    fail "$2: '$1' not on screen: $(cut -c1-100 "$SCREEN" 2>/dev/null | grep -v '	$' | tail -n 8)"
}

mkdir -p "$WORK/url-root/dir"
printf 'first text\n' >"$WORK/url-root/dir/alpha-notes.txt"
printf 'second text\n' >"$WORK/url-root/dir/beta-notes.txt"
start_peer http http_peer.py "$WORK/url-root" PORTFILE || fail "no http peer"
url="http://127.0.0.1:$port_http/dir/"

gui_start_display
gui_start_app "$PREFIX" "$EXE" "$url"
wid=$(gui_wait_window 'Kavrin|127.0.0.1' 60) || fail "no kavrin window"
screen_expect "Directory listing for /dir/" "the folder page"
gui_screenshot "$WORK/url-loaded.png" "$wid"

gui_type "$wid" "notes"
screen_expect "Filtered Result View. Click Any Line To Enter Text." "the filtered result view"
screen_expect "alpha-notes.txt" "a matching line"
screen_expect "beta-notes.txt" "the other matching line"
gui_screenshot "$WORK/url-filtered.png" "$wid"

gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# An ftp folder of pyftpdlib loads as a folder: its texts are searchable.
start_peer ftp ftp_peer.py "$WORK/url-root" PORTFILE || fail "no ftp peer"
rm -f "$SCREEN"
gui_start_app "$PREFIX" "$EXE" "ftp://127.0.0.1:$port_ftp/dir/"
wid=$(gui_wait_window 'Kavrin|127.0.0.1' 60) || fail "no kavrin window for the ftp folder"
screen_expect "first text" "the first text of the ftp folder"
gui_type "$wid" "second"
screen_expect "find: >second<" "the find line over the ftp folder"
screen_expect "path: >< - 2 files" "both texts of the ftp folder"
screen_expect "ftp://127.0.0.1:$port_ftp/dir/beta-notes.txt" "the name of the matching text"
screen_expect "second text" "the matching line of the ftp folder"
gui_screenshot "$WORK/url-ftp.png" "$wid"
gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape (ftp)"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS (ftp)"

# An ftp folder where the server breaks off one download (half of the data, then 426): that text
# is not loaded as far as it came, and the log says why; the whole one is there.
mkdir -p "$WORK/url-cut"
for i in $(seq 300); do echo "whole text $i"; done >"$WORK/url-cut/whole.txt"
for i in $(seq 300); do echo "broken text $i"; done >"$WORK/url-cut/cut.txt"
start_peer ftpcut ftp_script_peer.py "$WORK/url-cut" PORTFILE "$WORK/ftpcut.log" || fail "no cutting ftp peer"
rm -f "$SCREEN"
gui_start_app "$PREFIX" "$EXE" "ftp://127.0.0.1:$port_ftpcut/"
wid=$(gui_wait_window 'Kavrin|127.0.0.1' 60) || fail "no kavrin window for the cut ftp folder"
screen_expect "whole text 1" "the whole text of the cut ftp folder"
gui_type "$wid" "text"
screen_expect "find: >text<" "the find line over the cut ftp folder"
screen_expect "path: >< - 1 files" "only the whole text was loaded"
grep -qF "failed to load: ftp://127.0.0.1:$port_ftpcut/cut.txt" "$WORK/url-log.txt" ||
  fail "the log does not say that the broken download was not loaded"
grep -qF "ftp: unexpected reply after download: 426 aborted" "$WORK/url-log.txt" ||
  fail "the log does not say why the download was refused"
! grep -qF "broken text" "$SCREEN" || fail "part of the broken download is shown"
gui_screenshot "$WORK/url-ftpcut.png" "$wid"
gui_key "$wid" shift+Escape
gui_wait_exit 15 || fail "kavrin did not end on Shift+Escape (cut ftp folder)"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS (cut ftp folder)"

# escape_ends_start WHAT: Escape stops the start-up read of WHAT; with nothing loaded the
# program says so in its info box and ends with 0.
escape_ends_start() {
  gui_key "$wid" Escape
  box=$(gui_wait_window '^info$' 20) || fail "Escape did not stop the read of the $1"
  gui_key "$box" Return
  gui_wait_exit 15 || fail "kavrin did not end after the stopped read of the $1"
  [ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS (stopped read of the $1)"
}

# An answer whose head never ends (ten lines a second): the window shows while it is read, and
# Escape stops the read.
rm -f "$SCREEN"
gui_start_app "$PREFIX" "$EXE" "http://127.0.0.1:$port_http/slowhead"
wid=$(gui_wait_window 'Kavrin|127.0.0.1' 60) || fail "no kavrin window while the head is read"
gui_wait_for '[ -s "$SCREEN" ]' 20 || fail "the view was not painted while the head is read"
escape_ends_start "endless head"
gui_wait_for 'grep -q "^gone /slowhead" "$WORK/http.out"' 10 || fail "the endless head was not given up"

# An ftp folder whose listing never ends (one entry, then the data connection stays silent):
# Escape stops the listing read at start-up, and the program ends as for the head above.
start_peer ftpscript ftp_script_peer.py "$WORK/url-root/dir" PORTFILE "$WORK/ftpscript.log" ||
  fail "no scripted ftp peer"
rm -f "$SCREEN"
gui_start_app "$PREFIX" "$EXE" "ftp://127.0.0.1:$port_ftpscript/slow/"
wid=$(gui_wait_window 'Kavrin|127.0.0.1' 60) || fail "no kavrin window while the listing is read"
gui_wait_for 'grep -q "^LIST" "$WORK/ftpscript.log"' 30 || fail "the listing was not asked for"
gui_wait_for '[ -s "$SCREEN" ]' 20 || fail "the view was not painted while the listing is read"
gui_screenshot "$WORK/url-slowlist.png" "$wid"
escape_ends_start "endless listing"
gui_wait_for 'grep -q "^gone LIST" "$WORK/ftpscript.log"' 10 || fail "the endless listing was not given up"
echo "url: all checks passed"
