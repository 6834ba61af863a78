#!/bin/bash
# probe/tests/files_test.sh KVPROBE WINE_RUN PREFIX - file digests, CRC-32, time texts and size
# values of kvprobe against md5sum and known values. Files are made at test time.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

: >empty.bin
printf 'abc' >abc.bin
printf '123456789' >nine.bin
head -c 1000000 /dev/urandom >one-mb.bin
head -c 10485760 /dev/urandom >ten-mb.bin
head -c 100090 /dev/urandom >one-block.bin

# md5: the digest as md5sum gives it, for sizes around and far beyond the read block.
for f in empty.bin abc.bin one-block.bin one-mb.bin ten-mb.bin; do
  expect "md5 $f" "$(md5sum "$f" | cut -d' ' -f1)" "$(probe md5 "$f")"
done
expect "md5 output is 32 digits and LF" "33" "$(probe md5 abc.bin | wc -c | tr -d ' ')"
probe md5 missing.bin >/dev/null 2>&1
expect "md5 of a missing file" "9" "$?"

# crc32: the check value, and zlib's CRC of a large file.
expect "crc32 check value" "cbf43926" "$(probe crc32 nine.bin)"
expect "crc32 of no bytes" "00000000" "$(probe crc32 empty.bin)"
if command -v python3 >/dev/null; then
  crc=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' ten-mb.bin)
  expect "crc32 of 10 MB" "$crc" "$(probe crc32 ten-mb.bin)"
fi

# timetext: the forms of the flags (the probe runs with TZ=UTC).
expect "timetext epoch" "1970-01-01 00:00:00" "$(probe timetext 0)"
expect "timetext compact" "19700101000000" "$(probe timetext 0 1)"
expect "timetext compact halves with TAB" $'19700101\t000000' "$(probe timetext 0 7)"
expect "timetext TAB" $'2024-01-15\t10:20:30' "$(probe timetext 1705314030 4)"
expect "timetext beyond 32 bits" "2106-02-07 06:28:16" "$(probe timetext 4294967296)"
expect "timetext before the epoch" "1969-12-31 23:59:59" "$(probe timetext -1)"
expect "timetext lowest 32-bit time" "1901-12-13 20:45:52" "$(probe timetext -2147483648)"
# Times beyond the four-digit years show as the nearest one the text can hold.
while IFS='|' read -r name seconds flags expected; do
  expect "timetext $name" "$expected" "$(probe timetext "$seconds" $flags)"
done <<'CASES'
first second of year 1|-62135596800||0001-01-01 00:00:00
a second before year 1|-62135596801||0001-01-01 00:00:00
far before year 1|-1439331572715250679||0001-01-01 00:00:00
the lowest time|-9223372036854775808||0001-01-01 00:00:00
last second of year 9999|253402300799||9999-12-31 23:59:59
a second after year 9999|253402300800||9999-12-31 23:59:59
beyond year 9999|100000000000000||9999-12-31 23:59:59
the highest time|9223372036854775807||9999-12-31 23:59:59
the highest time, compact|9223372036854775807|1|99991231235959
CASES

# sizevalue: units, refusals with the message and exit code 9.
expect "sizevalue 5M" "5242880" "$(probe sizevalue 5M)"
expect "sizevalue 5m" "5000000" "$(probe sizevalue 5m)"
expect "sizevalue 0x10" "16" "$(probe sizevalue 0x10)"
expect "sizevalue 12" "12" "$(probe sizevalue 12)"
refused=$'error: unexpected -minsize= value: %s\nnote : supply a value like 1000 500k 100m 5M [k=kbyte,m=mbyte]'
for text in 12x -5 8589934592G 9223372036854775808 1x2 abc5 M 5kM 1.5G 0xZZ; do
  out=$(probe sizevalue "$text")
  rc=$?
  expect "sizevalue $text message" "$(printf "$refused" "$text")" "$out"
  expect "sizevalue $text exit code" "9" "$rc"
done

[ $failures -eq 0 ] && echo "files: all checks passed"
exit $failures
