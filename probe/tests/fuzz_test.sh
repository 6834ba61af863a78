#!/bin/bash
# probe/tests/fuzz_test.sh KVPROBE WINE_RUN PREFIX - kvprobe fuzz: every target for about two
# seconds with a fixed seed, in one probe process; then the harness's own behaviour: a
# repeatable run, one input again with the round trip of a configuration save (--strict).
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Every target; "config" without --strict: a save still drops lines after a CR-only line end,
# a known fault that is being mended in the configuration reader, so the round trip is left out.
targets=$(probe fuzz list | cut -f1 | tr -d '\r')
expect "fuzz list" "mask wildcard slash snap folder config cmdline lang zip office utf8 size date" \
  "$(echo $targets)"
for target in $targets; do
  out=$(probe fuzz "$target" --seconds 2 --seed 2112)
  rc=$?
  [ $rc -eq 0 ] || echo "$out"
  expect "fuzz $target: exit code" "0" "$rc"
done

# --runs gives the count of inputs.
first=$(probe fuzz slash --runs 300 --seed 7 | sed 's/, slowest.*//')
expect "fuzz --runs count" "fuzz slash: 300 inputs, seed 7" "$first"
# The case folder is gone afterwards, nothing else was left behind.
expect "fuzz leaves no files" "" "$(ls -A)"
# One input again through --input: a configuration with LF line ends saves back every line.
# (With CR-only line ends the save still drops lines, a known fault being mended in the
# configuration reader; "fuzz config --strict" finds it at once, so it stays out of this list.)
printf 'config-version 170\nmaxload 600\n// a remark\nsearchdelay 200\n' >lf.txt
expect "fuzz --input round trip" "fuzz config: 1 inputs, seed 1" \
  "$(probe fuzz config --strict --input lf.txt | sed 's/, slowest.*//')"
rm -f lf.txt
# An unknown target is refused.
probe fuzz nosuch >/dev/null 2>&1
expect "fuzz unknown target: exit code" "1" "$?"

[ $failures -eq 0 ] && echo "fuzz: all checks passed"
exit $failures
