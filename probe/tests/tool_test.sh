#!/bin/bash
# probe/tests/tool_test.sh KVPROBE WINE_RUN PREFIX - the engine's per-file commands through
# kvprobe tool over fixture trees made here, and the calculator through kvprobe calc.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
nocr() { tr -d '\r'; }
# The tree's names and contents as one digest: "-sim" and refused runs must leave it alone.
treesum() { (cd "$1" && find . -print0 | LC_ALL=C sort -z | xargs -0 -I{} sh -c 'echo "{}"; [ -f "{}" ] && cat "{}"; true' | md5sum | cut -c1-32); }

. "$(dirname "$0")/expect.sh"
. "$(dirname "$0")/../../tests/peers/peers.sh"

work=$(mktemp -d)
trap 'stop_peers; rm -rf "$work"' EXIT
cd "$work" || exit 1

# --- the calculator ---------------------------------------------------------------------------
for row in "2+3*4=14" "2*3+4=10" "10-2-3=5" "0x10/4=4" "7/2=3.5" "(2+3)*4=20" "0xff+1=256" "-3*-2=6"; do
  expect "calc ${row%=*}" "${row##*=}" "$(probe calc "${row%=*}" | nocr)"
done
out=$(probe calc 1/0 2>&1 | nocr); rc=$?
expect "calc division by zero" "error: division by zero: 0 rc 9" "$out rc $(probe calc 1/0 >/dev/null 2>&1; echo $?)"
expect "calc invalid operand" "error: invalid: x" "$(probe calc 2+x 2>&1 | nocr)"
expect "calc overflow" "error: overflow: 1e308*10" "$(probe calc '1e308*10' 2>&1 | nocr)"
expect "calc unclosed bracket" "error: invalid: " "$(probe calc '(1+2' 2>&1 | nocr)"

# --- detab and entab --------------------------------------------------------------------------
mkdir tabs
printf 'a\tb\r\n\tx\n' > tabs/one.txt
printf 'no tabs here\n' > tabs/two.txt
printf 'a\tb\0c' > tabs/zero.txt
before=$(treesum tabs)
out=$(probe tool detab -tab=4 tabs 2>&1 | nocr)
expect "detab without -yes changes nothing" "$before" "$(treesum tabs)"
expect "detab reports and skips a NUL file" "skip: tabs\\zero.txt - text contains null byte(s)" \
  "$(grep zero <<<"$out")"
expect "a skipped file is result 5" "5" "$(sed -n 's/worst file result: //p' <<<"$out")"
expect "detab -sim changes nothing" "$before" "$(probe tool detab -tab=4 -yes -sim tabs >/dev/null 2>&1; treesum tabs)"
probe tool detab -tab=4 -yes tabs >/dev/null 2>&1
expect "detab -yes: TABs to the next stop, CR LF line ends" "$(printf 'a   b\r\n    x\r\n')" "$(cat tabs/one.txt)"
expect "detab leaves a file without TABs" "no tabs here" "$(cat tabs/two.txt)"
expect "detab leaves no new file behind" "one.txt two.txt zero.txt" "$(ls tabs | tr '\n' ' ' | sed 's/ $//')"
probe tool detab -tab=0 tabs >/dev/null 2>&1
expect "a tab size of 0 is refused" 9 "$?"
printf 'a\tb\n' > tabs/one.txt
expect "detab -scan lists" "list of files containing tabs:
tabs\\one.txt" "$(probe tool detab -scan tabs 2>/dev/null | nocr)"
printf 'a\tb\n' > tabs/t.txt
probe tool detab -yes -to 'tabs\out\#base.det' 'tabs\t.txt' >/dev/null 2>&1
expect "detab into a rendered target leaves the source" "$(printf 'a   b\r\n')|$(printf 'a\tb')" \
  "$(cat tabs/out/t.det)|$(cat tabs/t.txt)"
rm -r tabs/out tabs/t.txt
printf 'a   b\nabc d\nab  \n' > tabs/e.txt
probe tool entab -tab=4 -yes tabs/e.txt >/dev/null 2>&1
expect "entab: a run reaching the tab stop becomes one TAB" "$(printf 'a\tb\r\nabc\td\r\nab\t\r\n')" "$(cat tabs/e.txt)"

# --- deblank ----------------------------------------------------------------------------------
mkdir names
touch "names/My File.TXT" "names/x y.txt" names/plain.txt names/taken_name.txt "names/taken name.txt"
before=$(treesum names)
expect "deblank lists without -yes" "names\\My File.TXT -> names\\My_File.TXT
names\\taken name.txt -> names\\taken_name.txt
names\\x y.txt -> names\\x_y.txt" "$(probe tool deblank names 2>/dev/null | nocr)"
expect "deblank without -yes renames nothing" "$before" "$(treesum names)"
out=$(probe tool deblank -yes names 2>&1 >/dev/null | nocr)
expect "deblank never renames over an existing name" \
  "error: rename failed on names\\taken name.txt, target exists: names\\taken_name.txt
worst file result: 1" "$out"
expect "deblank -yes renames" "My_File.TXT plain.txt taken name.txt taken_name.txt x_y.txt" \
  "$(ls names | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
expect "deblank lower-case mode" "names\\My_File.TXT -> names\\myfile.txt" \
  "$(probe tool deblank -lower 'names\My_File.TXT' 2>/dev/null | nocr)"
expect "deblank lower-case mode keeps the folder part after a slash" "names/My_File.TXT -> names/myfile.txt" \
  "$(probe tool deblank -lower names/My_File.TXT 2>/dev/null | nocr)"

# --- scantab ----------------------------------------------------------------------------------
mkdir scan
printf '    a\n        b\n            c\n' > scan/four.txt
printf 'x\ty\n' > scan/tab.txt
printf '   a\n      b\n' > scan/three.txt
expect "scantab lists files with TABs" "list of files containing tabs:
scan\\tab.txt" "$(probe tool scantab scan 2>/dev/null | nocr)"
expect "scantab indent votes" "indent 4: scan\\four.txt
indent 0: scan\\tab.txt
indent 3: scan\\three.txt" "$(probe tool scantab -indent -verbose scan 2>/dev/null | nocr)"
expect "scantab indent filter" "scan\\four.txt" "$(probe tool scantab -indent=4 scan 2>/dev/null | nocr)"

# --- delete -----------------------------------------------------------------------------------
mkdir -p del/sub del/keep
touch del/a.txt del/sub/b.txt del/keep/c.log
chmod a-w del/a.txt
before=$(treesum del)
expect "delete -sim lists only" "DEL : del\\a.txt
DEL : del\\keep\\c.log
DEL : del\\sub\\b.txt" "$(probe tool delete -sim del 2>/dev/null | nocr | LC_ALL=C sort)"
expect "delete -sim changes nothing" "$before" "$(treesum del)"
# The walk's root (the folder above) is kept without a word; its sub-folders are refused.
out=$(cd del/keep && probe tool delete -withdirs -sim ../.. 2>&1 | nocr)
expect "delete refuses the current folder and its parents" "2 $before" \
  "$(grep -c 'the current folder or one of its parents' <<<"$out") $(treesum del)"
# The walk's root is never removed, and keeping it is no failure: the run, simulated or not,
# ends well and deletes all below it.
out=$(probe tool delete -withdirs -sim del 2>&1 | nocr); rc=$?
expect "delete -withdirs -sim lists all below the root and ends well" "DEL : del\\a.txt
DEL : del\\keep
DEL : del\\keep\\c.log
DEL : del\\sub
DEL : del\\sub\\b.txt
rc 0 $before" "$(grep '^DEL' <<<"$out" | LC_ALL=C sort; echo "rc $rc $(treesum del)")"
out=$(probe tool delete -withdirs del 2>&1 | nocr); rc=$?
expect "delete -withdirs keeps the walk's root without an error" "0 0 yes" \
  "$(grep -c 'error' <<<"$out") $rc $([ -d del ] && echo yes)"
expect "delete: write-protected file noted" "DEL : del\\a.txt   (was write protected)" \
  "$(grep 'a.txt' <<<"$out")"
expect "delete -withdirs removes the emptied folders" "" "$(find del -mindepth 1)"
mkdir -p del2/full && touch del2/full/x.txt del2/full/y.log
probe tool delete -withdirs -dir del2 -file '*.txt' >/dev/null 2>&1; rc=$?
expect "delete under a mask keeps the other files and their folder" "del2/full/y.log rc 0" "$(find del2 -type f) rc $rc"

# --- version ----------------------------------------------------------------------------------
printf 'head $version:name=kvtool,type=exe,vernum=1.2,fix=3,title=T,date=2020-01-02,info=i$ tail' > rec.bin
python3 - <<'PY'
import struct
sig = "VS_VERSION_INFO".encode("utf-16-le") + b"\0\0" + b"\0\0" + b"\xbd\x04"
body = sig + b"\xef\xfe" + b"\0" * 4 + struct.pack("<8H", 2, 1, 4, 3, 2, 1, 4, 3)
data = b"MZ" + b"\0" * 62 + b"PE\0\0\x64\x86" + b"\0" * 200 + body + b"\0" * 200
open("res.bin", "wb").write(data)
open("both.bin", "wb").write(data + b" $version:vernum=9.9$ ")
PY
expect "version record" "rec.bin	kvtool	exe		1.2	3	T	2020-01-02	i" "$(probe tool version rec.bin 2>/dev/null | nocr)"
expect "version number only" "1.2.3" "$(probe tool version -num rec.bin 2>/dev/null | nocr)"
expect "version resource" "res.bin windows-64 1.2.3.4" \
  "$(probe tool version -short res.bin 2>/dev/null | nocr | cut -f1-3 | tr '\t' ' ')"
expect "a record wins over a resource" "9.9" "$(probe tool version -num both.bin 2>/dev/null | nocr)"
printf 'nothing' > none.bin
probe tool version none.bin >/dev/null 2>&1
expect "no version found" "1" "$(probe tool version none.bin 2>&1 >/dev/null | nocr | sed -n 's/worst file result: //p')"

# --- hexdump ----------------------------------------------------------------------------------
printf 'AB\r\nC' > h.txt
expect "hexdump rows with attribute letters" "{f::file h.txt}
 {h:>}4142{e:0D0A} 43                        {h:<} AB{e:..}C            {h:00000000}" \
  "$(probe tool --attr hexdump -eol=e h.txt 2>/dev/null | nocr)"
expect "hexdump styles 1 to 3, no comma at the end" "41420D0A43
0x41,0x42,0x0D,0x0A,0x43
65,66,13,10,67" "$(for s in 1 2 3; do probe tool hexdump -noname -style=$s -comma=2 h.txt 2>/dev/null; done | nocr)"
expect "hexdump from the end, one byte" "10 " \
  "$(probe tool hexdump -noname -style=3 -start=-2 -len=1 h.txt 2>/dev/null | nocr | tr ',' ' ')"
# Styles 5 and 6 at every width: the bytes in their rows, read back, equal the file (xxd -p).
head -c 36 /dev/urandom > h36.bin
for style in 5 6; do
  for width in 0 8 16 20 32 64; do
    got=$(probe tool hexdump -noname -style=$style -width=$width h36.bin 2>/dev/null | nocr |
          cut -c5-51 | tr -d ' \n' | tr 'A-F' 'a-f')
    expect "hexdump style $style width $width shows every byte" "$(xxd -p h36.bin | tr -d '\n')" "$got"
  done
done
expect "hexdump style 5 row offsets step by 16" "0000 0010 0020" \
  "$(probe tool hexdump -noname -style=5 -width=32 h36.bin 2>/dev/null | nocr | cut -c72-75 | paste -sd' ')"

# --- replace ----------------------------------------------------------------------------------
mkdir rep
printf 'one two three two\r\n' > rep/a.txt
printf 'nothing\n' > rep/b.txt
: > rep/empty.txt
before=$(treesum rep)
out=$(probe tool --attr replace -quiet -case -show -sim /two/TWO/ rep/a.txt 2>/dev/null | nocr)
expect "replace -sim shows hits side by side" "{f:rep/a.txt : hit at offset 0x4}
{h:>}6F6E6520 {a:74776F}20{h:<} one {a:two}  one {a:TWO}  {h:>}6F6E6520 {a:54574F}20{h:<} {h:00000000}" \
  "$(head -2 <<<"$out")"
expect "replace -sim changes nothing" "$before" "$(treesum rep)"
expect "replace -sim of another length, in memory" "$before" \
  "$(probe tool replace -quiet -sim /two/2/ rep >/dev/null 2>&1; treesum rep)"
out=$(probe tool replace -quiet -case -stat /two/2/ rep 2>&1 | nocr)
expect "replace in memory" "one 2 three 2" "$(cat rep/a.txt | nocr)"
expect "replace statistics line" "[002/1/0] rep\\a.txt   -4 bytes" "$(grep '^\[002' <<<"$out")"
expect "empty file warned, result 0" "warn : empty file: rep\\empty.txt - skipping|worst file result: 0" \
  "$(grep -E 'empty|worst' <<<"$out" | paste -sd'|')"
probe tool replace -quiet rep >/dev/null 2>&1
expect "replace without patterns is refused" 9 "$?"
expect "a bad pattern gets the syntax help" "error: invalid pattern: /abc" \
  "$(probe tool replace -quiet /abc rep 2>&1 | nocr | head -1)"
printf 'aXa aXa' > rep/c.txt
probe tool replace -quiet -case -firsthit /X/Y/ rep/c.txt >/dev/null 2>&1
expect "replace -firsthit changes the first hit only" "aYa aXa" "$(cat rep/c.txt)"
# Chained patterns: each works on the result of the ones before it, as sed's commands do. A
# row: NAME | INPUT | patterns | the same for sed.
rows=(
  "the second pattern grows what the first made|ab\n|/a/bb/ /b/cc/|s/a/bb/g;s/b/cc/g"
  "three growing steps|xa\n|/a/aa/ /a/aaa/ /x/xyz/|s/a/aa/g;s/a/aaa/g;s/x/xyz/g"
  "a shrink, then growth past the original size|aaaa\n|/aa/a/ /a/bbbbbbbb/|s/aa/a/g;s/a/bbbbbbbb/g"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name input patterns edit <<<"$row"
  printf "$input" > rep/chain.txt
  # shellcheck disable=SC2086
  out=$(probe tool replace -quiet -case $patterns rep/chain.txt 2>&1 | nocr); rc=$?
  expect "chained replace agrees with sed: $name" "$(printf "$input" | sed "$edit")|0" "$(cat rep/chain.txt)|$rc"
done
python3 -c "open('rep/grow.dat','wb').write(b'ab' * 3000000)"
before=$(md5sum <rep/grow.dat)
out=$(probe tool replace -quiet -case -memlimit=20 /a/bb/ /b/cccc/ rep/grow.dat 2>&1 | nocr); rc=$?
expect "chained growth past the memory limit fails before anything is written" \
  "error: memory limit exceeded: rep/grow.dat requires 36 mbytes for processing|9|$before" \
  "$(grep -o 'error: memory.*' <<<"$out")|$rc|$(md5sum <rep/grow.dat)"
rm rep/chain.txt rep/grow.dat
printf 'abcABC' > rep/d.txt
probe tool replace -quiet /abc/xyz/ rep/d.txt >/dev/null 2>&1
expect "replace without -case folds case" "xyzxyz" "$(cat rep/d.txt)"
printf ':binary\n/4142/5a5a/\n:text\n/q/Q/\n' > pats.txt
printf 'ABqAB' > rep/e.txt
probe tool replace -quiet -patfile=pats.txt rep/e.txt >/dev/null 2>&1
expect "pattern file with binary and text patterns" "ZZQZZ" "$(cat rep/e.txt)"
expect "replace leaves no new file behind" "a.txt b.txt c.txt d.txt e.txt empty.txt" \
  "$(ls rep | tr '\n' ' ' | sed 's/ $//')"

printf 'one two three\n' > rep/u.txt
expect "a simulated change of another length: before dump, header and result dump" "{f:rep/u.txt : hit at offset 4 (0x4)}
 {h:>}6F6E6520 {i:74776F}20 74687265 650A    {h:<} one {i:two} three.   {h:00000000}
 ----- changes to -----
 {h:>}6F6E6520 {a:32}207468 7265650A         {h:<} one {a:2} three.     {h:00000000}" \
  "$(probe tool --attr replace -stream -quiet -sim -case -dump -chdr -dec /two/2/ rep/u.txt 2>/dev/null | nocr)"
out=$(probe tool replace -stream -quiet -case /two/2/ rep/u.txt 2>&1 | nocr)
expect "streamed replace refuses another length outside a simulation" "error: int. #58281821|worst file result: 9|one two three" \
  "$(paste -sd'|' <<<"$out")|$(cat rep/u.txt)"
out=$(probe tool replace -quiet -verbose -case /zzz/y/ rep/u.txt 2>&1 | nocr | tr '\r' '\n' | grep -E 'not found|^\[')
expect "a pattern that is not found is named, with the statistics line" "rep/u.txt : pattern not found: zzz
[000/0/1] rep/u.txt" "$(sed 's/^ *//' <<<"$out")"
touch -d '2020-01-02 03:04:05' rep/u.txt
probe tool replace -quiet -keeptime -case /two/2/ rep/u.txt >/dev/null 2>&1
expect "replace -keeptime keeps the modification time" "one 2 three 2020-01-02 03:04:05" \
  "$(cat rep/u.txt | nocr) $(date -r rep/u.txt '+%Y-%m-%d %H:%M:%S')"
rm rep/u.txt
printf 'abc\n' > rep/ro.txt; chmod a-w rep/ro.txt
expect "a write-protected file: streamed 1, in memory 9, unchanged" "1 9 abc" \
  "$(probe tool replace -quiet /b/x/ rep/ro.txt 2>&1 | nocr | sed -n 's/worst file result: //p') $(probe tool replace -quiet /b/xx/ rep/ro.txt 2>&1 | nocr | sed -n 's/worst file result: //p') $(cat rep/ro.txt)"
chmod u+w rep/ro.txt; rm rep/ro.txt
python3 -c "open('rep/m.dat','wb').write(b'a' * 8000000)"
before=$(md5sum <rep/m.dat)
out=$(probe tool replace -quiet -memlimit=10 /a/aa/ rep/m.dat 2>&1 | nocr)
expect "growth beyond the memory limit fails before anything is written" \
  "error: memory limit exceeded: rep/m.dat requires 16 mbytes for processing|9|$before" \
  "$(grep -o 'error: memory.*' <<<"$out")|$(sed -n 's/worst file result: //p' <<<"$out")|$(md5sum <rep/m.dat)"
rm rep/m.dat
mkdir selftest
expect "the replace self-test runs the program from its own path and matches" "0" \
  "$(cd selftest && probe tool replace -selftest . >/dev/null 2>&1; echo $?)"
rm -rf selftest

python3 - <<'PY'
data = bytearray(b"." * 300000)
for at in (99100 - 3, 99100 + 74325 - 3, 99100 + 74325 + 10):
    data[at:at + 6] = b"NEEDLE"
open("rep/border.dat", "wb").write(bytes(data))
PY
expect "hits on and near block borders are counted once each" "[003/1/0] rep\\border.dat" \
  "$(probe tool replace -quiet -sim -stat -case /NEEDLE/PINPIN/ 'rep\border.dat' 2>/dev/null | nocr | tr '\r' '\n' | grep '^\[')"
rm rep/border.dat
# The end offset is compared with the start of the next block (a quarter block before the end
# of the last one): the block that reaches past the offset is changed in full, the next not.
python3 - <<'PY'
data = bytearray(b"." * 300000)
for at in (1000, 120000, 200000):
    data[at:at + 6] = b"NEEDLE"
open("rep/end.dat", "wb").write(bytes(data))
data[1000:1006] = b"......"
open("rep/late.dat", "wb").write(bytes(data))
open("rep/many.dat", "wb").write(b"ab" * 5000)
PY
probe tool replace -quiet -case -end=80000 /NEEDLE/PINPIN/ rep/end.dat >/dev/null 2>&1
expect "replace -end: blocks from 0 and from 74,325 change, the one from 148,650 is not read" \
  "PINPIN PINPIN NEEDLE" "$(grep -ao 'PINPIN\|NEEDLE' rep/end.dat | tr '\n' ' ' | sed 's/ $//')"
# The refusal comes with the first hit, in the second block: the progress line stands by then.
expect "an error after a progress line: the line is ended first" "0d 0a" \
  "$(probe tool replace -stream -case /NEEDLE/PIN/ rep/late.dat 2>/dev/null | tail -c 2 | od -An -tx1 | sed 's/^ //')"
# The polls: the walk's, before the pass, per pattern, then at every 256th hit of the count.
expect "a stop during the counting pass of a simulation is result 2" "2" \
  "$(probe tool --escape-after=6 replace -quiet -sim -case -inmem /a/xx/ rep/many.dat 2>&1 | nocr | sed -n 's/worst file result: //p')"
rm rep/end.dat rep/late.dat rep/many.dat

# Large files: both variants against a reference replace, patterns across block borders.
python3 - <<'PY'
import os, random
random.seed(7)
table = bytes(b"abcdefgh.\n"[i % 10] for i in range(256))
data = bytearray(os.urandom(50_000_000).translate(table))
for _ in range(30000):
    word = random.choice([b"NEEDLE", b"HAYSTACK"])
    at = random.randrange(len(data) - len(word))
    data[at:at + len(word)] = word
# Hits right on the borders of the streamed blocks (99,100 bytes, a quarter block overlap).
for border in (99100, 99100 + 74325, 99100 + 2 * 74325):
    data[border - 3:border + 3] = b"NEEDLE"
data = bytes(data)
open("big.dat", "wb").write(data)
open("big-fix.ref", "wb").write(data.replace(b"NEEDLE", b"PINPIN").replace(b"HAYSTACK", b"STRAWMAN"))
open("big-var.ref", "wb").write(data.replace(b"NEEDLE", b"PIN").replace(b"HAYSTACK", b"STRAW-MANNER"))
PY
cp big.dat big-fix.dat; cp big.dat big-var.dat; cp big.dat big-stop.dat
probe tool replace -quiet -case /NEEDLE/PINPIN/ /HAYSTACK/STRAWMAN/ big-fix.dat >/dev/null 2>&1
expect "streamed replace of a 50 MB file equals the reference" "$(md5sum <big-fix.ref)" "$(md5sum <big-fix.dat)"
probe tool replace -quiet -case /NEEDLE/PIN/ /HAYSTACK/STRAW-MANNER/ big-var.dat >/dev/null 2>&1
expect "in-memory replace of a 50 MB file equals the reference" "$(md5sum <big-var.ref)" "$(md5sum <big-var.dat)"
cp big.dat big-mem.dat
probe tool replace -quiet -case -inmem /NEEDLE/PINPIN/ /HAYSTACK/STRAWMAN/ big-mem.dat >/dev/null 2>&1
expect "in-memory replace of equal lengths equals the reference" "$(md5sum <big-fix.ref)" "$(md5sum <big-mem.dat)"
out=$(probe tool --escape-after=20 replace -quiet -case /NEEDLE/PINPIN/ big-stop.dat 2>&1 | nocr); rc=$?
expect "a stop mid-file leaves the original whole (streamed)" "$(md5sum <big.dat) 2" \
  "$(md5sum <big-stop.dat) $(sed -n 's/worst file result: //p' <<<"$out")"
out=$(probe tool --escape-after=20 replace -quiet -case /NEEDLE/PIN/ big-stop.dat 2>&1 | nocr)
expect "a stop mid-file leaves the original whole (in memory)" "$(md5sum <big.dat) 2" \
  "$(md5sum <big-stop.dat) $(sed -n 's/worst file result: //p' <<<"$out")"
expect "no new file left behind a stop" "" "$(ls | grep kvnew)"
rm -f big*.dat big*.ref

# --- rewriting keeps the file the user named ----------------------------------------------------
# Each command that rewrites a file, through a symbolic link: the link's target gets the text,
# the link stays a link, the target's hard link sees the same text and the mode stays. A row:
# NAME | INPUT | the command's arguments before the file | what the file then holds.
rows=(
  "replace, in memory|a\tb\n|replace -quiet -case /b/bbb/|a\tbbb\n"
  "replace, streamed|a\tb\n|replace -quiet -case /b/c/|a\tc\n"
  "detab|a\tb\n|detab -tab=4 -yes|a   b\r\n"
  "entab|a   b\n|entab -tab=4 -yes|a\tb\r\n"
  "filter -write|a\tb\n|filter -write -rep /a/x/|x\tb\r\n"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name input args result <<<"$row"
  rm -rf links && mkdir links
  printf "$input" > links/target.txt
  chmod 0751 links/target.txt
  ln -s target.txt links/link.txt
  ln links/target.txt links/hard.txt
  # shellcheck disable=SC2086
  out=$(probe tool $args links/link.txt 2>&1 | nocr); rc=$?
  expect "$name through a link writes its target, keeps the link, the hard link and the mode" \
    "$(printf "$result" | od -c)|$(printf "$result" | od -c)|link.txt -> target.txt|2 751|hard.txt link.txt target.txt|0" \
    "$(od -c <links/target.txt)|$(od -c <links/hard.txt)|link.txt -> $([ -L links/link.txt ] && readlink links/link.txt)|$(stat -c '%h %a' links/target.txt)|$(ls links | tr '\n' ' ' | sed 's/ $//')|$rc"
done
rm -rf links
# A rewrite that grows a file on a full file system: the new file beside it fits, the growth
# of the original does not. The run fails and the original keeps its bytes and its size.
mkdir -p small
if mount -t tmpfs -o size=12k tmpfs small; then
  python3 -c "open('small/grow.txt','wb').write(b'a' * 4000)"
  before=$(md5sum <small/grow.txt)
  # Two pages for the new file, one for the original: the file system is full then.
  out=$(probe tool replace -quiet -case /aaaa/aaaaa/ small/grow.txt 2>&1 | nocr); rc=$?
  expect "a growth that does not fit fails and leaves the original whole" \
    "error: failed to write to small/grow.txt - stopping write.|1|$before|4000|grow.txt" \
    "$(grep -m1 '^error' <<<"$out")|$rc|$(md5sum <small/grow.txt)|$(stat -c %s small/grow.txt)|$(ls small)"
  umount small
else
  expect "a small file system for the disk-full check can be mounted" "mounted" "not mounted"
fi
rmdir small

# --- names in UTF-8 ("-uname") ------------------------------------------------------------------
# Every command opens its files through the wide form of their names. A row: NAME | the
# command's arguments before the folder | what it prints, sorted, lines joined by "~" | what
# the two files then hold. The files hold a TAB and a version record; the tree is made afresh
# for each row.
uname_tree() {
  rm -rf zu && mkdir zu
  printf 'u\tx $version:vernum=1.1$\n' > zu/naïve.txt
  printf 'v\tx $version:vernum=1.2$\n' > zu/日本.txt
}
uname_tree
sum_u=$(md5sum <zu/naïve.txt | cut -c1-32) sum_v=$(md5sum <zu/日本.txt | cut -c1-32)
unchanged='u\tx $version:vernum=1.1$\n|v\tx $version:vernum=1.2$\n'
rows=(
  "md5gento|md5gento|$sum_u	zu\\naïve.txt~$sum_v	zu\\日本.txt|$unchanged"
  "hexdump|hexdump -noname -style=1 -len=3|750978~760978|$unchanged"
  "scantab|scantab -pure|zu\\naïve.txt~zu\\日本.txt|$unchanged"
  "print|print|u	x \$version:vernum=1.1\$~v	x \$version:vernum=1.2\$|$unchanged"
  "refs|refs|zu\\naïve.txt~zu\\日本.txt|$unchanged"
  "version|version -num|1.1~1.2|$unchanged"
  "replace -sim|replace -sim -stat -quiet -case /x/y/|[001/1/0] zu\\naïve.txt~[001/1/0] zu\\日本.txt|$unchanged"
  "replace|replace -quiet -case /x/y/||u\ty \$version:vernum=1.1\$\n|v\ty \$version:vernum=1.2\$\n"
  "detab|detab -tab=4 -yes -quiet||u   x \$version:vernum=1.1\$\r\n|v   x \$version:vernum=1.2\$\r\n"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name args printed held_u held_v <<<"$row"
  uname_tree
  # shellcheck disable=SC2086
  out=$(probe tool $args -uname zu 2>&1 | nocr | tr '\r' '\n' | grep -av '^ *$')
  expect "-uname: $name reads both files" "$printed|worst file result: 0|$(printf "$held_u" | od -c)|$(printf "$held_v" | od -c)" \
    "$(grep -av '^worst' <<<"$out" | sed 's/^ *//' | LC_ALL=C sort | paste -sd'~')|$(grep -a '^worst' <<<"$out")|$(od -c <zu/naïve.txt)|$(od -c <zu/日本.txt)"
done
uname_tree
out=$(probe tool zipto -out=u.zip -rel -yes -uname zu 2>&1 | nocr); rc=$?
expect "-uname: zipto stores both files under their names" "naïve.txt u|日本.txt v|0" \
  "$(unzip -Z1 u.zip | LC_ALL=C sort | while read -r n; do printf '%s %s|' "$n" "$(unzip -p u.zip "$n" | cut -c1)"; done)$rc"
# The listing line shows the name in the code page (a character without a form there as "?").
expect "-uname: zipto's listing lines carry the whole names" $'added 025 ??.txt\nadded 025 na\xefve.txt' \
  "$(grep -a '^added' <<<"$out" | sed 's/ [0-9]*% / /; s/ \+/ /g' | LC_ALL=C sort)"
rm -rf zu u.zip

# --- run --------------------------------------------------------------------------------------
mkdir -p runs/in
touch "runs/in/my file.txt" "runs/in/a&b.txt" runs/in/plain.txt "runs/in/x%PATH%y.txt"
printf '@echo off\r\nif not "%%~2"=="" >>runs\\log.txt echo more than one argument\r\nif exist %%1 >>runs\\log.txt echo exists %%1\r\nexit /b 0\r\n' > runs/show.bat
probe tool run 'runs\show.bat #file' 'runs\in' >/dev/null 2>&1
expect "run: a batch per file gets its name as one argument" 'exists "runs\in\a&b.txt"
exists "runs\in\my file.txt"
exists "runs\in\plain.txt"' "$(nocr <runs/log.txt | LC_ALL=C sort)"
expect "run: a name the command processor would expand is skipped" \
  'warn : cannot quote the name safely, skipping: runs\in\x%PATH%y.txt (the command processor would expand a variable in it)' \
  "$(probe tool run 'runs\show.bat #file' 'runs\in' 2>&1 >/dev/null | nocr | grep skipping)"
touch "runs/in/100%.txt"
# A console program as the child: it gets the name with "%" unchanged, as one argument.
expect "run: a program child gets a name with % as one argument" 'error: invalid: runs\in\100%.txt' \
  "$(probe tool run "\"Z:${PROBE//\//\\}\" calc #file" -dir 'runs\in' -file '100%.txt' 2>&1 | nocr | grep invalid)"
expect "run -sim prints the commands" 'runs\show.bat "runs\in\plain.txt"' \
  "$(probe tool run -sim 'runs\show.bat #file' 'runs\in\plain.txt' 2>/dev/null | nocr)"
probe tool run 'runs\show.bat' runs/in/plain.txt >/dev/null 2>&1
expect "run: a mask without a token is refused" 9 "$(probe tool run 'runs\show.bat' runs/in/plain.txt 2>&1 | nocr | sed -n 's/worst file result: //p')"
printf 'captured\n' > runs/cap.txt
probe tool run 'cmd /c type #file' -to 'runs\out\#base.log' 'runs\cap.txt' >/dev/null 2>&1
expect "run: the output goes to the rendered target" "captured" "$(nocr <runs/out/cap.log)"
probe tool run 'cmd /c type #file 2>nul' -to 'runs\out\#base.err' 'runs\cap.txt' >/dev/null 2>&1
expect "run: a command that redirects its errors keeps its own redirection" "captured" "$(nocr <runs/out/cap.err)"
probe tool run -force 'cmd /c echo forced' 'runs\cap.txt' >/dev/null 2>&1
expect "run: -force runs a mask without a token" "forced" "$(probe tool run -force 'cmd /c echo forced' 'runs\cap.txt' 2>/dev/null | nocr)"
mkdir -p "runs/dirs/a b" runs/dirs/c
expect "run -justdirs: once per folder, every name quoted" 'cmd /c echo ["runs\dirs"]
cmd /c echo ["runs\dirs\a b"]
cmd /c echo ["runs\dirs\c"]' \
  "$(probe tool run -justdirs -sim 'cmd /c echo [#file]' 'runs\dirs' 2>/dev/null | nocr | LC_ALL=C sort)"
printf '@exit /b 1\r\n' > runs/fail.bat
out=$(probe tool run -stoprc=1 'runs\fail.bat #file' runs/in 2>&1 | nocr); rc=${PIPESTATUS[0]}
expect "run: the stop return code stops the walk (result 19, walk 9)" "1 19 9" \
  "$(grep -c 'stopping due to return code' <<<"$out") $(sed -n 's/worst file result: //p' <<<"$out") $rc"
out=$(probe tool run 'runs\fail.bat #file' 'runs\in\plain.txt' 2>&1 | nocr)
expect "run: a failing command is reported and the walk goes on" "... rc 1" "$(grep -F '... rc' <<<"$out")"

expect "run's help says where a mask's own redirection works" "1" \
  "$(probe tool 2>&1 | nocr | grep -c 'redirection, such as " 2>", works only in a "cmd /c" or .bat mask')"

# --- an error with -echoonerr and -waitonerr ------------------------------------------------
printf 'hello\n' > f1.txt
out=$(probe tool print -echoonerr -waitonerr -memlimit=1 f1.txt </dev/null 2>&1 | nocr); rc=$?
expect "the error shows the command and asks for ENTER without blocking at the input's end" \
  "error: ignoring memlimit, illegal value: 1
[cmd]: print -echoonerr -waitonerr -memlimit=1 f1.txt 
Press ENTER to continue.
hello
rc 0" "$(grep -v '^worst' <<<"$out"; echo "rc $rc")"

# --- http documents -----------------------------------------------------------------------------
# print and replace read the document the walk downloaded for them, as filter does.
mkdir -p web
printf 'alpha one\r\nbeta two\r\n' > web/a.txt
start_peer http http_peer.py "$work/web" PORTFILE || exit 1
url=http://127.0.0.1:$port_http/a.txt
expect "print of an http document shows it" "alpha one|beta two|worst file result: 0" \
  "$(probe tool print "$url" 2>&1 | nocr | paste -sd'|')"
# The filter heads its lines with the name and indents them.
expect "print shows what filter shows" "$(probe tool filter "$url" 2>/dev/null | nocr | grep -v ' :$' | sed 's/^   //')" \
  "$(probe tool print "$url" 2>/dev/null | nocr | grep -v '^worst')"
expect "replace -sim counts the hits of an http document" "[002/1/0] $url|worst file result: 0" \
  "$(probe tool replace -sim -stat -quiet -case /o/0/ "$url" 2>&1 | nocr | tr '\r' '\n' | grep -v '^ *$' | paste -sd'|')"
out=$(probe tool replace -quiet -case /one/ONE/ "$url" 2>&1 | nocr); rc=$?
expect "replace cannot write an http document: the file fails, the document stays" \
  "error: failed to read+write: $url - skipping|1|alpha one" \
  "$(grep -m1 '^error' <<<"$out")|$rc|$(head -1 web/a.txt | nocr)"
stop_peers

# --- refusals of the walk itself are failures of the run ---------------------------------------
out=$(probe tool detab -tab=4 -yes http://127.0.0.1:9/x.txt 2>&1 | nocr); rc=$?
expect "a command refused for http fails the run" "warn : command does not support http. (4,2)|9|9" \
  "$(grep -o 'warn : command does not support http.*' <<<"$out")|$(sed -n 's/worst file result: //p' <<<"$out")|$rc"

[ "$failures" -eq 0 ] || exit 1
echo "tool checks passed"
