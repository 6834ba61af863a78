#!/bin/bash
# probe/tests/store_test.sh KVPROBE WINE_RUN PREFIX - streams read into the text store by
# kvprobe store: headers, prefixes, attributes, the intro text and the full store.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The name wine gives the file (the probe prints what it was given).
name=plain.txt

# A plain text: one record behind the default header; a line past the end is "[null3]".
printf 'hello\r\n:file: inside\nworld' >plain.txt
expect "plain text" "blocks=2 lines=7
0	:snapfile zmt,1.0.7,lprefix=:file:,memory 
1	:file:                                                                          
2	$name 
3	hello 
4	':file: inside 
5	world 
6	 
7	[null3]" "$(probe store plain.txt)"

# Attributes on the prefix line set the text's fields and are blanked in the shown text.
printf ':snapfile zmt,1.0.7,lprefix=:file:\n:file: mtime=1000 size=42\nC:\\gone\\a.txt\nx\n\n' >attr.txt
out=$(probe store attr.txt)
expect "attributes blanked" "1	:file:                                                                          " \
  "$(sed -n 3p <<<"$out")"

# ",prefix=" puts names on the prefix line; the syntax class of "x.cpp" marks the record's lines.
printf ':snapfile zmt,1.0.7,prefix=#\n#x.cpp\nint a;\n\n#y.txt\nplain\n\n' >named.txt
out=$(probe store named.txt --attr)
expect "names on the prefix line: blocks" "blocks=3 lines=7" "$(head -1 <<<"$out")"
expect "names on the prefix line: classes" "00 01 01 01 00 00 00" \
  "$(sed -n '2,8p' <<<"$out" | awk -F'\t' '{printf "%s ", substr($3, 7, 2)}' | sed 's/ $//')"

# A cluster header gives the prefix followed by "create ".
printf ':cluster zmt,1.0,prefix=##\n##create c.cpp\nint b;\n\n' >cluster.txt
out=$(probe store cluster.txt --attr)
expect "cluster prefix" "blocks=2 lines=4" "$(head -1 <<<"$out")"
expect "cluster record class" "01" "$(sed -n 3p <<<"$out" | cut -f3 | cut -c7-8)"

# An empty load gives the intro text.
: >empty.txt
expect "empty load" "blocks=2 lines=5
0	:snapfile zmt,1.0.7,lprefix=:file:,memory 
1	 
2	:file:                                                                          
3	// intro 
4	 
5	[null3]" "$(probe store empty.txt)"

# 300 records: 251 texts are kept whole, the full store is noted once.
{
  echo ':snapfile zmt,1.0.7,lprefix=:file:'
  for i in $(seq 0 299); do printf ':file:\nt%d.txt\nline %d\n\n' "$i" "$i"; done
} >many.txt
probe store many.txt >many.out 2>many.err
expect "full store blocks" "blocks=252 lines=1005" "$(head -1 many.out)"
expect "full store note once" "1" "$(grep -c 'the text store is full: 251 texts kept' many.err)"
expected=$(for i in $(seq 0 250); do
  printf ':file:                                                                          \nt%d.txt \nline %d \n \n' "$i" "$i"
done)
expect "full store texts whole" "$expected" "$(sed -n '3,1006p' many.out | cut -f2-)"

[ $failures -eq 0 ] && echo "kvprobe store: all checks passed"
exit $failures
