#!/bin/bash
# tools/bench-search.sh [RUNS=5] - the search pass over the real corpus against grep, ripgrep and
# ugrep, interleaved in one run. Run by hand; prints the load average first, then per mask:
#   the in-process pass of kvprobe bench find on one thread and on all, and its filtered-view
#   build (medians over RUNS process runs, each the best of its repeats);
#   the whole processes of rg -j1, rg, grep and ugrep -J1 on the same 400 MB file (medians of
#   RUNS interleaved runs), with their counts;
#   the ratios pass / rg -j1, and whether every count agrees; then cat of the same file (the
#   time to read it from the page cache) and the one-thread pass of each mask over it.
# The corpus is the one of tools/setup-bench-corpus.sh (KAVRIN_CORPUS, default
# /var/tmp/kavrin-bench-corpus): the 400 MB file one.txt; that script makes it once.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
CORPUS=${KAVRIN_CORPUS:-/var/tmp/kavrin-bench-corpus}
RUNS=${1:-5}
PROBE=$BUILD/probe/kvprobe.exe
WINE_RUN="$ROOT/tools/wine-run.sh $BUILD/wineprefix"
SUDO=""; [ "$(id -u)" != 0 ] && SUDO=sudo

need() { # need COMMAND PACKAGE
  command -v "$1" >/dev/null || $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$2" >/dev/null
}
need rg ripgrep
need ugrep ugrep
need bc bc

KAVRIN_CORPUS=$CORPUS "$ROOT/tools/setup-bench-corpus.sh" >/dev/null
FILE=$CORPUS/one.txt
WINFILE="Z:$FILE"

# The masks and how each peer counts the same lines (the probe's search ignores case).
MASKS=("Kroah-Hartman" "return" "static AND int" "return NOT err")
peer_count() { # peer_count TOOL INDEX: the peer's whole process, printing its count
  local tool=$1 i=$2
  case "$tool" in
    rg1) set -- rg -j1 -i ;; rg) set -- rg -i ;; grep) set -- grep -i ;; ugrep1) set -- ugrep -J1 -i ;;
  esac
  case $i in
    0) "$@" -c -F 'kroah-hartman' "$FILE" ;;
    1) "$@" -c -F 'return' "$FILE" ;;
    2) "$@" -c 'static.*int' "$FILE" ;;  # must-terms follow each other in a new view
    3) "$@" -F 'return' "$FILE" | "$@" -c -v -F 'err' ;;
  esac
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load: $(uptime | sed 's/.*load average/load average/')"
echo "corpus: $(wc -l < "$FILE") lines, $(stat -c %s "$FILE") bytes"
cat "$FILE" > /dev/null  # warm the cache

for run in $(seq 1 "$RUNS"); do
  for threads in 1 0; do
    $WINE_RUN "$PROBE" bench find --repeat 3 --threads $threads --load "$WINFILE" "${MASKS[@]}" |
      tr -d '\r' > "$work/probe-$threads-$run.txt"
  done
  s=$(now_ms); cat "$FILE" > /dev/null; e=$(now_ms)
  echo "$((e - s))" >> "$work/cat.ms"
  for i in "${!MASKS[@]}"; do
    for tool in rg1 rg grep ugrep1; do
      s=$(now_ms); c=$(peer_count $tool $i); e=$(now_ms)
      echo "$((e - s))" >> "$work/$tool-$i.ms"
      echo "$c" > "$work/$tool-$i.count"
    done
  done
done

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" | head -1; } # field NAME < LINE
printf '%-16s %8s %8s %8s %8s %8s %8s %8s %7s %7s %s\n' mask pass1_ms pass_ms filt_ms rg1_ms rg_ms grep_ms ugrep1_ms "p1/rg1" "p/rg1" counts
all_equal=1
for i in "${!MASKS[@]}"; do
  mask=${MASKS[$i]}
  p1=$(for f in "$work"/probe-1-*.txt; do sed -n "$((i + 1))p" "$f" | sed 's/^find ms=\([^ ]*\).*/\1/'; done | median)
  pn=$(for f in "$work"/probe-0-*.txt; do sed -n "$((i + 1))p" "$f" | sed 's/^find ms=\([^ ]*\).*/\1/'; done | median)
  fl=$(for f in "$work"/probe-0-*.txt; do sed -n "$((i + 1))p" "$f" | field filter_ms; done | median)
  hits=$(sed -n "$((i + 1))p" "$work/probe-0-1.txt" | field hits)
  hits1=$(sed -n "$((i + 1))p" "$work/probe-1-1.txt" | field hits)
  declare -A ms=()
  counts="kvprobe=$hits"
  same=1
  [ "$hits" = "$hits1" ] || same=0
  for tool in rg1 rg grep ugrep1; do
    ms[$tool]=$(median < "$work/$tool-$i.ms")
    c=$(cat "$work/$tool-$i.count")
    counts="$counts $tool=$c"
    [ "$c" = "$hits" ] || same=0
  done
  [ $same = 1 ] && counts="$counts (equal)" || { counts="$counts (DIFFER)"; all_equal=0; }
  printf '%-16s %8.1f %8.1f %8.1f %8s %8s %8s %8s %7.2f %7.2f %s\n' "$mask" "$p1" "$pn" "$fl" \
    "${ms[rg1]}" "${ms[rg]}" "${ms[grep]}" "${ms[ugrep1]}" \
    "$(echo "$p1 / ${ms[rg1]}" | bc -l)" "$(echo "$pn / ${ms[rg1]}" | bc -l)" "$counts"
done
cat_ms=$(median < "$work/cat.ms")
line="cat ${cat_ms} ms; pass1/cat:"
for i in "${!MASKS[@]}"; do
  p1=$(for f in "$work"/probe-1-*.txt; do sed -n "$((i + 1))p" "$f" | sed 's/^find ms=\([^ ]*\).*/\1/'; done | median)
  line="$line $(printf '%.2f' "$(echo "$p1 / $cat_ms" | bc -l)")"
done
echo "$line"
echo "load: $(uptime | sed 's/.*load average/load average/')"
[ $all_equal = 1 ]
