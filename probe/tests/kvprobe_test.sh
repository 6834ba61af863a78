#!/bin/bash
# probe/tests/kvprobe_test.sh KVPROBE WINE_RUN PREFIX - drives kvprobe from outside, as a user of
# the probe would, and compares its output.
set -uo pipefail
PROBE=$1 WINE_RUN=$2 PREFIX=$3
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

# Log: texts newest first, with their slots; stamps near 0 for plain lines.
out=$(printf 'a\tb\nc\n' | probe log)
expect "log slots" $'0\tc\n1\ta b' "$(cut -f1,3 <<<"$out")"
offsets=$(cut -f2 <<<"$out" | tr -d '-' | awk '$1 > 1000 {print "late"}')
expect "log stamps near now" "" "$offsets"

# The escapes decode to the characters they stand for.
out=$(printf 'x\\ty\\\\z\n' | probe log)
expect "log escapes" $'0\tx y\\z' "$(cut -f1,3 <<<"$out")"

# A 300-character line keeps its last 190 characters.
long=$(printf 'a%.0s' $(seq 110))$(printf 'b%.0s' $(seq 190))
out=$(printf '%s\n' "$long" | probe log)
expect "log tail" "$(printf 'b%.0s' $(seq 190))" "$(cut -f3 <<<"$out")"

# Provisional lines are replaced by the next one.
out=$(printf '~x\n~y\nz\n' | probe log)
expect "log provisional" $'0\tz' "$(cut -f1,3 <<<"$out")"

# Bonus stamps: "!" 10 s ahead, "[error] " 5 s, "[silent] " 30 s behind.
out=$(printf '!a\n[error] b\n[silent] c\n' | probe log)
secs=$(awk -F'\t' '{ printf "%s %d\n", $3, ($2 < 0 ? $2 - 500 : $2 + 500) / 1000 }' <<<"$out")
expect "log bonuses" $'c -30\n[error] b 5\na 10' "$secs"

# printx: text and attribute lines.
out=$(probe printx '$Title\nbody')
expect "printx head line" $'Title\nhhhhh\nbody\n    ' "$out"
out=$(probe printx '[RED]x[def]y [[1]] <exp> w')
expect "printx colours" $'xy [1] set w\nR           ' "$out"

# Unknown subcommands fail.
probe nosuchcommand >/dev/null 2>&1
expect "unknown command exit code" "1" "$?"

[ $failures -eq 0 ] && echo "kvprobe: all checks passed"
exit $failures
