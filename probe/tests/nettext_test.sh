#!/bin/bash
# probe/tests/nettext_test.sh KVPROBE WINE_RUN PREFIX - network text end to end: kvprobe netlog runs
# the real receiver while kvprobe udpsend and a python sender of our own (written from the wire
# format) send to it on 127.0.0.1; the stored lines, their prefixes and colours, ":clear", resends,
# refused senders and the ring's wrap are read back.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
. "$(dirname "$0")/expect.sh"
SENDER=$(dirname "$0")/../../tests/peers/nettext_sender.py
work=$(mktemp -d)
netlog_pid=
trap '[ -n "$netlog_pid" ] && kill "$netlog_pid" 2>/dev/null; rm -rf "$work"' EXIT

# A UDP port that is free now, and its neighbours the receiver could move to.
free_port() {
  /usr/bin/python3 -c 'import socket
def free(p):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.bind(("127.0.0.1", p)); return True
    except OSError:
        return False
    finally:
        s.close()
for _ in range(50):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); p = s.getsockname()[1]; s.close()
    if p < 60000 and free(p + 10): print(p); break'
}

winpath() { echo "Z:${1//\//\\}"; }
# start_netlog OUT ARGS...: the receiver in the background until finish_netlog (at most 15
# minutes); waits until it has bound.
start_netlog() {
  local out=$1
  shift
  netlog_stop=$out.stop
  rm -f "$netlog_stop"
  probe netlog --port "$port" --for 900000 --until "$(winpath "$netlog_stop")" "$@" >"$out" 2>"$out.err" &
  netlog_pid=$!
  for _ in $(seq 1 600); do
    grep -q '^port' "$out" 2>/dev/null && return 0
    kill -0 "$netlog_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "netlog did not start:"; cat "$out.err"
  return 1
}
# finish_netlog: the senders are done; the receiver ends and prints what it stored.
finish_netlog() {
  : >"$netlog_stop"
  wait "$netlog_pid"
  local rc=$?
  netlog_pid=
  return $rc
}
lines_of() { tr -d '\r' <"$1"; }
# The text of the stored lines, without their colour codes.
texts() { grep "$1" "$2" | cut -f1; }

# 1. 10,000 lines by udpsend (ten calls of 1,000 lines) and 10,000 by the python sender, each
# in order, with the sender prefix of 127.0.0.1; colour letters become colour codes. The senders
# wait long for each reply: a reply that comes late makes a resend, whose second reply would
# be taken for the next record's.
port=$(free_port)
KAVRIN_CONFIG="netTextLines:25000,netTextCharsPerLine:40" start_netlog "$work/a.out" || exit 1
sent_ok=0
for call in $(seq 0 9); do
  text=$(seq $((call * 1000 + 1)) $((call * 1000 + 1000)) | awk 'BEGIN { ORS = "\\n" } { print "u" $0 }')
  probe udpsend --wait 10000 --port "$port" "$text" >>"$work/send.out" 2>&1 && sent_ok=$((sent_ok + 1))
done
expect "udpsend calls succeed" 10 "$sent_ok"
# A sending address that does not resolve is said, not only answered with 9.
probe udpsend --port "$port" --from no-such-host.invalid x >"$work/from.out" 2>&1
expect "udpsend from an unknown address" 9 "$?"
expect "udpsend names the address" 1 "$(grep -c 'cannot resolve the sending address no-such-host.invalid' "$work/from.out")"
/usr/bin/python3 "$SENDER" "$port" --lines 10000 --prefix p --copy --timeout 10 >"$work/py.out"
expect "python sender exit" 0 "$?"
probe udpsend --wait 10000 --port "$port" '{COL}rred {COL}Ggreen' >>"$work/send.out"
/usr/bin/python3 "$SENDER" "$port" --colour y --text yellow >/dev/null
finish_netlog
expect "netlog exit" 0 "$?"
lines_of "$work/a.out" >"$work/a.txt"
expect "udpsend lines in order" "$(seq 1 10000 | sed 's/^/001> u/')" "$(texts '^001> u' "$work/a.txt")"
expect "python lines in order" "$(seq -f 'p%05g' 1 10000 | sed 's/^/001> /')" "$(texts '^001> p' "$work/a.txt")"
expect "the store's first lines" ":file:
// netlog.nlog" "$(sed -n '2,3p' "$work/a.txt")"
expect "colour codes: prefix g, red 0, bright green 7, yellow 3" \
  "001> red green	colours ggggg000077777
001> yellow	colours ggggg333333" "$(grep -E '^001> (red|yellow)' "$work/a.txt")"
# Every record of both senders asked for a reply and got one, sent to 127.0.0.1.
records=$(( $(tr -d '\r' <"$work/send.out" | awk '/^sent/ { n += $2 } END { print n }') + $(grep -c '^:zmttxt:v100,rep' "$work/py.out") ))
expect "every record answered" "$records" \
  "$(grep -c '^reply	127\.0\.0\.1:[0-9]*	:zmttxt:v100,rep[0-9]*,rt0,ok\\x0A\\x0A$' "$work/a.txt")"
expect "python sender got its replies" "sent $(grep -c '^:zmttxt' "$work/py.out")" "$(tail -1 "$work/py.out")"

# 2. ":clear" empties the ring; a sender on another address is refused (no text, no clear, no
# reply); resent datagrams are answered again but their text is taken once.
port=$(free_port)
start_netlog "$work/b.out" || exit 1
/usr/bin/python3 "$SENDER" "$port" --lines 50 --prefix old >/dev/null
probe udpsend --wait 10000 --port "$port" ':clear' 'after clear' >/dev/null
expect "udpsend clear exit" 0 "$?"
/usr/bin/python3 "$SENDER" "$port" --from 127.0.0.2 --clear --text intruder >/dev/null
/usr/bin/python3 "$SENDER" "$port" --lines 80 --prefix w --copy --timeout 10 --resend >"$work/resend.out"
finish_netlog
lines_of "$work/b.out" >"$work/b.txt"
expect "after the clear: the clear's own text, then the resent lines once each" \
  "001> after clear
$(seq -f 'w%05g' 1 80 | sed 's/^/001> /')" "$(texts '^001> ' "$work/b.txt")"
expect "nothing of the refused sender" "" "$(grep -E 'intruder|127\.0\.0\.2' "$work/b.txt")"
expect "each resend answered again" ":zmttxt:v100,rep1,rt0,ok\\n\\n
:zmttxt:v100,rep1,rt1,ok\\n\\n" "$(head -2 "$work/resend.out")"

# 3. An allowed second address is taken with its own prefix; the ring keeps its newest lines.
port=$(free_port)
KAVRIN_CONFIG="netTextLines:100" start_netlog "$work/c.out" --allow 10.1.1.1,127.0.0.2 || exit 1
/usr/bin/python3 "$SENDER" "$port" --from 127.0.0.2 --lines 250 --prefix far --copy --timeout 10 >/dev/null
expect "allowed sender exit" 0 "$?"
finish_netlog
lines_of "$work/c.out" >"$work/c.txt"
expect "the ring holds the newest 100 lines in order" \
  "$(seq -f 'far%05g' 151 250 | sed 's/^/002> /')" "$(texts '^002> ' "$work/c.txt")"

# 4. A port taken by another program: the receiver moves 10 ports up.
port=$(free_port)
/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1])))
open(sys.argv[2], "w").close(); time.sleep(120)' "$port" "$work/held" &
holder=$!
for _ in $(seq 1 600); do [ -e "$work/held" ] && break; sleep 0.1; done
expect "moved port" "port	$((port + 10))" "$(probe netlog --port "$port" --for 100 2>/dev/null | tr -d '\r' | head -1)"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# 5. Thousands of lines arrive while the search pass runs over the ring again and again: every
# line it hits is whole.
port=$(free_port)
KAVRIN_CONFIG="netTextLines:300,netTextCharsPerLine:80" start_netlog "$work/e.out" --search x || exit 1
/usr/bin/python3 - "$port" <<'PY2'
import socket, sys, time
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
n = 0
for request in range(1, 401):
    lines = b"".join(b"%d %s %d\n" % (i, b"x" * (i % 37 + 1), i) for i in range(n, n + 25))
    n += 25
    s.sendto(b":zmttxt:v100,req%d,rt0,fl\n\n" % request + lines, ("127.0.0.1", port))
    time.sleep(0.003)
PY2
/usr/bin/python3 "$SENDER" "$port" --text "stress end" --copy --timeout 10 >/dev/null
finish_netlog
expect "stress netlog exit" 0 "$?"
lines_of "$work/e.out" >"$work/e.txt"
search=$(grep '^search' "$work/e.txt")
expect "every line the search hit was whole" "broken 0" "$(echo "$search" | cut -f4)"
[ "$(echo "$search" | cut -f2 | cut -d' ' -f2)" -gt 0 ] 2>/dev/null || expect "search passes ran" ">0" "$search"
[ "$(echo "$search" | cut -f3 | cut -d' ' -f2)" -gt 0 ] 2>/dev/null || expect "search hits" ">0" "$search"
# Each stored line of the stress is whole as well.
expect "stored stress lines whole" "" "$(grep -E '^001> [0-9]+ x' "$work/e.txt" | cut -f1 |
  awk '{ if (NF != 4 || $2 != $4 || length($3) != $2 % 37 + 1) print }' | head -3)"

expect "stress end stored" 1 "$(grep -c '^001> stress end' "$work/e.txt")"

# 6. A datagram whose text begins with a NUL byte keeps its text, with or without a header.
port=$(free_port)
start_netlog "$work/f.out" || exit 1
/usr/bin/python3 -c 'import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.sendto(b"\0nul first\n", ("127.0.0.1", int(sys.argv[1])))
s.sendto(b":zmttxt:v100,req1,rt0,fl\n\n\0after header\n", ("127.0.0.1", int(sys.argv[1])))' "$port"
/usr/bin/python3 "$SENDER" "$port" --text "last" --copy --timeout 10 >/dev/null
finish_netlog
lines_of "$work/f.out" >"$work/f.txt"
expect "text behind a NUL byte" "001>  nul first
001>  after header
001> last" "$(texts '^001> ' "$work/f.txt")"

[ $failures -eq 0 ] && echo "nettext: all checks passed"
exit $failures
