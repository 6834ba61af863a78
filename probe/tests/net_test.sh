#!/bin/bash
# probe/tests/net_test.sh KVPROBE WINE_RUN PREFIX - kvprobe fetch, cat and ls over http:// and
# ftp:// names against peers on 127.0.0.1: http.server and a raw peer for chunked, redirected,
# slow and broken answers, a forwarding proxy, pyftpdlib, and a ZKX peer.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"
work=$(mktemp -d)
. "$(dirname "$0")/../../tests/peers/peers.sh"
trap 'stop_peers; rm -rf "$work"' EXIT
cd "$work" || exit 1
# The peers are python processes that may pause for seconds on a busy machine: the web time-out
# of every download is long, set as the configuration file sets it. Only the silent peer's
# check below runs with a short one.
export KAVRIN_CONFIG=webtimeout:30000

mkdir -p "$work/root/dir/sub" "$work/zkx" "$work/cut"
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(5)
with open(work + "/root/big.txt", "w") as f:
    line = 0
    while f.tell() < 52428800 - 200:
        f.write("row %08d %s\n" % (line, "q" * random.randint(0, 90)))
        line += 1
    f.write("x" * (52428800 - f.tell() - 1) + "\n")
with open(work + "/root/dir/notes.txt", "w") as f:
    f.write("".join("note %d of the folder\n" % i for i in range(300)))
with open(work + "/root/dir/bytes.bin", "wb") as f:
    f.write(bytes(range(256)) * 40)
open(work + "/root/dir/empty.txt", "w").close()
open(work + "/root/dir/a..b.txt", "w").write("dots\n")
open(work + "/root/dir/sub/inner.txt", "w").write("inner\n")
for name in ("plain.txt", "corrupt.txt", "skip.txt"):
    with open(work + "/zkx/" + name, "w") as f:
        f.write("".join("zkx line %d %s\n" % (i, name) for i in range(1500)))
# A name with a control byte: the listing's warning shows it escaped.
open(work + "/root/dir/bell\x07.txt", "w").write("bell\n")
for name in ("good.txt", "cut.txt", "no226.txt"):
    with open(work + "/cut/" + name, "w") as f:
        f.write("".join("ftp line %d %s\n" % (i, name) for i in range(300)))
import os
os.makedirs(work + "/zkxload")
for name in ("long.txt", "huge.txt", "plain.txt", "q_after.txt"):
    with open(work + "/zkxload/" + name, "w") as f:
        f.write("".join("zkx load line %d %s\n" % (i, name) for i in range(200)))
PY
big_md5=$(md5sum <"$work/root/big.txt")
start_peer http http_peer.py "$work/root" PORTFILE || exit 1
start_peer other http_peer.py "$work/root" PORTFILE || exit 1
start_peer proxy proxy_peer.py PORTFILE "$work/proxy.log" || exit 1
start_peer ftp ftp_peer.py "$work/root" PORTFILE || exit 1
start_peer ftpfar ftp_peer.py "$work/root" PORTFILE 10.9.8.7 || exit 1
start_peer ftpscript ftp_script_peer.py "$work/root/dir" PORTFILE "$work/ftpscript.log" || exit 1
start_peer ftpcut ftp_script_peer.py "$work/cut" PORTFILE "$work/ftpcut.log" || exit 1
start_peer zkx zkx_peer.py "$work/zkx" PORTFILE "$work/zkx.log" 102 || exit 1
start_peer zkxold zkx_peer.py "$work/zkx" PORTFILE "$work/zkxold.log" 101 || exit 1
start_peer zkxload zkx_peer.py "$work/zkxload" PORTFILE "$work/zkxload.log" 102 || exit 1
H="http://127.0.0.1:$port_http"
notes_size=$(stat -c %s "$work/root/dir/notes.txt")
clean() { tr -d '\r' <"$1" | grep -v '^note : cache cleared'; }

# A 50 MB text arrives whole: plain, chunked, after two redirects and through the proxy.
probe fetch --limit 60 "$H/big.txt" >out.txt 2>"$work/err.txt"
expect "fetch big exit" 0 "$?"
expect "fetch big" "size=52428800
type=text/plain
final=$H/big.txt" "$(tr -d '\r' <out.txt)"
for path in big.txt chunked/big.txt redirect/2/big.txt; do
  expect "md5 of $path" "$big_md5" "$(probe cat "$H/$path" 2>/dev/null | md5sum)"
done
expect "md5 through the proxy" "$big_md5" "$(ZMT_PROXY=127.0.0.1:$port_proxy probe cat "$H/big.txt" 2>/dev/null | md5sum)"
expect "the proxy saw the request" "GET $H/big.txt HTTP/1.1" "$(cat "$work/proxy.log")"
probe fetch --limit 60 "$H/redirect/2/big.txt" >out.txt 2>"$work/err.txt"
expect "fetch after redirects" "size=52428800
type=text/plain
final=$H/redirect/0/big.txt" "$(tr -d '\r' <out.txt)"
expect "redirect notes" "note : redirect from $H/redirect/2/big.txt
note : redirect to   $H/redirect/1/big.txt
note : redirect to   $H/redirect/0/big.txt" "$(clean "$work/err.txt")"
probe fetch --limit 60 "$H/chunked/big.txt" >out.txt 2>/dev/null
expect "fetch chunked" "size=52428800" "$(tr -d '\r' <out.txt | head -1)"

# The default download limit refuses an announced size above it; an unannounced one stops there.
probe fetch "$H/big.txt" >out.txt 2>"$work/err.txt"
expect "limit exit" 1 "$?"
expect "limit message" "warn : file too large, skipping: $H/big.txt (52 mb)
note : use option -weblimit to change load limit" "$(clean "$work/err.txt")"
# What was read is said: the read stops one byte past the limit.
for c in "--limit 1|1" "|30"; do
  IFS='|' read -r limit megabytes <<<"$c"
  # shellcheck disable=SC2086 # the option and its value are two words, or none
  probe fetch $limit "$H/nolength/big.txt" >out.txt 2>"$work/err.txt"
  expect "unannounced limit $megabytes exit" 1 "$?"
  expect "unannounced limit $megabytes message" "warn : file too large, skipping: $H/nolength/big.txt ($megabytes mb)" \
    "$(clean "$work/err.txt" | head -1)"
done

# Each form of Location is resolved against the URL asked for (RFC 3986, section 5.2): the
# final name and what the server was asked for.
O="http://127.0.0.1:$port_other"
base="$H/loc/q/p.html"
cases=(
  "//127.0.0.1:$port_other/loc/n/x.txt|$O/loc/n/x.txt"
  "$O/loc/abs.txt|$O/loc/abs.txt"
  "/loc/abs.txt|$H/loc/abs.txt"
  "/loc/a/./b/../c.txt|$H/loc/a/c.txt"
  "r.txt|$H/loc/q/r.txt"
  "../up/r.txt|$H/loc/up/r.txt"
  "./s/../t.txt|$H/loc/q/t.txt"
  "../../../../loc/top.txt|$H/loc/top.txt"
  "?y=2|$H/loc/q/p.html?y=2"
  "r.txt?y=../2#part|$H/loc/q/r.txt?y=../2"
)
for c in "${cases[@]}"; do
  IFS='|' read -r location final <<<"$c"
  url="$base?to=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$location")"
  probe fetch "$url" >out.txt 2>"$work/err.txt"
  expect "Location $location exit" 0 "$?"
  expect "Location $location final" "final=$final" "$(tr -d '\r' <out.txt | grep '^final=')"
  expect "Location $location note" "note : redirect to   $final" "$(clean "$work/err.txt" | grep 'redirect to')"
done
expect "Location ?y=2 asked for" "reached /loc/q/p.html?y=2" "$(probe cat "$base?to=%3Fy%3D2" 2>/dev/null | tr -d '\r')"

# Failures: a redirect loop, a long Location, an https target, a silent peer, broken bodies.
cases=(
  "loop|9|error: too many redirects: $H/loop"
  "longlocation|9|error: redirect location too long: $H/longlocation"
  "brokenchunk|9|error: http: incomplete chunk read, 10 1000"
  "badchunk|9|error: http read error, bad chunk size"
  "broken/dir/notes.txt|9|error: incomplete download: $H/broken/dir/notes.txt ($((notes_size / 2)) of $notes_size bytes)"
  "nosuch.txt|9|error: HTTP/1.1 404 File not found: $H/nosuch.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r path code message <<<"$c"
  probe fetch "$H/$path" >out.txt 2>"$work/err.txt"
  expect "$path exit" "$code" "$?"
  expect "$path message" "$message" "$(clean "$work/err.txt" | grep '^error' | head -1)"
  expect "$path no output" "" "$(cat out.txt)"
done
probe fetch "https://127.0.0.1:$port_http/x" >/dev/null 2>"$work/err.txt"
expect "https exit" 9 "$?"
expect "https refused" "error: ZMT does not support SSL encryption (HTTPS)." "$(clean "$work/err.txt" | head -1)"
probe fetch "http://127.0.0.1:$port_http/a b" >/dev/null 2>"$work/err.txt"
expect "blank in url" "error: http: wrong url format: $H/a b" "$(clean "$work/err.txt" | head -1)"
start=$(date +%s%N)
KAVRIN_CONFIG=webtimeout:1000 probe fetch "$H/silent" >/dev/null 2>"$work/err.txt"
expect "silent exit" 9 "$?"
elapsed=$((($(date +%s%N) - start) / 1000000))
# Far below the long time-out of the other downloads: the short one ended it.
[ "$elapsed" -lt 20000 ] || expect "silent peer ends within the time-out" "<20000 ms" "$elapsed ms"
expect "silent note" "note : read timeout" "$(clean "$work/err.txt" | head -1 | cut -c1-19)"
# Credentials inside a URL never show, and never reach a name lookup or a server.
P=127.0.0.1:$port_http
cases=(
  "fetch|http://joe:secret@$P/nosuch.txt|error: http: wrong url format: http://***@$P/nosuch.txt"
  "fetch|http://s3cr3ttoken@$P/auth|error: http: wrong url format: http://***@$P/auth"
  "ls|ftp://joe:secret@127.0.0.1:$port_ftp/dir/|error: ftp: wrong url format: ftp://***@127.0.0.1:$port_ftp/dir/"
)
for c in "${cases[@]}"; do
  IFS='|' read -r command url message <<<"$c"
  probe "$command" "$url" >/dev/null 2>"$work/err.txt"
  expect "$url exit" 9 "$?"
  expect "$url message" "$message" "$(clean "$work/err.txt" | grep '^error' | head -1)"
  expect "$url hides its secrets" 0 "$(grep -c -e secret -e s3cr3t -e joe "$work/err.txt")"
done

# Misbehaving heads and bodies: an endless head is cut at 64 KB; a long one is read whole; a
# body that stalls is incomplete, announced or not; Content-Length yields to chunked coding; a
# malformed Content-Length is refused; sizes are counted in 64 bits.
start=$(date +%s%N)
probe fetch "$H/endlesshead" >out.txt 2>"$work/err.txt"
expect "endless head exit" 9 "$?"
expect "endless head message" "error: response header too large: $H/endlesshead" "$(clean "$work/err.txt" | grep '^error' | head -1)"
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 60000 ] || expect "endless head ends at the cap" "<60000 ms" "$elapsed ms"
cases=(
  "longhead|0|size=11000"
  "longline|0|size=11000"
  "chunkedlength|0|size=11000"
  "length/11000|0|size=11000"
  "length/abc|9|error: malformed Content-Length \"abc\" on $H/length/abc"
  "length/-5|9|error: malformed Content-Length \"-5\" on $H/length/-5"
  "length/99999999999999999999|9|error: malformed Content-Length \"99999999999999999999\" on $H/length/99999999999999999999"
  "length/5000000000000000|1|warn : file too large, skipping: $H/length/5000000000000000 (5000000000 mb)"
)
for c in "${cases[@]}"; do
  IFS='|' read -r path code expected <<<"$c"
  probe fetch "$H/$path" >out.txt 2>"$work/err.txt"
  expect "$path exit" "$code" "$?"
  if [ "$code" = 0 ]; then
    expect "$path size" "$expected" "$(tr -d '\r' <out.txt | head -1)"
    expect "$path body" "$(python3 -c 'import sys; sys.stdout.write("".join("body line %04d .........\n" % i for i in range(440)))' | md5sum)" \
      "$(probe cat "$H/$path" 2>/dev/null | md5sum)"
  else
    expect "$path message" "$expected" "$(clean "$work/err.txt" | grep -e '^error' -e '^warn' | head -1)"
  fi
done
KAVRIN_CONFIG=webtimeout:1000 probe fetch "$H/stall" >out.txt 2>"$work/err.txt"
expect "stalled body exit" 9 "$?"
expect "stalled body message" "error: incomplete download: $H/stall (500 bytes, read timeout)" \
  "$(clean "$work/err.txt" | grep '^error' | head -1)"
expect "stalled body no output" "" "$(cat out.txt)"

# The head only, through a HEAD request: the announced size and type, no body.
probe fetch --head "$H/dir/notes.txt" >out.txt 2>"$work/err.txt"
expect "head exit" 0 "$?"
expect "head size and type" "size=$notes_size
type=text/plain
final=$H/dir/notes.txt" "$(tr -d '\r' <out.txt | head -3)"
expect "head content-length" "content-length: $notes_size" "$(tr -d '\r' <out.txt | grep '^content-length')"
# A redirected HEAD asks again over a new connection (each answer closed its own).
probe fetch --head "$H/redirect/2/big.txt" >out.txt 2>"$work/err.txt"
expect "head after redirects exit" 0 "$?"
expect "head after redirects" "size=52428800
type=text/plain
final=$H/redirect/0/big.txt" "$(tr -d '\r' <out.txt | head -3)"
expect "head redirect notes" "note : redirect from $H/redirect/2/big.txt
note : redirect to   $H/redirect/1/big.txt
note : redirect to   $H/redirect/0/big.txt" "$(clean "$work/err.txt")"
probe fetch --head "$H/nosuch.txt" >/dev/null 2>"$work/err.txt"
expect "head missing exit" 9 "$?"
expect "head missing message" "error: HTTP/1.1 404 File not found: $H/nosuch.txt
error: cannot get headers: $H/nosuch.txt" "$(clean "$work/err.txt" | grep '^error')"

# http names have no folder listing: said, not only answered with 9.
probe ls "$H/dir/" >/dev/null 2>"$work/err.txt"
expect "http ls exit" 9 "$?"
expect "http ls message" "error: cannot list, no folder listing for: $H/dir/" "$(clean "$work/err.txt" | grep '^error')"

# FTP: a folder of pyftpdlib lists its files with sizes and times; a file arrives whole.
F="ftp://127.0.0.1:$port_ftp"
probe ls "$F/dir/" >out.txt 2>"$work/err.txt"
expect "ftp ls exit" 0 "$?"
notes_time=$(python3 -c "import os,sys; print(int(os.stat(sys.argv[1]).st_mtime) // 60 * 60)" "$work/root/dir/notes.txt")
expect "ftp ls" "] skip, size=0: empty.txt
$F/dir/bytes.bin	10240
$F/dir/notes.txt	$notes_size" "$(tr -d '\r' <out.txt | cut -f1,2)"
expect "ftp ls skips a name with dots" "warn : wrong format: -rw-r--r--" "$(clean "$work/err.txt" | grep 'a\.\.b' | cut -c1-31)"
expect "ftp ls shows a control byte escaped" 1 "$(clean "$work/err.txt" | grep -c '^warn : wrong format: .*bell{07}\.txt - skipping$')"
expect "ftp ls warning without control bytes" 0 "$(grep -c $'\a' "$work/err.txt")"
expect "ftp ls time" "$notes_time" "$(tr -d '\r' <out.txt | grep notes | cut -f3)"
expect "ftp cat" "$(md5sum <"$work/root/dir/notes.txt")" "$(probe cat "$F/dir/notes.txt" 2>"$work/err.txt" | md5sum)"
expect "ftp cat quiet" "" "$(clean "$work/err.txt")"
probe fetch "$F/dir/bytes.bin" >out.txt 2>/dev/null
expect "ftp fetch" "size=10240" "$(tr -d '\r' <out.txt | head -1)"
probe fetch "$F/dir/nosuch.txt" >/dev/null 2>"$work/err.txt"
expect "ftp missing exit" 9 "$?"
# A download the server does not confirm with 226 is not kept; a session the server closed is
# logged in again once.
S="ftp://127.0.0.1:$port_ftpscript"
cp "$work/root/dir/notes.txt" "$work/root/dir/no226.txt"
cp "$work/root/dir/notes.txt" "$work/root/dir/expire.txt"
probe fetch "$S/no226.txt" >out.txt 2>"$work/err.txt"
expect "unconfirmed download exit" 9 "$?"
expect "unconfirmed download message" "error: ftp: unexpected reply after download: 426 aborted" \
  "$(clean "$work/err.txt" | grep '^error')"
expect "unconfirmed download output" "" "$(cat out.txt)"
: >"$work/ftpscript.log"
expect "expired session" "$(md5sum <"$work/root/dir/notes.txt")" "$(probe cat "$S/expire.txt" 2>"$work/err.txt" | md5sum)"
expect "expired session note" "note : ftp session expired, retrying" "$(clean "$work/err.txt")"
expect "expired session logins" 2 "$(grep -c '^USER' "$work/ftpscript.log")"

# A PASV reply naming another host: the data connection still goes to the server itself.
expect "ftp pasv elsewhere" "$(md5sum <"$work/root/dir/notes.txt")" \
  "$(probe cat "ftp://127.0.0.1:$port_ftpfar/dir/notes.txt" 2>"$work/err.txt" | md5sum)"
expect "ftp pasv warning" "warn : passive address 10.9.8.7 differs from the server's 127.0.0.1, using the server's" \
  "$(clean "$work/err.txt" | head -1)"

# ZKX: SLST lists, SOPEN/SREAD (block) and SGET (bulk) download with the digest checked.
Z="ftp://127.0.0.1:$port_zkx"
probe ls "$Z/" >out.txt 2>"$work/err.txt"
expect "zkx ls" "$Z/corrupt.txt
$Z/plain.txt
$Z/skip.txt" "$(tr -d '\r' <out.txt | cut -f1)"
plain_md5=$(md5sum <"$work/zkx/plain.txt")
for mode in "" --bulk; do
  : >"$work/zkx.log"
  probe fetch $mode "$Z/plain.txt" >out.txt 2>"$work/err.txt"
  expect "zkx $mode exit" 0 "$?"
  expect "zkx $mode size" "size=$(stat -c %s "$work/zkx/plain.txt")" "$(tr -d '\r' <out.txt | head -1)"
  expect "zkx $mode answer" "answer OK" "$(grep answer "$work/zkx.log")"
  : >"$work/zkx.log"
  probe fetch $mode "$Z/corrupt.txt" >out.txt 2>"$work/err.txt"
  expect "zkx $mode corrupt exit" 9 "$?"
  expect "zkx $mode corrupt message" "error: md5 mismatch - transfered file corrupted (size=$(stat -c %s "$work/zkx/corrupt.txt"))" \
    "$(clean "$work/err.txt" | grep '^error' | head -1)"
  expect "zkx $mode corrupt answer" "answer EE" "$(grep answer "$work/zkx.log")"
done
probe cat "$Z/corrupt.txt" >/dev/null 2>"$work/err.txt"
expect "zkx corrupt cat exit" 9 "$?"
expect "zkx corrupt cat message" "error: md5 mismatch - transfered file corrupted (size=$(stat -c %s "$work/zkx/corrupt.txt"))" \
  "$(clean "$work/err.txt" | grep '^error')"
: >"$work/zkx.log"
probe fetch "$Z/plain.txt" >/dev/null 2>&1
expect "zkx block requests" "SOPEN plain.txt
SREAD $(stat -c %s "$work/zkx/plain.txt")
SSUM
SCLOSE" "$(grep -v -e '^USER' -e '^PASS' -e '^TYPE' -e answer "$work/zkx.log")"
expect "zkx cat" "$plain_md5" "$(probe cat "$Z/plain.txt" 2>/dev/null | md5sum)"
expect "zkx skip block" "$(md5sum <"$work/zkx/skip.txt")" "$(probe cat "$Z/skip.txt" 2>/dev/null | md5sum)"
O="ftp://127.0.0.1:$port_zkxold"
expect "zkx 101 cat" "$plain_md5" "$(probe cat "$O/plain.txt" 2>/dev/null | md5sum)"
probe fetch "$O/corrupt.txt" >/dev/null 2>"$work/err.txt"
expect "zkx 101 corrupt exit" 9 "$?"

# A refused meta block (length 513, or a size above the limit) ends the session: the folder
# load goes on with the next files, in block and in bulk mode.
L="ftp://127.0.0.1:$port_zkxload"
probe load "$L/" >out.txt 2>"$work/err.txt"
expect "zkx load exit" 0 "$?"
tr -d '\r' <out.txt >"$work/load.txt"
for name in plain.txt q_after.txt; do
  expect "zkx load keeps $name" 1 "$(grep -c "zkx load line 199 $name" "$work/load.txt")"
done
expect "zkx load drops the refused" 0 "$(grep -c -e 'line 0 long.txt' -e 'line 0 huge.txt' "$work/load.txt")"
expect "zkx load messages" "1
1" "$(grep -c 'unsupported ZKX protocol version' "$work/load.txt" "$work/err.txt" | awk -F: '{ n += $2 } END { print n }')
$(grep -c 'illegal length received, 600000000' "$work/load.txt" "$work/err.txt" | awk -F: '{ n += $2 } END { print n }')"
for name in long.txt huge.txt; do
  probe fetch --bulk "$L/$name" >out.txt 2>"$work/err.txt"
  expect "zkx bulk $name exit" 9 "$?"
done
expect "zkx bulk after a refusal" "size=$(stat -c %s "$work/zkxload/plain.txt")" \
  "$(probe fetch --bulk "$L/plain.txt" 2>/dev/null | tr -d '\r' | head -1)"

# A download the client judges damaged or incomplete is never stored, nor printed as if whole:
# a ZKX digest that differs, a plain transfer the server ends with 426 (after all of the data,
# or after half of it), an http body cut short. The others of the folder are stored.
C="ftp://127.0.0.1:$port_ftpcut"
cases=(
  "$Z/|corrupt.txt|plain.txt skip.txt|error: md5 mismatch - transfered file corrupted"
  "$C/|cut.txt no226.txt|good.txt|error: ftp: unexpected reply after download: 426 aborted"
  "$C/cut.txt|cut.txt||error: ftp: unexpected reply after download: 426 aborted"
  "$H/broken/dir/notes.txt|notes.txt||error: incomplete download: $H/broken/dir/notes.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r url failed kept message <<<"$c"
  probe load "$url" >out.txt 2>"$work/err.txt"
  expect "load $url exit" 0 "$?"
  tr -d '\r' <out.txt >"$work/load.txt"
  expect "load $url files" "log: loaded $(wc -w <<<"$kept") files" "$(grep -o '^log: loaded [0-9]* files' "$work/load.txt")"
  expect "load $url reason" 1 "$(grep -q -F "log: [error] $message" "$work/load.txt" && echo 1)"
  base=${url%/*}
  for name in $failed; do
    expect "load $url refuses $name" 1 "$(grep -c -F "log: [error] error: failed to load: $base/$name" "$work/load.txt")"
    expect "load $url stores nothing of $name" 0 "$(grep -c -e "	$base/$name \?\$" -e "line 1 $name" "$work/load.txt")"
  done
  for name in $kept; do
    expect "load $url stores $name" 1 "$(grep -c "	$base/$name \?\$" "$work/load.txt")"
  done
done
cases=(
  "$C/cut.txt|error: ftp: unexpected reply after download: 426 aborted"
  "$C/no226.txt|error: ftp: unexpected reply after download: 426 aborted"
  "$H/broken/dir/notes.txt|error: incomplete download: $H/broken/dir/notes.txt ($((notes_size / 2)) of $notes_size bytes)"
)
for c in "${cases[@]}"; do
  IFS='|' read -r url message <<<"$c"
  probe cat "$url" >/dev/null 2>"$work/err.txt"
  expect "cat $url exit" 9 "$?"
  expect "cat $url message" "$message" "$(clean "$work/err.txt" | grep '^error' | head -1)"
done

# Credentials: sent as given, or refused with a message that shows neither; "-user=a -pw=b URL"
# as one word would make all of it the user name.
long=$(printf 'u%.0s' $(seq 300))
half=$(printf 'v%.0s' $(seq 150))
cases=(
  "-user=bob|-pw=s3cr3t|Authorization: Basic Ym9iOnMzY3IzdA=="
  "-user=bob -pw=s3cr3t $H/echo||error: -user refused: a user name may not hold a colon"
  "-user=$long|-pw=s3cr3t|error: -user refused: user name and password are longer than 189 characters together"
  "-user=$half|-pw=s3cr3t$half|error: -pw refused: user name and password are longer than 189 characters together"
)
for c in "${cases[@]}"; do
  IFS='|' read -r first second expected <<<"$c"
  args=("$first")
  [ -n "$second" ] && args+=("$second" "$H/echo")
  probe load "${args[@]}" >out.txt 2>"$work/err.txt"
  tr -d '\r' <out.txt >"$work/load.txt"
  expect "credentials ${first:0:20} ${second:0:12}" 1 "$(grep -c -F -- "$expected" "$work/load.txt")"
  expect "credentials ${first:0:20} ${second:0:12} hide the password" 0 "$(grep -c s3cr3t "$work/load.txt" "$work/err.txt" | awk -F: '{ n += $2 } END { print n }')"
done

[ $failures -eq 0 ] && echo "net: all checks passed"
exit $((failures > 0))
