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

mkdir -p "$work/root/dir/sub" "$work/zkx"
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
PY
big_md5=$(md5sum <"$work/root/big.txt")
start_peer http http_peer.py "$work/root" PORTFILE || exit 1
start_peer other http_peer.py "$work/root" PORTFILE || exit 1
start_peer proxy proxy_peer.py PORTFILE "$work/proxy.log" || exit 1
start_peer ftp ftp_peer.py "$work/root" PORTFILE || exit 1
start_peer ftpfar ftp_peer.py "$work/root" PORTFILE 10.9.8.7 || exit 1
start_peer ftpscript ftp_script_peer.py "$work/root/dir" PORTFILE "$work/ftpscript.log" || exit 1
start_peer zkx zkx_peer.py "$work/zkx" PORTFILE "$work/zkx.log" 102 || exit 1
start_peer zkxold zkx_peer.py "$work/zkx" PORTFILE "$work/zkxold.log" 101 || exit 1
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
probe fetch --limit 1 "$H/nolength/big.txt" >out.txt 2>"$work/err.txt"
expect "unannounced limit exit" 1 "$?"
expect "unannounced limit message" "warn : file too large, skipping: $H/nolength/big.txt (2 mb)" \
  "$(clean "$work/err.txt" | head -1)"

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
# Credentials inside a URL never show.
probe fetch "http://joe:secret@127.0.0.1:$port_http/nosuch.txt" >/dev/null 2>"$work/err.txt"
expect "hidden secrets" "" "$(grep -c secret "$work/err.txt" | grep -v '^0$')"

# FTP: a folder of pyftpdlib lists its files with sizes and times; a file arrives whole.
F="ftp://127.0.0.1:$port_ftp"
probe ls "$F/dir/" >out.txt 2>"$work/err.txt"
expect "ftp ls exit" 0 "$?"
notes_time=$(python3 -c "import os,sys; print(int(os.stat(sys.argv[1]).st_mtime) // 60 * 60)" "$work/root/dir/notes.txt")
expect "ftp ls" "] skip, size=0: empty.txt
$F/dir/bytes.bin	10240
$F/dir/notes.txt	$notes_size" "$(tr -d '\r' <out.txt | cut -f1,2)"
expect "ftp ls skips a name with dots" "warn : wrong format: -rw-r--r--" "$(clean "$work/err.txt" | grep 'a\.\.b' | cut -c1-31)"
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

[ $failures -eq 0 ] && echo "net: all checks passed"
exit $((failures > 0))
