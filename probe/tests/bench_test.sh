#!/bin/bash
# probe/tests/bench_test.sh KVPROBE WINE_RUN PREFIX - kvprobe bench load: its one line, the lines
# of the store it built (the same as a plain load of the folder builds), repeats in one process,
# and the refusals.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@" | tr -d '\r'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

mkdir -p d
python3 - <<'PY'
for i in range(20):
    open("d/f%02d.txt" % i, "w").write("".join("file %d line %d\n" % (i, n) for n in range(5000)))
PY

out=$(probe bench load --repeat 3 d)
expect "one line" "1" "$(wc -l <<<"$out" | tr -d ' ')"
expect "the line's form" "1" "$(grep -cE '^load ms=[0-9]+ median_ms=[0-9]+ mbps=[0-9.]+ lines=[0-9]+ peak_mb=[0-9.]+ bytes_per_line=[0-9.]+$' <<<"$out")"
# Every repeat starts from an empty store: the count is that of one load.
plain=$(probe load --stats d | sed -n 's/^stats: .* lines=\([0-9]*\) .*/\1/p')
expect "lines of a plain load" "$plain" "$(sed -n 's/.* lines=\([0-9]*\) .*/\1/p' <<<"$out")"
# Two 32-bit words a line and a little slack of committed slots.
expect "small index" "1" "$(awk '{ split($7, b, "="); print (b[2] >= 8 && b[2] < 12) ? 1 : 0 }' <<<"$out")"

probe bench load >/dev/null 2>&1
expect "no folder text" "1" "$?"
probe bench nothing d >/dev/null 2>&1
expect "unknown benchmark" "1" "$?"
probe bench load --repeat 0 d >/dev/null 2>&1
expect "no runs" "1" "$?"

[ $failures -eq 0 ] && echo "kvprobe bench: all checks passed"
exit $failures
