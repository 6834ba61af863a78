#!/bin/bash
# probe/tests/bm_test.sh KVPROBE WINE_RUN PREFIX - bookmark set files written and read over a
# loaded folder by kvprobe bm, relocation after the folder changed, and the list as text.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p d/sub
lines() { python3 -c "import sys; print('\n'.join('%s-%d' % (sys.argv[1], i) for i in range(int(sys.argv[2]))))" "$@"; }
lines a 40 >d/a.txt
lines b 60 >d/sub/b.txt
# The global line of a text line in the loaded folder.
lineof() { probe load d | awk -F'\t' -v t="$1" '$2 == t || $2 == t " " { print $1; exit }'; }

a7=$(lineof a-7)
b30=$(lineof b-30)
out=$(probe bm write set.1.knbm --load d "line=$a7,title=a-7,find=a-1 OR a-7" "line=$b30,title=b-30,path=sub")
expect "written" "written: 0" "$out"
expect "magic" "KNBKM101" "$(head -c 8 set.1.knbm)"

out=$(probe bm read set.1.knbm --load d)
expect "read back" "read: 0
a-7	$a7	d\\a.txt	a-1 OR a-7		lost 0
b-30	$b30	d\\sub\\b.txt		sub	lost 0" "$out"

# b.txt gains 100 lines above the bookmark, a.txt loses the line of its bookmark.
{ lines new 100; lines b 60; } >d/sub/b.txt
sed -i 's/^a-7$/changed/' d/a.txt
b30=$(lineof b-30)
out=$(probe bm read set.1.knbm --load d)
expect "relocated to the same content" "b-30	$b30	d\\sub\\b.txt		sub	lost 0" "$(sed -n 3p <<<"$out")"
expect "gone text kept and marked lost" "lost 1" "$(sed -n 2p <<<"$out" | awk -F'\t' '{ print $6 }')"
expect "error details" "detail: bookmark failed to load:\\n\"a-7\"\\na.txt" "$(grep '^detail: bookmark failed' <<<"$out")"

# A damaged file keeps the bookmark before the damage.
head -c 200 set.1.knbm >cut.1.knbm
out=$(probe bm read cut.1.knbm --load d)
expect "damaged file" "read: 9" "$(head -1 <<<"$out")"
expect "damage reported" "detail: bookmark loading error: wrong format, missing bme0" "$(grep '^detail: bookmark loading error' <<<"$out")"

# The list as text, and back. The lost bookmark went to line 0, which lies in no text: the
# bookmark base path stands for the name.
out=$(probe bm export set.1.knbm --load d | tr -d '\r')
expect "export" ":kavrin-bookmarks,1.0
a-7 [ line 0 in set ]
b-30 [ line 131 in sub\\b.txt ]" "$out"
printf ':kavrin-bookmarks,1.0\r\nb-30 [ line 131 in sub\\b.txt ]\r\nPart two [ remark ]\r\nbroken line\r\n' >list.txt
out=$(probe bm import list.txt --load d)
expect "import" "import: 32
b-30	$b30	d\\sub\\b.txt			lost 0
Part two	0				lost 0" "$(head -3 <<<"$out")"

# Absolute places in a set file ("tpl1", "spl1") far beyond the loaded lines or below 0 are
# kept within the loaded lines.
python3 - far.1.knbm <<'PY'
import struct, sys
def tag(name, value=None):
    if name[3] == '0': return name.encode()
    if name[3] == '1': return name.encode() + struct.pack('>i', value)
    return name.encode() + struct.pack('>I', len(value)) + value
def section(title, top, spot):
    return b''.join([tag('loc1', 1), tag('clp*', title), tag('tpl1', top), tag('spl1', spot),
                     tag('val1', 1), tag('bme0')])
data = b'KNBKM101' + tag('sfs1', -1) + tag('nbm1', 2) + tag('sbi1', 0) + tag('hde0')
data += section(b'far', 0x7fffff00, 0x7fffff00) + section(b'below', -50, -40) + tag('eod0')
open(sys.argv[1], 'wb').write(data)
PY
# The last loaded line (the listing goes one line past the end).
last=$(probe load d | tr -d '\r' | awk -F'\t' '$1 ~ /^[0-9]+$/ && $2 != "[null3]" { n = $1 } END { print n }')
out=$(probe bm read far.1.knbm --load d)
expect "absolute places clamped" "read: 0
far	$last
below	0" "$(cut -f1,2 <<<"$out" | head -3)"

[ $failures -eq 0 ] && echo "kvprobe bm: all checks passed"
exit $failures
