#!/bin/bash
# tools/bench-load.sh - the end-to-end folder load (start-up folder load on the loader worker,
# from the folder text to a finished, numbered and searchable store) over the 250-file tree of
# about 500 MB that tools/bench-walk.sh generates, beside `cat` of the same files in the same
# run: MB/s and peak memory, best of three runs each. Run by hand.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree generator of the walk benchmark, taken from that script so both measure the same
# files (it also writes the small-file tree, which is not used here).
sed -n "/^python3 - \"\$work\" <<'PY'\$/,/^PY\$/p" "$ROOT/tools/bench-walk.sh" >"$work/gen.sh"
[ -s "$work/gen.sh" ] || { echo "cannot find the tree generator in tools/bench-walk.sh" >&2; exit 1; }
. "$work/gen.sh"
rm -rf "$work/small"

dir="$work/big"
bytes=$(find "$dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
files=$(find "$dir" -type f | wc -l)
echo "== $files files, $bytes bytes"
winpath="Z:${dir//\//\\}"

best=""
for _ in 1 2 3; do
  line=$("$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$BUILD/probe/kvprobe.exe" load --stats "$winpath" |
         tr -d '\r' | grep '^stats:')
  ms=$(sed -n 's/.* ms=\([0-9]*\) .*/\1/p' <<<"$line")
  if [ -z "$best" ] || [ "$ms" -lt "$(sed -n 's/.* ms=\([0-9]*\) .*/\1/p' <<<"$best")" ]; then best=$line; fi
done
ms=$(sed -n 's/.* ms=\([0-9]*\) .*/\1/p' <<<"$best")
peak=$(sed -n 's/.* peak=\([0-9]*\).*/\1/p' <<<"$best")
printf 'load: %s\n' "$best"
printf 'load: %.3f s MB/s=%.1f peak=%.1f MB\n' "$(echo "$ms / 1000" | bc -l)" \
  "$(echo "$bytes / 1000 / $ms" | bc -l)" "$(echo "$peak / 1048576" | bc -l)"

fastest=999
catpeak=0
for _ in 1 2 3; do
  s=$(date +%s.%N)
  kb=$( { /usr/bin/time -f '%M' find "$dir" -type f -exec cat {} + >/dev/null; } 2>&1 | tail -1)
  e=$(date +%s.%N)
  t=$(echo "$e - $s" | bc)
  if (( $(echo "$t < $fastest" | bc) )); then fastest=$t; catpeak=$kb; fi
done
printf 'cat: %.3f s MB/s=%.1f peak=%.1f MB\n' "$fastest" "$(echo "$bytes / 1000000 / $fastest" | bc -l)" \
  "$(echo "$catpeak / 1024" | bc -l)"
