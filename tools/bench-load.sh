#!/bin/bash
# tools/bench-load.sh - the load on real text: `kvprobe bench load` of the 200-file folder and of
# the 400 MB file of tools/setup-bench-corpus.sh, beside the native floors (tools/loadfloor.c:
# the files read into one buffer of fresh memory in 4 MB pieces, each piece writing its line index
# as it is read, by one thread and by as many threads as the machine has cores) and `cat` of the
# same files, in interleaved runs; prints the spread (min, median, max) of each figure, the
# ratios of the load to the parallel floor, and the memory at the peak per byte of text, of the
# whole process and of the load alone, and how much of the files the page cache held before
# each run (the files are read once before it, so that no figure waits for the disk). Beside the
# times, the CPU time, context switches and page faults of the probe's process (tools/rusage.c:
# wait4's counts of the wine process) and of the parallel floor (its own getrusage), and the CPU
# time the prefix's wine server spent meanwhile (the probe's calls into it): these counts hold on
# a busy machine where the times do not. The probe's counts include its start (wine and the
# program's tables): those of a load of one small file are printed beside them, and taken off
# the load's CPU time in the closing table of each target (time median and max, CPU time and
# memory against the floor, with the bound of each). Run by hand, on a quiet machine.
#   KAVRIN_BUILD   the build folder (default ./build)
#   KAVRIN_PROBE   the kvprobe.exe to measure (default the build's)
#   BENCH_RUNS     interleaved runs (default 5)
#   BENCH_THREADS  threads of the parallel floor (default: the machine's cores)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD:-$ROOT/build}
PROBE=${KAVRIN_PROBE:-$BUILD/probe/kvprobe.exe}
RUNS=${BENCH_RUNS:-5}
THREADS=${BENCH_THREADS:-$(nproc)}
CORPUS=$("$ROOT/tools/setup-bench-corpus.sh" | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/loadfloor" "$ROOT/tools/loadfloor.c" -lpthread
cc -O2 -o "$work/rusage" "$ROOT/tools/rusage.c"
winpath() { echo "Z:${1//\//\\}"; }
# The share of a target's bytes in the page cache (fincore of util-linux), in per cent: a load
# that finds part of its files evicted reads that part from the disk, and its time is then
# about the disk, not the load.
cached() {
  find "$1" -type f -print0 | xargs -0 fincore -b -n -o RES,SIZE |
    awk '{ r += ($1 < $2 ? $1 : $2); s += $2 } END { printf "%.1f\n", s ? 100 * r / s : 0 }'
}
ms_of() { sed -n 's/.*[ ]ms=\([0-9.]*\).*/\1/p' <<<"$1"; }
# field NAME LINE: the number after " NAME=" in LINE.
field() { sed -n "s/.*[ ]$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
# The CPU time of the prefix's wine server so far, in ms (0 without one): its folder is named
# after the prefix's device and inode, as tools/wine-run.sh finds it.
serverCpuMs() {
  local id pid stat
  id=$(printf 'server-%s-%x' $(stat -c '%D %i' "$BUILD/wineprefix"))
  for pid in $(pgrep -x 'wineserver(64)?' 2>/dev/null); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in
      */"$id")
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || break
        set -- ${stat##*) }
        echo $(( (${12} + ${13}) * 1000 / $(getconf CLK_TCK) ))
        return 0 ;;
    esac
  done
  echo 0
}
# probeRun PATH: one `kvprobe bench load` of PATH; prints its "load" line with the process's
# counts and the server's CPU time appended (" cpu_ms=C csw=S faults=F server_ms=W").
probeRun() {
  local before line usage
  before=$(serverCpuMs)
  line=$("$work/rusage" "$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$PROBE" bench load "$(winpath "$1")" \
         2>"$work/usage" | tr -d '\r' | grep '^load ')
  usage=$(grep '^usage ' "$work/usage" | tail -1)
  echo "$line ${usage#usage } server_ms=$(( $(serverCpuMs) - before ))"
}
# spread FILE: "min / median / max" of the numbers in FILE.
spread() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
# median FILE: the median of the numbers in FILE; most FILE: the largest.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
most() { sort -n "$1" | tail -1; }
# ratio A B: A / B to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.5) }'; }
# ratios A B: the min, median and max of A over B, run by run (the same interleaved run).
ratios() {
  paste "$1" "$2" | awk '{ print $1 / ($2 > 0 ? $2 : 0.5) }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo "== machine: $(nproc) cores, $(uptime | sed 's/.*load/load/')"
# The probe's own peak before it loads anything (the wine process and the program's tables): a
# load of one small file, so that the memory a load takes per byte of text can be told apart.
mkdir -p "$work/small"
echo "one line" >"$work/small/one.txt"
# The server is started first, so that its start is in no run's counts.
"$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" "$PROBE" bench load "$(winpath "$work/small")" >/dev/null
small=$(probeRun "$work/small")
ownPeak=$(field peak_mb "$small")
ownCpu=$(field cpu_ms "$small")
echo "probe start (a load of one small file): cpu_ms=$(field cpu_ms "$small") csw=$(field csw "$small")" \
  "faults=$(field faults "$small") server_ms=$(field server_ms "$small")"
for target in files one.txt; do
  path="$CORPUS/$target"
  : >"$work/probe.ms"; : >"$work/floorN.ms"; : >"$work/floor1.ms"; : >"$work/cat.ms"; : >"$work/cached.pct"
  for f in cpu loadcpu csw faults server; do : >"$work/probe.$f"; : >"$work/floorN.$f"; done
  for run in $(seq "$RUNS"); do
    # Every figure is taken with the files in the page cache: they are read once before the
    # run, as this machine's memory manager may have put part of them out since the last one.
    cached "$path" >>"$work/cached.pct"
    if [ -d "$path" ]; then find "$path" -type f -exec cat {} + >/dev/null; else cat "$path" >/dev/null; fi
    line=$(probeRun "$path")
    ms_of "$line" >>"$work/probe.ms"
    field cpu_ms "$line" >>"$work/probe.cpu"
    echo $(( $(field cpu_ms "$line") - ownCpu )) >>"$work/probe.loadcpu"
    field csw "$line" >>"$work/probe.csw"
    field faults "$line" >>"$work/probe.faults"
    field server_ms "$line" >>"$work/probe.server"
    [ "$run" = 1 ] && first=$line
    floor=$("$work/loadfloor" -t "$THREADS" "$path")
    ms_of "$floor" >>"$work/floorN.ms"
    field cpu_ms "$floor" >>"$work/floorN.cpu"
    field csw "$floor" >>"$work/floorN.csw"
    field faults "$floor" >>"$work/floorN.faults"
    [ "$run" = 1 ] && firstFloor=$floor
    ms_of "$("$work/loadfloor" -t 1 "$path")" >>"$work/floor1.ms"
    s=$(date +%s%N)
    if [ -d "$path" ]; then find "$path" -type f -exec cat {} + >/dev/null; else cat "$path" >/dev/null; fi
    echo $(( ($(date +%s%N) - s) / 1000000 )) >>"$work/cat.ms"
  done
  echo "== $target ($RUNS interleaved runs; min / median / max)"
  echo "kvprobe: $first"
  echo "floor:   $firstFloor"
  echo "kvprobe bench load         $(spread "$work/probe.ms") ms"
  echo "floor, $THREADS threads          $(spread "$work/floorN.ms") ms"
  echo "floor, 1 thread            $(spread "$work/floor1.ms") ms"
  echo "cat                        $(spread "$work/cat.ms") ms"
  echo "CPU ms: kvprobe $(spread "$work/probe.cpu") (and the wine server $(spread "$work/probe.server"));" \
       "floor $(spread "$work/floorN.cpu")"
  echo "CPU ms of the load (the probe's less its start): $(spread "$work/probe.loadcpu")"
  echo "context switches: kvprobe $(spread "$work/probe.csw"); floor $(spread "$work/floorN.csw")"
  echo "page faults: kvprobe $(spread "$work/probe.faults"); floor $(spread "$work/floorN.faults")"
  echo "kvprobe / $THREADS-thread floor   $(ratios "$work/probe.ms" "$work/floorN.ms")"
  echo "kvprobe / 1-thread floor   $(ratios "$work/probe.ms" "$work/floor1.ms")"
  echo "in the page cache before each run   $(spread "$work/cached.pct") % (then read once)"
  bytes=$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' <<<"$firstFloor")
  peak=$(sed -n 's/.*peak_mb=\([0-9.]*\).*/\1/p' <<<"$first")
  perByte=$(echo "$peak * 1048576 / $bytes" | bc -l)
  printf 'memory: %.3f bytes per byte of text (peak %s MB, text %s bytes); the load alone %.3f (peak less the probe'"'"'s own %s MB)\n' \
    "$perByte" "$peak" "$bytes" \
    "$(echo "($peak - $ownPeak) * 1048576 / $bytes" | bc -l)" "$ownPeak"
  # The figures the load is held to, each beside the floor run with as many threads as cores:
  # the time (median and max), the CPU time of the load (the probe's less its start, measured
  # by the load of one small file) and the memory at the peak.
  pm=$(median "$work/probe.ms"); px=$(most "$work/probe.ms")
  fm=$(median "$work/floorN.ms"); fx=$(most "$work/floorN.ms")
  lc=$(median "$work/probe.loadcpu"); fc=$(median "$work/floorN.cpu")
  echo "-- $target against the $THREADS-thread floor (bound)"
  printf '%-34s %9s %9s %7s\n' "" "load" "floor" "ratio"
  printf '%-34s %9s %9s %7s  (1.5)\n' "time ms, median" "$pm" "$fm" "$(ratio "$pm" "$fm")"
  printf '%-34s %9s %9s %7s  (1.5)\n' "time ms, max" "$px" "$fx" "$(ratio "$px" "$fx")"
  printf '%-34s %9s %9s %7s  (1.3)\n' "CPU ms, median (less the start)" "$lc" "$fc" "$(ratio "$lc" "$fc")"
  printf '%-34s %9.3f %9s %7s  (1.25)\n' "memory, bytes per byte of text" "$perByte" "" ""
done
