#!/bin/bash
# probe/tests/vfs_test.sh KVPROBE WINE_RUN PREFIX - kvprobe cat, ls and kind over folders, office
# documents, zips, UTF-16 and binary files made at test time.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

python3 - <<'EOF'
import zipfile
def para(text):
    return '<w:p><w:r><w:t>%s</w:t></w:r></w:p>' % text
doc = ('<?xml version="1.0"?><w:document xmlns:w="w"><w:body>' + para('First paragraph') +
       para('Second &lt;one&gt;') + '<w:tbl><w:tr><w:tc>' + para('A') + '</w:tc><w:tc>' + para('B') +
       '</w:tc></w:tr></w:tbl></w:body></w:document>')
for name in ('doc.docx', 'UP.DOCX'):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('word/document.xml', doc)
        z.writestr('word/styles.xml', '<w:styles/>')
        z.writestr('[Content_Types].xml', '<Types/>')
sheet = ('<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c>'
         '<c r="C1"><f>B1*2</f><v>84</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>'
         '</sheetData></worksheet>')
shared = ('<sst count="2" uniqueCount="2"><si><t>Name</t></si>'
          '<si><t xml:space="preserve">Total sum</t></si></sst>')
with zipfile.ZipFile('book.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/worksheets/sheet1.xml', sheet)
    z.writestr('xl/sharedStrings.xml', shared)
stamp = (2024, 1, 15, 10, 20, 30)
with zipfile.ZipFile('plain.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('a.txt', stamp), 'stored\n')
    info = zipfile.ZipInfo('sub/b:c.txt', stamp)
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, 'deflated text\n' * 20)
open('utf16.txt', 'wb').write('\ufeffHello\r\nWorld\r\n'.encode('utf-16-le'))
open('zeros.bin', 'wb').write(b'\0' * 64)
EOF

# cat: a document part gives its paragraphs, each followed by an empty line, and table rows as
# TAB-separated cells; an escaped tag in the text stays text.
expect "cat docx part" $'First paragraph\n\nSecond <one>\n\nA\tB' \
  "$(probe cat 'doc.docx\\word\document.xml')"
expect "cat xlsx sheet" $'Name\t42\t84\nTotal sum' "$(probe cat 'book.xlsx\\xl\worksheets\sheet1.xml')"
expect "cat utf-16" $'Hello\nWorld' "$(probe cat utf16.txt)"
expect "cat zeros" "$(printf '.%.0s' $(seq 64))" "$(probe cat zeros.bin)"
# Standard error is in text mode: its line ends are CR LF.
probe cat missing.txt >/dev/null 2>err.txt
expect "cat missing exit code" "9" "$?"
expect "cat missing message" "cannot read: missing.txt" "$(tr -d '\r' <err.txt)"
# A URL whose port nobody listens on: the refused connect is reported, not taken as done.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
probe cat "http://127.0.0.1:$closed/x" >/dev/null 2>err.txt
expect "cat url exit code" "9" "$?"
expect "cat url message" "error: cannot connect to 127.0.0.1:$closed (status=10061 (ECONNREFUSED))
cannot read: http://127.0.0.1:$closed/x" "$(tr -d '\r' <err.txt)"

# ls: a folder of three files and a subfolder, with sizes, times and folder flags.
mkdir -p tree/sub
printf '1' >tree/one.txt
printf '22' >tree/two.txt
printf '333' >tree/three.txt
touch -d @1700000000 tree/one.txt tree/two.txt tree/three.txt tree/sub
listing=$(probe ls tree | sort)
expect "ls folder" $'tree\\one.txt\t1\t1700000000\t0\ntree\\sub\t0\t1700000000\t1\ntree\\three.txt\t3\t1700000000\t0\ntree\\two.txt\t2\t1700000000\t0' \
  "$listing"

# ls: a zip lists every entry under its converted name, an office document only its text part.
zipTime=$(TZ=UTC date -d '2024-01-15 10:20:30' +%s)
expect "ls zip" $'plain.zip\\\\a.txt\t7\t'"$zipTime"$'\t0\nplain.zip\\\\sub\\b_c.txt\t280\t'"$zipTime"$'\t0' \
  "$(probe ls plain.zip)"
expect "ls docx" "doc.docx\\\\word\\document.xml" "$(probe ls doc.docx | cut -f1)"
# Windows names ignore case: an upper-case extension names the same kind of document.
expect "ls upper-case docx" "UP.DOCX\\\\word\\document.xml" "$(probe ls UP.DOCX | cut -f1)"
printf 'not a zip' >broken.docx
probe ls broken.docx >/dev/null 2>&1
expect "ls of a broken document" "9" "$?"

# ls past the plain calls' 260 characters: five nested folders of 60 letters each.
deep=long
for c in a b c d e; do deep="$deep/$(printf "$c%.0s" $(seq 60))"; done
mkdir -p "$deep"
printf 'deep\n' >"$deep/deep.txt"
touch -d @1700000000 "$deep/deep.txt"
winDeep=${deep//\//\\}
expect "ls of a folder past 260 characters" "$winDeep"$'\\deep.txt\t5\t1700000000\t0' \
  "$(probe ls "$winDeep" 2>&1 | tr -d "\r")"
expect "ls of its parent" "$winDeep"$'\t1' "$(probe ls "${winDeep%\\*}" 2>&1 | cut -f1,4 | tr -d "\r")"

# kind: kind, binary flag, UTF-16 kind, office entry kind.
expect "kind zeros" $'file\t1\tnone\t0' "$(probe kind zeros.bin)"
expect "kind utf-16" $'file\t0\tle\t0' "$(probe kind utf16.txt)"
expect "kind folder" $'folder\t0\tnone\t0' "$(probe kind tree)"
expect "kind docx" $'office-container\t0\tnone\t0' "$(probe kind doc.docx)"
expect "kind docx part" $'office-entry\t0\tnone\t1' "$(probe kind 'doc.docx\\word\document.xml')"
expect "kind docx folder part" $'office-entry\t0\tnone\t2' "$(probe kind 'doc.docx\\word\')"
expect "kind missing" $'missing\t0\tnone\t0' "$(probe kind missing.txt)"

[ $failures -eq 0 ] && echo "vfs: all checks passed"
exit $failures
