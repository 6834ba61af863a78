#!/bin/bash
# probe/tests/tool_lists_test.sh KVPROBE WINE_RUN PREFIX - digest lists and their check, and
# the listing commands, through kvprobe tool over fixture trees made here.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
nocr() { tr -d '\r'; }
. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# --- md5gento and the check -------------------------------------------------------------------
mkdir -p tree/sub
printf 'alpha\n' > tree/a.txt
printf 'beta\n' > tree/sub/b.txt
head -c 250000 /dev/urandom > tree/sub/big.bin
probe tool md5gento -list=sums.md5 -rel tree >/dev/null 2>&1
expect "one line per file" 3 "$(wc -l < sums.md5)"
expect "the list's form" "$(md5sum tree/a.txt | cut -c1-32) *a.txt" "$(grep 'a.txt' sums.md5)"
# The list names files the Windows way; with the separators turned, md5sum accepts it.
tr '\\' / < sums.md5 > unix.md5
expect "md5sum accepts the list" "0" "$(cd tree && md5sum --quiet -c ../unix.md5 >/dev/null 2>&1; echo $?)"
out=$(probe tool md5check sums.md5 tree 2>&1 | nocr)
expect "check of an unchanged tree" "OK. 3 files checked" "$(head -1 <<<"$out" | sed 's/,.*//')"
expect "check result 0" 0 "$(probe tool md5check sums.md5 tree >/dev/null 2>&1; echo $?)"
printf 'Beta\n' > tree/sub/b.txt
out=$(probe tool md5check sums.md5 tree 2>&1 | nocr)
expect "a changed file is found" "MD5 mismatch: tree\\sub\\b.txt
1 files of 3 failed verification." "$(head -2 <<<"$out")"
expect "mismatch result 1" 1 "$(probe tool md5check sums.md5 tree >/dev/null 2>&1; echo $?)"
rm tree/a.txt
expect "missing and changed files give 3" 3 "$(probe tool md5check sums.md5 tree >/dev/null 2>&1; echo $?)"
printf 'no digest here\n' > bad.md5
expect "a line without a digest is a format error" 9 "$(probe tool md5check bad.md5 >/dev/null 2>&1; echo $?)"
expect "spot check" "spot-checking 50% of files (skip=1)." "$(probe tool md5check -step=1 sums.md5 tree 2>&1 | nocr | head -1)"
expect "console lines without a list file" "$(printf 'alpha\n' | md5sum | cut -c1-32)	x.txt" \
  "$(printf 'alpha\n' > x.txt; probe tool md5gento x.txt 2>/dev/null | nocr)"
expect "short digests" "$(printf 'alpha\n' | md5sum | cut -c1-8)	x.txt" \
  "$(probe tool md5gento -short x.txt 2>/dev/null | nocr)"

[ "$failures" -eq 0 ] && echo "all list checks passed"
exit "$failures"
