#!/bin/bash
# view/tests/kavrin_nettext_test.sh EXE PREFIX WORK WINLIST SRC - network text in the real
# window: started with "-net:PORT", the program follows the network text; a line sent by our
# python sender shows by itself (the view's own poll of the network text brings it; nothing is
# typed or clicked), and while following, the newest of many lines stays in
# sight; Ctrl and a click on the network-text button adds a time marker line, Shift and a click
# clear the network text and show its newest line. In a small ring that thousands of lines
# overwrite while the view searches, filters, steps from hit to hit and paints, every line shown
# is whole. Ctrl+Shift+K with network text off starts the receiver from the view, which shows a
# corrected setting and a port conflict on its message line.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"
SENDER=$SRC/tests/peers/nettext_sender.py
SCREEN=$WORK/log.txt.screen
sender=""  # the flow of step 5
holder=""  # the program that holds the port in step 6
# Keeps the status it was called with, for gui_cleanup after it.
stop_helpers() {
  local status=$? pid
  for pid in $sender $holder; do kill "$pid" 2>/dev/null || true; done
  return $status
}
trap 'stop_helpers; gui_cleanup' EXIT

mkdir -p "$WORK/run/folder"
printf 'alpha line\r\n' >"$WORK/run/folder/a.txt"
printf 'config-version 170\r\n' >"$WORK/run/kavrin-config.txt"
port=$(/usr/bin/python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

gui_start_display
windows >/dev/null  # makes the prefix ready before the clock runs
start -area 20:20:1000:700 "-net:$port" folder
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window"
gui_wait_for log_ready 20 || fail "no start-up log"
gui_wait_for 'grep -q "^[0-9]*	// netlog.nlog" "$SCREEN" 2>/dev/null' 10 || fail "the network text is not shown"

# 1. A line sent while the network text is shown appears by itself. The time it took is printed,
# not held to a limit: on a busy machine the sender's own start takes longer than the view's
# half-second poll.
sent=$(gui_now_ms)
/usr/bin/python3 "$SENDER" "$port" --copy --timeout 10 --text "hello over the net" >"$WORK/send1.out" ||
  fail "no reply from the receiver: $(cat "$WORK/send1.out")"
gui_wait_for 'grep -q "^[0-9]*	hello over the net" "$SCREEN"' 30 || fail "the sent line is not shown"
echo "nettext: line shown after $(($(gui_now_ms) - sent)) ms"

# 2. Following keeps the newest line in sight while 300 lines arrive.
/usr/bin/python3 "$SENDER" "$port" --copy --timeout 10 --lines 300 --prefix "flow " >/dev/null || fail "sending the flow"
gui_wait_for 'grep -q "^[0-9]*	flow 00300" "$SCREEN"' 5 || fail "the newest line is not in sight"
grep -q "^[0-9]*	flow 00001" "$SCREEN" && fail "the view did not move with the new lines"
gui_screenshot "$WORK/kavrin-nettext.png"

# 3. Ctrl and a click on the network-text button adds a marker line with the local time.
IFS=, read -r ox oy <<<"$(windows | grep '^1 class=Kavrin ' | head -n1 | sed 's/.* rect=//' | cut -d, -f1,2)"
button=$(grep -m1 "^button	nettextbutton	" "$SCREEN") || fail "no network-text button on screen"
IFS=$'\t' read -r _ _ bx by bw bh _ <<<"$button"
xdotool mousemove $((ox + bx + bw / 2)) $((oy + by + bh / 2))
xdotool keydown ctrl click 1 keyup ctrl
gui_wait_for 'grep -qE "^[0-9]*	======= 20[0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:]{8} =======" "$SCREEN"' 10 ||
  fail "no marker line: $(grep -E '^[0-9]+	' "$SCREEN" | tail -n 3)"

# 4. Shift and a click on it clear the network text and move the view from the start of the
# texts to the network text's newest line.
top() { awk -F'\t' '$1 == "top" { print $2; exit }' "$SCREEN"; }
gui_key "$frame" ctrl+Home
gui_wait_for '[ "$(top)" = 0 ] && grep -q "^[0-9]*	alpha line" "$SCREEN"' 10 || fail "Ctrl+Home did not show the start: top $(top)"
xdotool mousemove $((ox + bx + bw / 2)) $((oy + by + bh / 2))
xdotool keydown shift click 1 keyup shift
gui_wait_for '! grep -qE "^[0-9]*	(flow |=======)" "$SCREEN" && [ "$(top)" -gt 0 ]' 10 ||
  fail "Shift+click did not clear and show the network text: top $(top), $(grep -E '^[0-9]+	' "$SCREEN" | head -n 8)"
grep -q "^[0-9]*	// netlog.nlog" "$SCREEN" || fail "the cleared network text is not shown"

gui_key "$frame" alt+F4
gui_wait_exit 5 || fail "still running 5 s after closing the frame"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS"

# 5. A ring of 40 lines, rewritten many times a second: every shown line of the tagged flow has
# the same number at both ends and the filler its number asks for.
printf 'config-version 170\r\nnetTextLines 40\r\n' >"$WORK/run/kavrin-config.txt"
start -area 20:20:1000:700 "-net:$port" folder
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window (small ring)"
gui_wait_for log_ready 20 || fail "no start-up log (small ring)"
checked=0
# check_rows FILE: counts the tagged rows of a screen copy; fails on one that is not whole.
check_rows() {
  local result
  result=$(awk -F'\t' '$1 ~ /^[0-9]+$/ && $2 ~ /^whole / {
      t = $2; sub(/ +$/, "", t); n = split(t, a, " "); checked++
      if (!((n == 4 && a[2] == a[4] && length(a[3]) == (a[2] + 0) % 40) ||
            (n == 3 && a[2] == a[3] && (a[2] + 0) % 40 == 0))) { print "torn: " t; exit }
    } END { print "rows " checked + 0 }' "$1")
  case $result in torn:*) fail "a line shown while it was written: ${result#torn: }" ;; esac
  checked=$((checked + ${result#rows }))
}
snapshot() { cp "$SCREEN" "$WORK/snap.txt" && check_rows "$WORK/snap.txt"; }
# The flow lasts longer than the checks (about a minute); it is stopped after them.
/usr/bin/python3 "$SENDER" "$port" --lines 99999 --tagged --prefix whole --delay 10 >"$WORK/send5.out" &
sender=$!
gui_wait_for 'grep -q "^[0-9]*	whole " "$SCREEN"' 10 || fail "the flow is not shown"
gui_type "$frame" "whole"
gui_wait_for 'grep -q "^mode	filtered" "$SCREEN"' 10 || fail "typing did not filter the flow"
# Each retyped letter searches and filters the ring again.
for _ in $(seq 1 8); do
  snapshot
  gui_key "$frame" BackSpace
  snapshot
  gui_type "$frame" "e"
done
# F3 leaves the filtered view, then steps from hit to hit through the ring.
for _ in $(seq 1 8); do
  snapshot
  gui_key "$frame" F3
done
gui_wait_for 'grep -q "^mode	normal" "$SCREEN"' 10 || fail "F3 did not step through the hits"
for _ in $(seq 1 8); do
  snapshot
  gui_key "$frame" F3 shift+F3 F3
done
kill -0 "$sender" 2>/dev/null || fail "the flow ended before the checks did: $(cat "$WORK/send5.out")"
snapshot
kill "$sender"
wait "$sender" 2>/dev/null || true
sender=""
echo "nettext: $checked tagged rows shown whole"
[ "$checked" -ge 100 ] || fail "only $checked tagged rows were seen"
gui_key "$frame" alt+F4
gui_wait_exit 5 || fail "still running 5 s after closing the frame (small ring)"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS (small ring)"
grep -q "int\. #\|internal #" "$WORK/log.txt" && fail "an internal error was logged"

# 6. Network text off, then switched on by Ctrl+Shift+K: the receiver starts from the view and
# shows there that the ring setting was replaced by the defaults; with the port held by another
# program, the port it moved to.
# message_shown TEXT: the view's message line holds TEXT.
message_shown() { grep -qF "message	$WANTED" "$SCREEN" 2>/dev/null; }
printf 'config-version 170\r\nnetTextReceive no\r\nnetTextLines 5\r\nnetTextReceivePort %s\r\n' \
  "$port" >"$WORK/run/kavrin-config.txt"
start -area 20:20:1000:700 folder
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window (network text off)"
gui_wait_for log_ready 20 || fail "no start-up log (network text off)"
gui_key "$frame" ctrl+shift+k
WANTED="invalid nettext max lines"
gui_wait_for message_shown 10 || fail "the corrected ring setting is not shown: $(grep '^message' "$SCREEN")"
gui_key "$frame" alt+F4
gui_wait_exit 5 || fail "still running 5 s after closing the frame (corrected ring)"
# The log is written out at the end.
grep -q "^\[note\] Setting netlog default values\." "$WORK/log.txt" ||
  fail "the reset to the defaults is not logged"
grep -q "^\[blue\] netlog: port=$port lines=3000 chars=1000" "$WORK/log.txt" ||
  fail "the receiver did not start with the defaults"

/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1])))
print("held", flush=True); time.sleep(600)' "$port" >"$WORK/holder.out" &
holder=$!
gui_wait_for 'grep -q held "$WORK/holder.out"' 10 || fail "cannot hold port $port"
printf 'config-version 170\r\nnetTextReceive no\r\nnetTextReceivePort %s\r\n' "$port" \
  >"$WORK/run/kavrin-config.txt"
start -area 20:20:1000:700 folder
frame=$(gui_wait_window '^Kavrin$' 60) || fail "no frame window (port held)"
gui_wait_for log_ready 20 || fail "no start-up log (port held)"
gui_key "$frame" ctrl+shift+k
WANTED="Port conflict, using $((port + 10)) instead."
gui_wait_for message_shown 10 0.05 || fail "the moved port is not shown: $(grep '^message' "$SCREEN")"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=""
gui_key "$frame" alt+F4
gui_wait_exit 5 || fail "still running 5 s after closing the frame (port held)"
[ "$GUI_APP_STATUS" = 0 ] || fail "exit code $GUI_APP_STATUS (port held)"
echo "kavrin nettext: ok"
