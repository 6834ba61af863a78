#!/bin/bash
# probe/tests/search_test.sh KVPROBE WINE_RUN PREFIX - kvprobe fold and signature under the code
# pages 1252 and 1250.
set -uo pipefail
PROBE=$1 WINE_RUN=$2 PREFIX=$3
failures=0
# Arguments reach the program in its ANSI code page; the output bytes are shown in hex.
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@" | od -An -tx1 | tr -d ' \n'; }
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $2, got $3"
    failures=$((failures + 1))
  fi
}

export KAVRIN_WINE_LC=en_US.UTF-8   # 1252
expect "1252 accents folded" "61620a" "$(probe fold case=0,accent=0,punct=1 "Äb")"
expect "1252 case only" "e4620a" "$(probe fold case=0,accent=1,punct=1 "Äb")"
expect "1252 accent folded, case kept" "41620a" "$(probe fold case=1,accent=0,punct=1 "Äb")"
expect "1252 punctuation" "2f2e220a" "$(probe fold case=1,accent=1,punct=0 '\,“')"
expect "1252 sharp s" "730a" "$(probe fold case=0,accent=0,punct=0 "ß")"
expect "1252 signature ä A" "$(probe signature A)" "$(probe signature ä)"
expect "1252 signature ab" "30303030303330300a" "$(probe signature ab)"
expect "1252 signature star" "30303030303030300a" "$(probe signature '*')"

export KAVRIN_WINE_LC=pl_PL.UTF-8   # 1250
expect "1250 c caron folds to c" "630a" "$(probe fold case=0,accent=0,punct=1 "Č")"
expect "1250 l stroke" "6c0a" "$(probe fold case=0,accent=0,punct=1 "ł")"
expect "1250 signature c caron = c" "$(probe signature c)" "$(probe signature č)"

# utf8dec: the loaders' UTF-8 decoding tables.
dec() { printf "$2" | "$WINE_RUN" "$PREFIX" "$PROBE" utf8dec "$1" | od -An -tx1 | tr -d ' \n'; }
expect "utf8dec 1252 a umlaut" "e4" "$(dec 1252 '\xc3\xa4')"
expect "utf8dec 1252 euro" "80" "$(dec 1252 '\xe2\x82\xac')"
expect "utf8dec 1251 euro" "88" "$(dec 1251 '\xe2\x82\xac')"
expect "utf8dec 1253 greek" "e1e2" "$(dec 1253 '\xce\xb1\xce\xb2')"
expect "utf8dec undecodable passes" "e282ad" "$(dec 1252 '\xe2\x82\xad')"
expect "utf8dec keeps step after a character without a code" "e28692e90a" "$(dec 1252 '\xe2\x86\x92\xc3\xa9\n')"
expect "utf8dec keeps step after a stray byte" "92e4" "$(dec 1252 '\x92\xc3\xa4')"

[ $failures -eq 0 ] && echo "kvprobe search: all checks passed"
exit $failures
