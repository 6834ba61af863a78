#!/bin/bash
# tools/bench-search.sh [MEGABYTES] - the search benchmark over a generated store, and grep and
# ripgrep over the same text as a plain file (best of three runs each). Run by hand.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
MB=${1:-500}
if ! command -v rg >/dev/null; then
  SUDO=""; [ "$(id -u)" != 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends ripgrep >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$BUILD/search/search_bench.exe" "$MB" "Z:$work/plain.txt" | tr -d '\r'

best() { # best NAME COMMAND...: the fastest of three runs, with the count it printed
  local name=$1; shift
  local fastest=999 count=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N); count=$("$@"); e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if (( $(echo "$t < $fastest" | bc) )); then fastest=$t; fi
  done
  printf '%-34s %8.3f s  count %s\n' "$name" "$fastest" "$count"
}
cd "$work"
for tool in grep rg; do
  best "$tool rare literal" $tool -c zyxwvut plain.txt
  best "$tool common literal" $tool -c return plain.txt
  best "$tool case-folded literal" $tool -c -i value plain.txt
  best "$tool alpha.*omega" $tool -c -e 'alpha.*omega' plain.txt
  best "$tool value, not alpha" sh -c "$tool value plain.txt | $tool -c -v alpha"
  best "$tool int.*value" $tool -c -e 'int.*value' plain.txt
done
