#!/bin/bash
# tools/bench-walk.sh - the snapshot walk over two generated trees (250 files of about 500 MB in
# all, and 20,000 small files) beside `find ... -exec cat` of the same files (best of three runs
# each). The walk's snap output hook only counts bytes. Run by hand.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text lines of 40 to 119 characters; every file a little different.
python3 - "$work" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(7)
words = ["alpha", "omega", "value", "return", "int", "count", "index", "buffer", "stream",
         "folder", "record", "header", "line", "text", "search", "store", "walk", "mask"]
def text(size, salt):
    lines, total = [], 0
    while total < size:
        n = random.randint(40, 119)
        line = (" ".join(random.choice(words) for _ in range(n // 5)) + " %d" % salt)[:n]
        lines.append(line)
        total += len(line) + 1
    return ("\n".join(lines) + "\n").encode()
block = text(2_000_000, 0)
for i in range(250):
    folder = os.path.join(root, "big", "d%02d" % (i // 25))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%03d.txt" % i), "wb") as f:
        f.write(block[i:] + block[:i])
small = text(200_000, 1)
for i in range(20000):
    folder = os.path.join(root, "small", "d%03d" % (i // 200))
    os.makedirs(folder, exist_ok=True)
    start = (i * 37) % 190_000
    with open(os.path.join(folder, "s%05d.txt" % i), "wb") as f:
        f.write(small[start:start + 400 + i % 800])
PY

best_cat() { # best_cat DIR: the fastest of three cat runs as "seconds"
  local fastest=999 s e t
  for _ in 1 2 3; do
    s=$(date +%s.%N)
    find "$1" -type f -exec cat {} + >/dev/null
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if (( $(echo "$t < $fastest" | bc) )); then fastest=$t; fi
  done
  echo "$fastest"
}

for tree in big small; do
  dir="$work/$tree"
  bytes=$(find "$dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  files=$(find "$dir" -type f | wc -l)
  echo "== $tree: $files files, $bytes bytes"
  winpath="Z:${dir//\//\\}"
  best=""
  for _ in 1 2 3; do
    line=$("$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$BUILD/fileset/walk_bench.exe" "$winpath" | tr -d '\r')
    ms=$(sed -n 's/.* ms=\([0-9]*\) .*/\1/p' <<<"$line")
    if [ -z "$best" ] || [ "$ms" -lt "$(sed -n 's/.* ms=\([0-9]*\) .*/\1/p' <<<"$best")" ]; then best=$line; fi
  done
  echo "$best"
  t=$(best_cat "$dir")
  printf 'cat: %.3f s MB/s=%.1f files/s=%.0f\n' "$t" "$(echo "$bytes / 1000000 / $t" | bc -l)" \
    "$(echo "$files / $t" | bc -l)"
done
