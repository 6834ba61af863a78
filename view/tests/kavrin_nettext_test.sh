#!/bin/bash
# view/tests/kavrin_nettext_test.sh EXE PREFIX WORK WINLIST SRC - network text in the real
# window: started with "-net:PORT", the program follows the network text; a line sent by our
# python sender shows by itself (the view's own poll of the network text brings it; nothing is
# typed or clicked), and while following, the newest of many lines stays in
# sight; Ctrl and a click on the network-text button adds a time marker line, Shift and a click
# clear the network text and show its newest line.
# shellcheck disable=SC2016 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"
SENDER=$SRC/tests/peers/nettext_sender.py
SCREEN=$WORK/log.txt.screen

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
echo "kavrin nettext: ok"
