#!/bin/bash
# tools/bench-load.sh - the load on real text: `kvprobe bench load` of the 200-file folder and of
# the 400 MB file of tools/setup-bench-corpus.sh, beside the native floor (tools/loadfloor.c:
# the files read whole into one buffer with a line index) and `cat` of the same files, in
# interleaved runs; prints the median of each and the ratios to the floor. Run by hand.
#   KAVRIN_BUILD   the build folder (default ./build)
#   KAVRIN_PROBE   the kvprobe.exe to measure (default the build's)
#   BENCH_RUNS     interleaved runs (default 5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
PROBE=${KAVRIN_PROBE:-$BUILD/probe/kvprobe.exe}
RUNS=${BENCH_RUNS:-5}
CORPUS=$("$ROOT/tools/setup-bench-corpus.sh" | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/loadfloor" "$ROOT/tools/loadfloor.c"
winpath() { echo "Z:${1//\//\\}"; }
ms_of() { sed -n 's/.*[ ]ms=\([0-9.]*\).*/\1/p' <<<"$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== machine: $(nproc) cores, $(uptime | sed 's/.*load/load/')"
for target in files one.txt; do
  path="$CORPUS/$target"
  : >"$work/probe.ms"; : >"$work/floor.ms"; : >"$work/cat.ms"
  for run in $(seq "$RUNS"); do
    line=$("$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$PROBE" bench load "$(winpath "$path")" |
           tr -d '\r' | grep '^load ')
    echo "$(ms_of "$line")" >>"$work/probe.ms"
    [ "$run" = 1 ] && first=$line
    floor=$("$work/loadfloor" "$path")
    echo "$(ms_of "$floor")" >>"$work/floor.ms"
    [ "$run" = 1 ] && firstFloor=$floor
    s=$(date +%s%N)
    if [ -d "$path" ]; then find "$path" -type f -exec cat {} + >/dev/null; else cat "$path" >/dev/null; fi
    echo $(( ($(date +%s%N) - s) / 1000000 )) >>"$work/cat.ms"
  done
  p=$(median <"$work/probe.ms"); f=$(median <"$work/floor.ms"); c=$(median <"$work/cat.ms")
  echo "== $target ($RUNS interleaved runs, medians)"
  echo "kvprobe: $first"
  echo "floor:   $firstFloor"
  printf 'kvprobe %s ms  floor %s ms  cat %s ms  kvprobe/floor %.2f  kvprobe/cat %.2f\n' \
    "$p" "$f" "$c" "$(echo "$p / $f" | bc -l)" "$(echo "$p / ($c + 0.5)" | bc -l)"
  bytes=$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' <<<"$firstFloor")
  peak=$(sed -n 's/.*peak_mb=\([0-9.]*\).*/\1/p' <<<"$first")
  printf 'memory: %.3f bytes per byte of text (peak %s MB, text %s bytes)\n' \
    "$(echo "$peak * 1048576 / $bytes" | bc -l)" "$peak" "$bytes"
done
