#!/bin/bash
# probe/tests/edit_test.sh KVPROBE WINE_RUN PREFIX - kvprobe edit scripts over LF, CR LF and
# no-final-newline files: typing, auto indent, block delete, paste with re-wrap, many undos,
# replace and repeat, save (the bytes on disk) and revert, and saves that must fail.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
edit() { "$WINE_RUN" "$PREFIX" "$PROBE" edit "$@" 2>/dev/null | tr -d '\r'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

# Typing and saving keep each file's line ends.
printf 'one\ntwo\n' >lf.txt
printf 'goto 1 4\ntype !\nsave\n' >type.kvs
expect "LF: typed and saved" "$(printf '1\tone!\n2\ttwo\n3\t\nmodified=0\nlineend=2')" "$(edit lf.txt type.kvs)"
expect "LF: bytes on disk" "$(printf 'one!\ntwo\n' | od -c)" "$(od -c <lf.txt)"

printf 'one\r\ntwo\r\n' >crlf.txt
printf 'goto 2 1\ntype x\nsave\n' >crlf.kvs
expect "CR LF: typed and saved" "$(printf '1\tone\n2\txtwo\n3\t\nmodified=0\nlineend=3')" "$(edit crlf.txt crlf.kvs)"
expect "CR LF: bytes on disk" "$(printf 'one\r\nxtwo\r\n' | od -c)" "$(od -c <crlf.txt)"

printf 'one\ntwo' >open.txt
printf 'goto 2 4\ntype s\nsave\n' >open.kvs
expect "no final newline: saved without one" "$(printf '1\tone\n2\ttwos\nmodified=0\nlineend=2')" "$(edit open.txt open.kvs)"
expect "no final newline: bytes on disk" "$(printf 'one\ntwos' | od -c)" "$(od -c <open.txt)"

# CR-only line ends (no LF at all) stay line breaks: a save keeps the three lines and their CRs.
printf 'a\rb\rc' >cr.txt
printf 'goto 2 2\ntype x\nsave\n' >cr.kvs
expect "CR only: three rows" "$(printf '1\ta\n2\tbx\n3\tc\nmodified=0\nlineend=1')" "$(edit cr.txt cr.kvs)"
expect "CR only: bytes on disk" "$(printf 'a\rbx\rc' | od -c)" "$(od -c <cr.txt)"

# Enter splits a row; the default configuration has auto indent off.
printf '   abc\n' >indent.txt
printf 'goto 1 5\nkey Enter\ntype x\n' >indent.kvs
expect "enter splits the row" "$(printf '1\t   a\n2\txbc\n3\t\nmodified=1\nlineend=2')" "$(edit indent.txt indent.kvs)"

# Tab over a selection indents its lines: a last line selected part-way is taken whole, also the
# last line of a text without a final line break; one selected at column 0 is left out.
printf 'one\ntwo' >open-indent.txt
printf 'one\ntwo\n' >closed-indent.txt
printf 'goto 1 2\nkey shift+Down\nkey Tab\n' >part.kvs
printf 'goto 1 1\nkey shift+Down\nkey Tab\n' >column0.kvs
while IFS='|' read -r name file script rows; do
  expect "indent: $name" "$(printf "$rows")" "$(edit "$file" "$script" | head -2)"
done <<'CASES'
part-way into the last line, no final line break|open-indent.txt|part.kvs|1\t   one\n2\t   two
part-way into the last line before the final line break|closed-indent.txt|part.kvs|1\t   one\n2\t   two
last line selected at column 0|open-indent.txt|column0.kvs|1\t   one\n2\ttwo
CASES

# A block that starts behind its row's end is refused; the log gives the offsets it would have had.
printf 'alpha\nbeta\n' >badstart.txt
printf 'select 2 9 2 10\ncut\n' >badstart.kvs
got=$("$WINE_RUN" "$PREFIX" "$PROBE" edit badstart.txt badstart.kvs 2>&1 | tr -d '\r')
expect "bad block start: nothing deleted" "$(printf '1\talpha\n2\tbeta')" "$(head -2 <<<"$got")"
expect "bad block start: offsets logged" "log: start=14 end=15 used=11" "$(grep 'log: start=' <<<"$got")"

# A block over two rows deleted, then undone.
printf 'alpha\nbeta\ngamma\n' >block.txt
printf 'select 1 3 2 3\ncut\n' >cut.kvs
expect "block delete" "$(printf '1\talta\n2\tgamma\n3\t\nmodified=1\nlineend=2')" "$(edit block.txt cut.kvs)"
# Undone back to the text as it was read: no unsaved change is left.
printf 'select 1 3 2 3\ncut\nundo\n' >uncut.kvs
expect "block delete undone" "$(printf '1\talpha\n2\tbeta\n3\tgamma\n4\t\nmodified=0\nlineend=2')" "$(edit block.txt uncut.kvs)"

# Paste re-wrapped to the probe view's text columns (78 in its 680-pixel window): each row
# ends at the last word start that fits.
long=$(printf 'word%.0s ' $(seq 1 20))
printf 'x\n' >paste.txt
printf 'goto 1 1\nwrappaste %s\n' "$long" >wrap.kvs
got=$(edit paste.txt wrap.kvs | head -2 | cut -f2 | awk '{print length($0)}' | tr '\n' ' ')
expect "paste with re-wrap: rows within the width" "75 25 " "$got"

# 60 typed characters, then 55 undos: the last 50 come back off, the oldest 10 stay.
{ printf 'goto 1 1\n'; for i in $(seq 1 60); do printf 'type a\n'; done; for i in $(seq 1 55); do printf 'undo\n'; done; } >undo.kvs
printf 'x\n' >undo.txt
expect "undo after the ring wrapped" "$(printf '1\taaaaaaaaaax\n2\t\nmodified=1\nlineend=2')" "$(edit undo.txt undo.kvs)"

# Replace, then repeat.
printf 'cat dog cat\ncat\n' >replace.txt
printf 'goto 1 1\nreplace cat bird\nrepeat\n' >replace.kvs
expect "replace and repeat" "$(printf '1\tcat dog bird\n2\tbird\n3\t\nmodified=1\nlineend=2')" "$(edit replace.txt replace.kvs)"

# A semicolon typed at a row's end, then Repeat Edit: in the same row each press appends it
# there again; once the cursor moved down a row, each press appends it to the next row.
printf 'ab\ncd\nef\n' >semicolon.txt
printf 'goto 1 3\ntype ;\nrepeat\nrepeat\n' >same-row.kvs
printf 'goto 1 3\ntype ;\nkey Down\nrepeat\nrepeat\n' >next-rows.kvs
while IFS='|' read -r name script rows; do
  expect "repeat edit: $name" "$(printf "$rows")" "$(edit semicolon.txt "$script" | head -3)"
done <<'CASES'
in the tracked row|same-row.kvs|1\tab;;;\n2\tcd\n3\tef
one row down|next-rows.kvs|1\tab;\n2\tcd;\n3\tef;
CASES

# Revert brings the file's text back.
printf 'keep\n' >revert.txt
printf 'type zz\nrevert\n' >revert.kvs
expect "revert" "$(printf '1\tkeep\n2\t\nmodified=0\nlineend=2')" "$(edit revert.txt revert.kvs)"

# A save into a write-protected file and a save onto a full disk leave the file as it was.
printf 'keep\n' >locked.txt
chmod a-w locked.txt
printf 'type zz\nsave\n' >save.kvs
edit locked.txt save.kvs >/dev/null
expect "write-protected file unchanged" "$(printf 'keep\n' | od -c)" "$(od -c <locked.txt)"
# The full disk is a small file system of its own, filled up.
mkdir full
if mount -t tmpfs -o size=16k tmpfs full; then
  printf 'keep\n' >full/full.txt
  dd if=/dev/zero of=full/fill bs=4k 2>/dev/null
  out=$("$WINE_RUN" "$PREFIX" "$PROBE" edit full/full.txt save.kvs 2>&1 | tr -d '\r')
  expect "full disk: file unchanged" "$(printf 'keep\n' | od -c)" "$(od -c <full/full.txt)"
  expect "full disk: still modified" "modified=1" "$(grep -o 'modified=1' <<<"$out")"
  expect "full disk: reported" "1" "$(grep -c 'cannot fully write, probably disk full' <<<"$out")"
  expect "full disk: nothing left beside the file" "fill full.txt" "$(ls full | tr '\n' ' ' | sed 's/ $//')"
  umount full
else
  expect "a small file system for the full disk can be mounted" "mounted" "not mounted"
fi
rmdir full

[ $failures -eq 0 ] && echo "kvprobe edit: all checks passed"
exit $failures
