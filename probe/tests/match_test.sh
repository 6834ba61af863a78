#!/bin/bash
# probe/tests/match_test.sh KVPROBE WINE_RUN PREFIX - the expression matcher through kvprobe
# xmatch (pattern examples, compile errors, a hostile pattern over a long line) and the
# block-context row through kvprobe context (a C++ file and a chapter text).
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@" 2>/dev/null; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

printf 'struct foo {\n  int a;\n};\n  x = function(a) {\nChapter 7: Ends\n1234567\nABC.\nfoobar\n' >sample.txt

# name | from | to | --at line | expected output
while IFS='|' read -r name from to at expected; do
  [ -z "$name" ] && continue
  expect "xmatch: $name" "$(printf "$expected")" "$(probe xmatch "$from" "$to" sample.txt --at "$at")"
done <<'CASES'
struct, a word, bytes up to the brace|struct [1.30 chars of a-z]**{|[part2]/[part3]/[part4]|1|1\t12\tfoo/ /{
greedy blanks, lazy name, rest of line|[white]* = function*|[parts 2-4]|4|4\t19\tx = function(a) {
plain letters match either case|chapter *:*|[all]|5|5\t15\tChapter 7: Ends
an exact letter refuses the other case|\x63hapter *:*|[all]|5|
a class stops at its maximum|[1.5 digits]6|[part1]|6|6\t6\t12345
the next part must match behind the maximum|[1.5 digits]7|[part1]|6|
a range takes both cases|[1.9 chars of a-c].|[all]|7|7\t4\tABC.
single characters only themselves|[1.9 chars of abc].|[all]|7|
keep ends the hit|foo[keep]bar|[part1]|8|8\t3\tfoo
lstart at a line start|[lstart]foo|<[all]>|8|8\t3\t<foo>
a line end is collected|[2 chars]*[eol]|[part3]|2|2\t9\t\\x0A
CASES

# Every line in turn: the hits only.
expect "xmatch: every line" "$(printf '2\t7\tint a\n4\t7\tx = f')" \
  "$(probe xmatch '[1.* white][5 chars]' '[part2]' sample.txt)"

# name | from | to | expected first line | expected exit code
while IFS='|' read -r name from to expected code; do
  [ -z "$name" ] && continue
  actual=$(probe xmatch "$from" "$to" sample.txt)
  rc=$?
  expect "xmatch error: $name" "$expected" "$(printf '%s\n' "$actual" | head -1)"
  expect "xmatch error code: $name" "$code" "$rc"
done <<'CASES'
a blocked part|[1.10 chars of a-z][1.10 chars of a-z0-9]||[error] error: part 1 is always empty as part 2 will block it: [1.10 chars of a-z][1.10 chars of a-z0-9]|9
lend alone|[lend]||[error] error: [lend] must be preceeded by another command like [1 byte].|9
a part beyond the pattern|struct [1.30 chars of a-z]**{|[part9]|[error] error: invalid part number: 9|9
a reversed range|struct [1.30 chars of a-z]**{|[parts 4-2]|[error] error: invalid part range end: [parts 4-2]|9
an unknown command|[others]||[error] error: unknown command: "others"|9
a bad escape|a\z||[error] error: syntax error while preparing: a\z|9
CASES

# A hostile pattern over a 1 MB line ends well within the probe's time-out.
head -c 1048576 /dev/zero | tr '\0' 'a' >long.txt
printf '\n' >>long.txt
start=$(date +%s)
expect "xmatch: hostile pattern finds nothing" "" \
  "$(probe xmatch '*a*a*a*a*a*a*a*a[1.4096 chars of a]**y' '' long.txt)"
elapsed=$(( $(date +%s) - start ))
[ "$elapsed" -lt 30 ] || { echo "FAIL: hostile pattern took ${elapsed} s"; failures=$((failures + 1)); }

# The block-context row: a C++ file and a chapter text (named "// help" as the default chapter
# pattern asks).
printf 'struct Point {\n  int x;\n  int y;\n};\n\nint Reader::load(int a)\n{\n  int b = a;\n  return b;\n}\n' >reader.cpp
# A class line of a C++ header, with and without a base class.
printf 'class Foo {\n  int x;\n};\n\nclass Bar : public Foo {\n  int y;\n};\n' >shapes.hpp
printf ':snapfile zmt,1.0.7,lprefix=:file:\n:file:\n// help\nchapter 1: Rivers\nThe Nile is long.\nIt flows north.\nchapter 2: Seas\nThe sea is salty.\nWaves come in.\n\n' >help.txt
# file | top line | expected row
while IFS='|' read -r file top expected; do
  [ -z "$file" ] && continue
  expect "context: $file at $top" "$expected" "$(probe context "$file" "$top")"
done <<'CASES'
reader.cpp|1|struct Point {
reader.cpp|2|struct Point {
reader.cpp|6|int Reader::load(int a) {
reader.cpp|8|int Reader::load(int a) {
shapes.hpp|1|class Foo {
shapes.hpp|2|class Foo {
shapes.hpp|5|class Bar : public Foo {
help.txt|1|chapter 1: Rivers
help.txt|2|chapter 1: Rivers
help.txt|4|chapter 2: Seas
help.txt|6|chapter 2: Seas
CASES
printf 'hello\nworld\n' >plain.txt
expect "context: no pattern for the file" "1" "$(probe context plain.txt 1 >/dev/null; echo $?)"
expect "context: usage" "1" "$(probe context reader.cpp >/dev/null 2>&1; echo $?)"

[ $failures -eq 0 ] && echo "kvprobe xmatch and context: all checks passed"
exit $failures
