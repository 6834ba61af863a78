#!/bin/bash
# probe/tests/find_test.sh KVPROBE WINE_RUN PREFIX - masks searched over a small text by kvprobe
# find: the operators, anchors, whole words, sequences, escapes and the switches.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Content lines 3..12 behind the prefix line (1) and the name line (2); line 13 closes the record.
printf 'foo bar\nfoo x bar\nbar x foo\nfoo*bar\nonly bar\nNOT foo\nfoo AND bar\nfooXbar\n\tfoo\nfoo\n' >ex.txt

# "line,start,length" of every hit, then the hit count.
spans() { probe find "$@" ex.txt | tr -d '\r' | awk -F'\t' '/^hits=/ {print $0; next} {printf "%s,%s,%s ", $1, $2, $3}'; }

check() { # check MASK EXPECTED [OPTIONS...]
  local mask=$1 expected=$2; shift 2
  expect "find $* '$mask'" "$expected" "$(spans "$@" "$mask")"
}

check 'foo bar'          '3,0,7 hits=1'
check 'foo AND bar'      '3,0,7 4,0,9 6,0,7 9,0,11 10,0,7 hits=5'
check 'foo*bar'          '3,0,7 4,0,9 6,0,7 9,0,11 10,0,7 hits=5'
check 'foo**bar'         '6,0,7 hits=1'
check 'foo OR bar'       '3,0,3 4,0,3 5,6,3 6,0,3 7,5,3 8,4,3 9,0,3 10,0,3 11,1,3 12,0,3 hits=10'
check 'foo NOT bar'      '8,4,3 11,1,3 12,0,3 hits=3'
check 'foo AND NOT bar'  '8,4,3 11,1,3 12,0,3 hits=3'
check 'NOT foo'          '1,-1,-1 2,-1,-1 7,-1,-1 13,-1,-1 hits=4'
check 'LSTART foo'       '3,0,3 4,0,3 6,0,3 9,0,3 10,0,3 12,0,3 hits=6'
check 'LEND foo'         '5,6,3 8,4,3 11,1,3 12,0,3 hits=4'
check 'WORD foo*bar'     '10,0,7 hits=1'
check 'WORD foo'         '3,0,3 4,0,3 5,6,3 6,0,3 8,4,3 9,0,3 11,1,3 12,0,3 hits=8'
check 'foo OR LEND bar'  '3,0,3 4,0,3 5,6,3 6,0,3 7,5,3 8,4,3 9,0,3 10,0,3 11,1,3 12,0,3 hits=10'
check 'foo NEAR5 bar'    '3,0,3 4,0,3 5,6,3 6,0,3 7,5,3 8,4,3 9,0,3 10,0,3 11,1,3 12,0,3 hits=10'
check 'TAB foo'          '11,0,4 hits=1'
check '\NOT foo'         '8,0,7 hits=1'
check 'foo \AND bar'     '9,0,11 hits=1'
# Switches: no sequence lets bar come before foo; no operators makes one plain term.
check 'foo AND bar'      '3,0,7 4,0,9 5,0,9 6,0,7 9,0,11 10,0,7 hits=6' --noseq
check 'foo AND bar'      '9,0,11 hits=1' --noops
check 'FOO AND'          'hits=0' --case
check 'not foo'          '8,0,7 hits=1' --noops
# The path mask selects texts by name.
check 'foo'              'hits=0' --path other
check 'foo bar'          '3,0,7 hits=1' --path EX.TXT

# A star behind NOT joins a must-term that every selected line needs, not only its signature.
printf 'hello bar\nfoo bar\nnothing\nab xb here\n' >t.txt
wint="Z:${work//\//\\}\\t.txt"
expect "find 'x NOT foo*bar'" "hits=0" "$(probe find 'x NOT foo*bar' "$wint" | tr -d '\r')"
expect "find 'NOT foo*bar'" "3	-1	-1	hello bar 
hits=1" "$(probe find 'NOT foo*bar' "$wint" | tr -d '\r')"

# A syntax error prints the message and exits 9.
out=$(probe find 'NOT foo AND bar' ex.txt | tr -d '\r'); rc=$?
expect "find syntax error message" "AND after NOT is not allowed in search" "$out"
probe find 'NOT foo AND bar' ex.txt >/dev/null; expect "find syntax error exit" "9" "$?"

# Accents: significant by default; folded with --noaccent (the mask arrives as UTF-8).
printf 'K\xe4se\nKase\n' >accents.txt
expect "find accent significant" "3" "$(probe find 'käse' accents.txt | tr -d '\r' | cut -f1 | head -n -1 | tr '\n' ' ' | sed 's/ $//')"
expect "find accent folded" "3 4" "$(probe find --noaccent 'kase' accents.txt | tr -d '\r' | cut -f1 | head -n -1 | tr '\n' ' ' | sed 's/ $//')"

[ $failures -eq 0 ] && echo "kvprobe find: all checks passed"
exit $failures
