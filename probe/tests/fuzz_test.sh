#!/bin/bash
# probe/tests/fuzz_test.sh KVPROBE WINE_RUN PREFIX GUARDED - kvprobe fuzz: every target for about
# two seconds with a fixed seed, in one probe process; the load target again in GUARDED
# (kvprobe_guarded, the probe over an allocator that faults at a wrong access); then the
# harness's own behaviour: a repeatable run, one input again with the round trip of a
# configuration save (--strict).
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3") GUARDED=$(realpath "$4")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Every target; "config", "size" and "date" with --strict as well: a save keeps every line it
# read, a size text is a number with one optional unit or refused, a printed time is a calendar
# date or the all-zero text of a time beyond four-digit years.
targets=$(probe fuzz list | cut -f1 | tr -d '\r')
expect "fuzz list" "mask wildcard slash snap folder config cmdline lang zip office utf8 size date load" \
  "$(echo $targets)"
for target in $targets; do
  out=$(probe fuzz "$target" --seconds 2 --seed 2112)
  rc=$?
  [ $rc -eq 0 ] || echo "$out"
  expect "fuzz $target: exit code" "0" "$rc"
done
for target in config size date; do
  out=$(probe fuzz "$target" --strict --seconds 2 --seed 2112)
  rc=$?
  [ $rc -eq 0 ] || echo "$out"
  expect "fuzz $target --strict: exit code" "0" "$rc"
done

# --runs gives the count of inputs.
first=$(probe fuzz slash --runs 300 --seed 7 | sed 's/, slowest.*//')
expect "fuzz --runs count" "fuzz slash: 300 inputs, seed 7" "$first"
# The case folder is gone afterwards, nothing else was left behind.
expect "fuzz leaves no files" "" "$(ls -A)"
# One input again through --input: a configuration with LF and one with CR-only line ends save
# back every line.
printf 'config-version 170\nmaxload 600\n// a remark\nsearchdelay 200\n' >lf.txt
expect "fuzz --input round trip" "fuzz config: 1 inputs, seed 1" \
  "$(probe fuzz config --strict --input lf.txt | sed 's/, slowest.*//')"
printf 'config-version 170\rmaxload 600\rsearchdelay 200\r' >cr.txt
expect "fuzz --input round trip, CR line ends" "fuzz config: 1 inputs, seed 1" \
  "$(probe fuzz config --strict --input cr.txt | sed 's/, slowest.*//')"
rm -f lf.txt cr.txt
# A signed zero is a size of 0; a time far past year 9999 prints the all-zero text.
printf -- '-00' >size.txt
expect "fuzz --input signed zero size" "fuzz size: 1 inputs, seed 1" \
  "$(probe fuzz size --strict --input size.txt | sed 's/, slowest.*//')"
printf '20240115102030' >date.txt
expect "fuzz --input time beyond year 9999" "fuzz date: 1 inputs, seed 1" \
  "$(probe fuzz date --strict --input date.txt | sed 's/, slowest.*//')"
rm -f size.txt date.txt
# The load of small trees once more in kvprobe_guarded, whose allocator gives every block pages
# of its own: a write past a block or into a freed one faults where it is made, and a second
# free is reported ("guarded heap: ..."). Either ends the probe: any such line fails, and so does
# a failing input. (Wine's own heap checker reports blocks that two threads allocate and free
# at the same moment as damaged, so it cannot check a load, which runs on several threads.)
heap_log=$(mktemp -d)
out=$({ "$WINE_RUN" "$PREFIX" "$GUARDED" fuzz load --seconds 10 --seed 4242 2>&1 1>&3 3>&- |
        grep -a -E 'guarded heap|Unhandled' >"$heap_log/errors"; exit "${PIPESTATUS[0]}"; } 3>&1)
rc=$?
[ $rc -eq 0 ] || echo "$out"
expect "fuzz load over the guarded allocator: exit code" "0" "$rc"
expect "fuzz load over the guarded allocator: faults" "" "$(head -5 "$heap_log/errors" | tr -d '\r')"
rm -rf "$heap_log"
# An unknown target is refused.
probe fuzz nosuch >/dev/null 2>&1
expect "fuzz unknown target: exit code" "1" "$?"

[ $failures -eq 0 ] && echo "fuzz: all checks passed"
exit $failures
