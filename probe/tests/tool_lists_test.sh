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
# Escape stops the check after the file it is on: the rest is not checked and the run is not
# reported as a success.
mkdir -p many
for i in $(seq 1 40); do printf 'file %d\n' "$i" > "many/f$i.txt"; done
probe tool md5check sums.md5 tree >/dev/null 2>&1
probe tool md5gento -list=many.md5 -rel many >/dev/null 2>&1
out=$(probe tool --escape-after=1 md5check many.md5 many 2>&1 | nocr); rc=$?
expect "a stopped check checks one file and answers 1" "OK. 1 files checked 1" "$(grep -o 'OK. [0-9]* files checked' <<<"$out") $rc"
expect "the stop is shown" "1" "$(grep -c 'stopped by user' <<<"$out")"
expect "an unstopped check checks all 40" "OK. 40 files checked 0" \
  "$(probe tool md5check many.md5 many 2>&1 | nocr | grep -o 'OK. [0-9]* files checked') $(probe tool md5check many.md5 many >/dev/null 2>&1; echo $?)"
# The quiet levels of the check: OPTIONS | the summary. A spot check at a quiet level says
# nothing of its step.
rows=(
  "|OK. N files checked, N mb, N sec, N kb/sec."
  "-quiet|OK. 40 files checked."
  "-quiet=2|"
  "-quiet -step=1|OK. 20 files checked."
)
for row in "${rows[@]}"; do
  IFS='|' read -r options want <<<"$row"
  out=$(probe tool md5check $options many.md5 many 2>/dev/null | nocr); rc=$?
  [ -z "$options" ] && out=$(sed 's/[0-9][0-9]*/N/g' <<<"$out")
  expect "md5check ${options:-not quiet}: the summary" "$want rc 0" "$out rc $rc"
done
printf 'changed\n' > many/f7.txt
expect "md5check -quiet=2 still reports a failure" "MD5 mismatch: many\\f7.txt
1 files of 40 failed verification.
info : 40 files checked.
rc 1" "$(probe tool md5check -quiet=2 many.md5 many 2>/dev/null | nocr; echo "rc $?")"
printf 'file 7\n' > many/f7.txt
expect "console lines without a list file" "$(printf 'alpha\n' | md5sum | cut -c1-32)	x.txt" \
  "$(printf 'alpha\n' > x.txt; probe tool md5gento x.txt 2>/dev/null | nocr)"
expect "short digests" "$(printf 'alpha\n' | md5sum | cut -c1-8)	x.txt" \
  "$(probe tool md5gento -short x.txt 2>/dev/null | nocr)"

# --- output on a full file system ---------------------------------------------------------------
# The digest list and the archive on a file system without room: the command fails with its
# message and leaves no partial file. A device (a node of /dev/full of our own) is not removed.
mkdir -p full
if mount -t tmpfs -o size=16k tmpfs full; then
  dd if=/dev/zero of=full/fill bs=4k 2>/dev/null
  mknod devfull c 1 7
  rows=(
    "md5gento -list|md5gento -list=full/list.txt many|error: cannot fully write output file, probably disk full|fill"
    "zipto|zipto -out=full/a.zip -yes many|error: cannot close zip (-1)|fill"
    "md5gento -list to a device|md5gento -list=devfull many|error: cannot fully write output file, probably disk full|fill"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r name args message left <<<"$row"
    # shellcheck disable=SC2086
    out=$(probe tool $args 2>&1 | nocr); rc=$?
    expect "$name on a full file system fails and leaves nothing behind" "$message|9|$left|device kept" \
      "$(grep -m1 '^error' <<<"$out")|$rc|$(ls full | tr '\n' ' ' | sed 's/ $//')|$([ -c devfull ] && echo device kept)"
  done
  umount full
  rm devfull
else
  expect "a small file system for the disk-full checks can be mounted" "mounted" "not mounted"
fi
rmdir full

# --- list, stat and touch --------------------------------------------------------------------
mkdir -p lt/d
printf '12345' > lt/five.txt
touch -d '2020-03-04 05:06:07' lt/five.txt
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("lt/arc.zip", "w") as z:
    z.writestr(zipfile.ZipInfo("in/one.txt", (2019, 1, 2, 3, 4, 6)), "x" * 100)
    z.writestr(zipfile.ZipInfo("two.bin", (2018, 5, 6, 7, 8, 10)), b"\0" * 7)
    z.writestr(zipfile.ZipInfo("folder/", (2018, 5, 6, 7, 8, 10)), b"")
    z.comment = b"an archive comment"
PY
touch -d '2020-03-04 05:06:07' lt/arc.zip
out=$(probe tool list lt/five.txt 2>/dev/null | nocr)
expect "list line: size, time, name" "           5 2020-03-04 05:06:07 lt/five.txt" "$out"
expect "list in kilobytes" "    0 kb 2020-03-04 05:06 lt/five.txt" "$(probe tool list -unit=k -width=8 -nosec lt/five.txt 2>/dev/null | nocr)"
printf 'x' > lt/ro.txt
chmod a-w lt/ro.txt
expect "the flags column: text, no archive, writable or not" "t-- lt/ro.txt|t-w lt/five.txt" \
  "$(for f in ro.txt five.txt; do probe tool list -flags -cols=0 lt/$f 2>/dev/null | nocr; done | paste -sd'|')"
chmod u+w lt/ro.txt
rm lt/ro.txt
expect "list name only" "lt/five.txt" "$(probe tool list -cols=0 lt/five.txt 2>/dev/null | nocr)"
expect "list -absname joins a relative name to the current folder" "Z:${work//\//\\}\\lt\\five.txt" \
  "$(probe tool list -cols=0 -absname 'lt\five.txt' 2>/dev/null | nocr)"
out=$(probe tool list -zip lt/arc.zip 2>/dev/null | nocr)
expect "zip entries with sizes and times" "$(ls -l lt/arc.zip | awk '{printf "%12d", $5}') 2020-03-04 05:06:07 lt/arc.zip
         100 2019-01-02 03:04:06 lt/arc.zip\\in\\one.txt
           7 2018-05-06 07:08:10 lt/arc.zip\\two.bin" "$out"
for mode in -qarc -arc -xarc; do
  expect "the archive option $mode lists the entries as -zip does" "$out" "$(probe tool list $mode lt/arc.zip 2>/dev/null | nocr)"
done
expect "folder lines with -wdir: \"[dir]\" in the size column, names relative with -rel" "       [dir] lt\\d
d" "$(probe tool list -wdir -cols=1 lt 2>/dev/null | nocr | grep -F '[dir] lt\d'; probe tool list -wdir -rel -cols=0 lt 2>/dev/null | nocr | grep -x d)"
expect "zip folder entries with -wdir" "1" "$(probe tool list -zip -wdir lt/arc.zip 2>/dev/null | nocr | grep -c 'folder')"
size=$(stat -c %s lt/arc.zip)
for cut in 30 120 $((size - 30)); do
  head -c "$cut" lt/arc.zip > lt/cut.zip
  out=$(probe tool list -zip -cols=0 lt/cut.zip 2>&1 | nocr)
  rc=$?
  expect "truncated zip ($cut bytes) lists without a crash" "lt/cut.zip" "$(head -1 <<<"$out")"
done
head -c "$((size - 30))" lt/arc.zip > lt/cut.zip
expect "a zip cut in its directory keeps the entries before the cut" "lt/cut.zip\\in\\one.txt" \
  "$(probe tool list -zip -cols=0 lt/cut.zip 2>/dev/null | nocr | sed -n 2p)"
python3 - <<'PY'
data = bytearray(open("lt/arc.zip", "rb").read())
end = data.rfind(b"PK\x05\x06")
data[end + 16:end + 20] = (0x7fffffff).to_bytes(4, "little")   # a directory offset past the end
central = data.find(b"PK\x01\x02")
data[central + 28:central + 30] = (0xffff).to_bytes(2, "little")  # a name past the end
open("lt/bad.zip", "wb").write(bytes(data))
PY
expect "hostile offsets list without a crash" "lt/bad.zip" "$(probe tool list -zip -cols=0 lt/bad.zip 2>/dev/null | nocr | head -1)"
rm lt/cut.zip lt/bad.zip
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("lt/com.zip", "w") as z:
    z.writestr("a/first.txt", "one")
    z.writestr("second.txt", "")
    z.writestr("third.txt", "three" * 50)
    z.comment = b"PK a comment that ends the archive " * 5
PY
expect "a comment behind the end record: the directory is found searching back, as unzip reads it" \
  "$(unzip -Z1 lt/com.zip | sed 's|/|\\|g; s|^|lt/com.zip\\|')" \
  "$(probe tool list -zip -cols=0 lt/com.zip 2>/dev/null | nocr | sed 1d)"
rm lt/com.zip
# The end record lies in the archive's tail: a large file that is no zip lists as a file
# without entries. An archive with the longest comment is still read from its directory: the
# stored data of its first entry holds a central header that a scan from the file's start takes.
head -c 5000000 /dev/zero > lt/fake.zip
expect "a large file that is no zip lists as itself" "lt/fake.zip
rc 0" "$(probe tool list -zip -cols=0 lt/fake.zip 2>/dev/null | nocr; echo "rc $?")"
python3 - <<'PY'
import struct, zipfile
decoy = bytearray(42)
struct.pack_into("<IIH", decoy, 16, 1, 1, 9)
with zipfile.ZipFile("lt/long.zip", "w") as z:
    z.writestr("a/first.txt", b"PK\x01\x02" + bytes(decoy) + b"decoy.txt")
    z.writestr("second.txt", "two")
    z.comment = b"c" * 65535
PY
expect "the end record before the longest comment is found" "lt/long.zip
lt/long.zip\\a\\first.txt
lt/long.zip\\second.txt" "$(probe tool list -zip -cols=0 lt/long.zip 2>/dev/null | nocr)"
rm lt/fake.zip lt/long.zip
out=$(probe tool list -sizes lt 2>/dev/null | nocr)
expect "size listing of a file, indented by its depth" "           5,               lt\\five.txt" "$(grep five <<<"$out")"
# The folder lines in every unit: NAME | unit option | the line of folder lt.
size=$(find lt -type f -printf '%s\n' | paste -sd+ | bc); count=$(find lt -type f | wc -l)
rows=(
  "bytes|-unit=b|$(printf '%12d, %5d files, lt' "$size" "$count")"
  "kilobytes|-unit=k|$(printf '%10d kb, %5d files, lt' "$((size / 1000))" "$count")"
  "megabytes|-unit=m|$(printf '%5d mb, %5d files, lt' "$((size / 1000000))" "$count")"
  "gigabytes|-unit=g|$(printf '%5d gb, %5d files, lt' "$((size / 1000000000))" "$count")"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name unit want <<<"$row"
  expect "folder line of the size listing in $name" "$want" "$(probe tool list -sizes $unit lt 2>/dev/null | nocr | grep ' files, lt$')"
done
expect "the folder lines can be left out" "0" "$(probe tool list -sizes -nodirlines lt 2>/dev/null | nocr | grep -c ' files, ')"
expect "folder lines down to the colour depth are coloured" "{c:$(printf '%12d, %5d files, lt' "$size" "$count")}" \
  "$(probe tool --attr list -sizes -coldepth=1 lt 2>/dev/null | nocr | grep ' files, lt}$')"
# The folder lines of the size listing count each file once: the counts agree with find.
mkdir -p sz/one/sub sz/two
printf 'x' > sz/one/sub/only.txt; printf 'x' > sz/two/a.txt; printf 'x' > sz/two/b.txt; printf 'x' > sz/top.txt
for folder in sz/one/sub sz/one sz/two sz; do
  want=$(find "$folder" -type f | wc -l)
  got=$(probe tool list -sizes -unit=m sz 2>/dev/null | nocr | sed -n 's/^ *[0-9]* mb, *\([0-9]*\) files, *\(.*\)$/\2 \1/p' |
        NAME=$(tr / '\\' <<<"$folder") awk '$1 == ENVIRON["NAME"] { print $2 }')
  expect "size listing counts the files of $folder once" "$want" "$got"
done
out=$(probe tool stat lt/five.txt 2>&1 | nocr)
expect "stat shows the modification time" "1" "$(grep -c '2020-03-04' <<<"$out")"
# stat hands its lines to the next command of a chain, as its other output goes.
expect "stat lines reach a chained filter" "mtime: 2020-03-04 05:06:07 lt/five.txt
rc 0" "$(probe tool stat lt/five.txt +filter -+mtime 2>/dev/null | nocr; echo "rc $?")"
expect "a chained filter that selects none of the stat lines prints nothing" "rc 0" \
  "$(probe tool stat lt/five.txt +filter -+nomatchxyz 2>/dev/null | nocr; echo "rc $?")"
probe tool touch -sim lt/five.txt >/dev/null 2>&1
expect "touch -sim changes nothing" "2020-03-04 05:06:07" "$(date -r lt/five.txt '+%F %T')"
probe tool touch -time=20110203040506 lt/five.txt >/dev/null 2>&1
expect "touch sets the modification time" "2011-02-03 04:05:06" "$(date -r lt/five.txt '+%F %T')"
printf 'ref' > lt/ref.txt
touch -d '2001-02-03 04:05:06' lt/ref.txt
probe tool touch -copy=1 -into=1 -from=lt/ref.txt lt/five.txt >/dev/null 2>&1
expect "touch copies the reference file's modification time" "2001-02-03 04:05:06" "$(date -r lt/five.txt '+%F %T')"
touch -a -d '2005-06-07 08:09:10' lt/five.txt
probe tool touch -copy=3 -into=1 -self lt/five.txt >/dev/null 2>&1
expect "touch copies the file's own access time into its modification time" "2005-06-07 08:09:10" \
  "$(date -r lt/five.txt '+%F %T')"
expect "touch refuses a missing reference file" 9 "$(probe tool touch -copy=1 -from=lt/none.txt lt/five.txt >/dev/null 2>&1; echo $?)"
printf '1234567' > lt/seven.txt; touch -d '2019-01-01 00:00:00' lt/seven.txt
touch -d '2021-01-01 00:00:00' lt/five.txt
names() { nocr | sed 's/.* //'; }
expect "a listing sorted by size, smallest first" "lt\\ref.txt
lt\\five.txt
lt\\seven.txt
lt\\arc.zip" "$(probe tool list -sort=S lt 2>/dev/null | names)"
expect "a listing sorted by time, oldest first" "lt\\ref.txt
lt\\seven.txt
lt\\arc.zip
lt\\five.txt" "$(probe tool list -sort=T lt 2>/dev/null | names)"
expect "a listing sorted by name, descending, quoted" '"lt\seven.txt"
"lt\ref.txt"
"lt\five.txt"
"lt\arc.zip"' "$(probe tool list -sort=n -quote lt 2>/dev/null | names)"
expect "a bad sort letter is refused" 9 "$(probe tool list -sort=x lt >/dev/null 2>&1; echo $?)"

# --- find and alias ----------------------------------------------------------------------------
mkdir fd
printf 'alpha only\nbeta and alpha\nnone\nalpha beta again\n' > fd/a.txt
printf 'nothing\n' > fd/b.txt
head -c 5000 /dev/zero | tr '\0' 'x' > fd/long.txt; printf 'alpha beta\n' >> fd/long.txt
expect "find: every word in a line, each marked" "{f:fd/a.txt :}
   {i:beta} and {i:alpha}
   {i:alpha} {i:beta} again" "$(probe tool --attr find -w=alpha -w=beta fd/a.txt fd/b.txt 2>/dev/null | nocr)"
expect "find with line numbers and the first hit only" "fd/a.txt :
   0002 beta and alpha" "$(probe tool find -w=alpha -w=beta -lnum -firsthit fd/a.txt 2>/dev/null | nocr)"
expect "find names mode lists a file once" "fd/a.txt" "$(probe tool find -w=alpha -names fd/a.txt fd/b.txt 2>/dev/null | nocr)"
expect "find names mode counting every hit" "00003 : fd/a.txt" "$(probe tool find -w=alpha -all -names fd/a.txt 2>/dev/null | nocr)"
out=$(probe tool find -w=beta fd/long.txt 2>/dev/null | nocr)
expect "a long line is searched in pieces, the split reported once" "1 1" \
  "$(grep -c 'max line length 4096 reached' <<<"$out") $(grep -c 'alpha beta' <<<"$out")"
printf 'bin\0\0\0 alpha beta here\0\0more\n' > fd/hit.bin
printf 'bin\0\0\0 nothing\0\0more\n' > fd/miss.bin
expect "find searches the printable runs of binary files" "fd/hit.bin :" \
  "$(probe tool find -w=alpha -w=beta fd/hit.bin fd/miss.bin 2>/dev/null | nocr | grep ' :$')"
expect "without binary detection a file with NUL bytes is read as text" "" \
  "$(probe tool find -w=alpha -w=beta -nobindetect fd/hit.bin 2>/dev/null | nocr | grep ' :$')"
expect "find -firsthit is a success of the run" "0" "$(probe tool find -w=alpha -firsthit fd/a.txt >/dev/null 2>&1; echo $?)"
printf '@rem zmt alias batch\n' > fd/al.bat
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo "@echo $i"; done >> fd/al.bat
expect "alias listing shows the first ten lines" "al	= echo 1 , echo 2 , echo 3 , echo 4 , echo 5 , echo 6 , echo 7 , echo 8 , echo 9 , echo 10" \
  "$(cd fd && probe tool alias al.bat 2>/dev/null | nocr)"

# --- reference scan ----------------------------------------------------------------------------
mkdir -p r/src/lib
printf '#include "lib\\util.h"\nuses helper.c\n' > r/src/main.c
printf 'this is util.h\n' > r/src/lib/util.h
printf 'see util.h\n' > r/src/helper.c
expect "references as a tree, each target once, no file under itself" "r\\src\\helper.c
 r\\src\\lib\\util.h
r\\src\\main.c" "$(probe tool refs r 2>/dev/null | nocr)"
expect "-rel: names relative to the root" "src\\helper.c
 src\\lib\\util.h
src\\main.c" "$(probe tool refs -rel r 2>/dev/null | nocr)"
# One separator stands before each name printed after another: the whole tree below a top-level
# name stands one blank (or TAB) in, a file two references deep too.
mkdir -p rt
printf 'uses b.h and d.h\n' > rt/a.c
printf 'needs c.h\n' > rt/b.h
printf 'leaf\n' > rt/c.h
printf 'leaf\n' > rt/d.h
expect "the tree below a top-level name stands one blank in" "rt\\a.c
 rt\\b.h
 rt\\c.h
 rt\\d.h" "$(probe tool refs rt 2>/dev/null | nocr)"
expect "the tree below a top-level name stands one TAB in with -tabtree" "rt\\a.c
	rt\\b.h
	rt\\c.h
	rt\\d.h" "$(probe tool refs -tabtree rt 2>/dev/null | nocr)"
printf 'nothing\n' > r/src/helper.c
expect "a name already printed is not printed again" "r\\src\\helper.c
r\\src\\lib\\util.h
r\\src\\main.c" "$(probe tool refs r 2>/dev/null | nocr)"

# --- command chains: "+command" hands one command's files or text to the next ----------------
mkdir ch
printf 'alpha only\nbeta and alpha\nnone\nalpha beta again\n' > ch/a.txt
printf 'nothing\n' > ch/b.txt
printf 'alpha\n' > ch/c.txt
printf 'bin\0\0\0 alpha here\0\0more\n' > ch/d.bin
printf 'a\nBEGIN\nx\nEND\nb\n' > ch/m.txt
# name | chain | expected output (the standard tool's answer where one does the same job)
while IFS='|' read -r name chain want; do
  read -ra words <<<"$chain"
  expect "chain: $name" "$(eval "$want")" "$(probe tool "${words[@]}" 2>/dev/null | nocr)"
done <<'ROWS'
found lines filtered as text|find -w=alpha -pure ch/a.txt +to filter -+beta|grep alpha ch/a.txt | grep beta
found files listed|find -w=alpha ch +to list -cols=0|grep -la alpha ch/* | tr / '\\'
binary search hands its file on|find -w=alpha -binary ch/b.txt ch/d.bin +to list -cols=0|echo 'ch/d.bin'
names as text turned into files|find -w=alpha -names ch/a.txt ch/b.txt ch/c.txt +ttf +list -cols=0|grep -l alpha ch/a.txt ch/b.txt ch/c.txt
filter hit files listed, binary skipped|filter -hitfiles -+alpha -dir ch +list -cols=0|grep -l alpha ch/*.txt | tr / '\\'
filtered text, header line and all, filtered again|filter -+alpha ch/a.txt +filter -!again|printf ':file ch/a.txt\n   alpha only\n   beta and alpha\n'
+then starts the next command afresh|find -w=alpha -pure ch/c.txt +then filter -+none ch/a.txt|printf 'alpha\nch/a.txt :\n   none\n'
reference tree names listed|refs r +list -cols=0|printf 'r\\src\\helper.c\nr\\src\\lib\\util.h\nr\\src\\main.c\n'
printed text filtered|print ch/a.txt +filter -+beta|grep beta ch/a.txt
listed names filtered as text|list -cols=0 ch +filter -+c.txt|echo 'ch\c.txt'
listed files digested, as md5sum digests them|list -cols=0 ch +md5gento|md5sum ch/* | sed 's|  |\t|; s|/|\\|'
filtered lines before a chain of names have no header|filter -+alpha ch/a.txt +list -cols=0|grep alpha ch/a.txt
a block's mark text goes on with the lines|filter -inc BEGIN to END -addmark ---- ch/m.txt +filter -!----|printf ':file ch/m.txt\n   BEGIN\n   x\n   END\n'
hex text without line breaks goes on as text|hexdump -noname -style=1 -nolf ch/c.txt +filter -!zzz|xxd -p -u ch/c.txt
unique found files keep their root|find -w=alpha -unique -dir ch +to list -rel -cols=0|grep -la alpha ch/* | sed 's|ch/||'
ROWS
expect "chain: a piped line keeps the marks of the command before" "   {i:beta} and {i:alpha}
   {i:alpha} {i:beta} again" "$(probe tool --attr find -w=alpha ch/a.txt +to filter -+beta 2>/dev/null | nocr)"
expect "find -binary searches a text file's printable runs" "ch/c.txt :
 + 0001 alpha" "$(probe tool find -w=alpha -binary ch/c.txt 2>/dev/null | nocr)"
out=$(probe tool find -w=zzz ch +to list 2>&1 | nocr); rc=$?
expect "chain: nothing handed on stops the chain, result 1" "1 no files, stopping at list. 'zmt help chain' for options." \
  "$(probe tool find -w=zzz ch +to list >/dev/null 2>&1; echo $?) $(grep stopping <<<"$out")"
out=$(probe tool filter -+alpha ch/a.txt +filter -+beta ch/b.txt 2>&1 >/dev/null | nocr)
expect "chain: a file name for a fed filter is refused" 'error: unexpected parameter "ch/b.txt". (zmt filter)
note : specify options after input filename.
note : use +then filter to drop text from previous commands.' "$(grep -v '^worst' <<<"$out")"
expect "chain: a file name for a fed filter is result 9" 9 \
  "$(probe tool filter -+alpha ch/a.txt +filter -+beta ch/b.txt >/dev/null 2>&1; echo $?)"
expect "chain: a form mask without -form gets the hint" "note : you may forgot -form or -tabform" \
  "$(probe tool filter -+alpha ch/a.txt +filter '$1' 2>&1 >/dev/null | nocr | grep forgot)"
expect "chain: a conversion token needs a command" "error: missing +command after +ttf 9" \
  "$(probe tool find -w=alpha ch +ttf 2>&1 >/dev/null | nocr | grep -v '^worst') $(probe tool find -w=alpha ch +ttf >/dev/null 2>&1; echo $?)"
expect "chain: the filter's scan ends at the next command, and says so when verbose" "[filter npats=3 before +list]" \
  "$(probe tool filter -verbose -+alpha ch/a.txt +list -cols=0 2>/dev/null | nocr | grep -F '[filter npats')"
# Office documents read as text (the viewer's "loadoffice"): the walk hands each text part to
# find; with -unique the chain gets the document once, cut to its own name. (+ftt shows the
# names handed on: a list would walk the document's parts again.)
mkdir cho
python3 - <<'PY'
import zipfile
sheet = '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>%d</v></c></row></sheetData></worksheet>'
shared = '<sst count="3" uniqueCount="3"><si><t>alpha one</t></si><si><t>alpha two</t></si><si><t>nothing</t></si></sst>'
with zipfile.ZipFile("cho/book.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(3):
        z.writestr("xl/worksheets/sheet%d.xml" % (n + 1), sheet % n)
    z.writestr("xl/sharedStrings.xml", shared)
PY
printf 'alpha\n' > cho/plain.txt
office() { KAVRIN_CONFIG=loadoffice:yes probe "$@"; }
expect "chain: every text part of a document that matches goes on" \
  "$(unzip -Z1 cho/book.xlsx | grep 'sheet[12]' | sed 's|/|\\|g; s|^|cho\\book.xlsx\\\\|'; echo 'cho\plain.txt')" \
  "$(office tool find -w=alpha -dir cho +ftt filter 2>/dev/null | nocr | LC_ALL=C sort)"
expect "chain: with -unique a document goes on once, under its own name" 'cho\book.xlsx
cho\plain.txt' "$(office tool find -w=alpha -unique -dir cho +ftt filter 2>/dev/null | nocr | LC_ALL=C sort)"

# --- zip writer, pack, unpack and join ----------------------------------------------------------
mkdir -p zsrc/a/b
printf 'hello zip\n' > zsrc/top.txt
printf 'deep\n' > zsrc/a/b/c.txt
head -c 300000 /dev/urandom > zsrc/a/rand.bin
out=$(probe tool zipto -out=out.zip -rel zsrc 2>&1 | nocr)
expect "zipto without -yes only lists" "no archive" "$([ -e out.zip ] && echo archive || echo no archive)"
expect "zipto lists the folder entries first" "add ----  a/" "$(grep -m1 '^add' <<<"$out")"
probe tool zipto -out=out.zip -rel -yes zsrc >/dev/null 2>&1
out=$(probe tool zipto -out=dbg.zip -rel -yes -debug zsrc 2>&1 | nocr)
expect "zipto -debug begins each entry with its trace line" "----- execZipFile -----" "$(grep -m1 '^----- execZipFile' <<<"$out")"
expect "zipto -debug traces each name of an entry" 'AbsNameUTF: a\b\c.txt
InZipNmUTF: a/b/c.txt
InZipNmOEM: a/b/c.txt
=> OutNamePri: a/b/c.txt' "$(grep -E '(AbsNameUTF|InZipNm...|OutNamePri): a.b.c\.txt$' <<<"$out")"
# The walk reaches a/b/c.txt before its folders: its folder a/b/ is added first, and a/b/'s own
# parent a/ before that, each step of the recursion traced one level deeper.
expect "zipto -debug traces the parent step of a/b/c.txt" '----- execZipFile -----
AbsNameUTF: a\b\c.txt
AbsPathUTF: a\b
  RelPathUTF: a/b/
  RelPathOEM: a/b/
----- execZipFile -----
  AbsNameUTF: a\b
  AbsPathUTF: a\b
    RelPathUTF: a/b/
    RelPathOEM: a/b/
    ParPathUTF: a/
    ParPathOEM: a/
----- execZipFile -----
    AbsNameUTF: a
    AbsPathUTF: a
      RelPathUTF: a/
      RelPathOEM: a/
    InZipNmUTF: a/
    InZipNmOEM: a/
    => OutNamePri: a/
  InZipNmUTF: a/b/
  InZipNmOEM: a/b/
  => OutNamePri: a/b/
InZipNmUTF: a/b/c.txt' \
  "$(sed -n '1,/InZipNmUTF: a\/b\/c\.txt$/p' <<<"$out" | grep -E '^ *(-----|AbsNameUTF|AbsPathUTF|RelPath|ParPath|InZipNm|=> OutName)')"
expect "zipto -debug: a folder the archive holds is passed over at its own visit" 'AbsPathUTF: a\b
  RelPathUTF: a/b/
  RelPathOEM: a/b/
InZipNmUTF: a/b/' \
  "$(sed -n '/OutNamePri: a\/b\/c\.txt$/,$p' <<<"$out" | grep -A3 -E '^AbsPathUTF: a\\b$' | grep -v '^--$')"
# A file named on its own, without -rel: every folder of its name becomes an entry first; named
# twice, it is refused the second time.
out=$(probe tool zipto -out=par.zip -yes zsrc/a/b/c.txt zsrc/a/b/c.txt 2>&1 | nocr); rc=$?
expect "a file named twice: its folders first, then the refusal" \
  "zsrc/ zsrc/a/ zsrc/a/b/ zsrc/a/b/c.txt|error: already exists in zip: zsrc/a/b/c.txt|9" \
  "$(python3 -c 'import zipfile; print(" ".join(zipfile.ZipFile("par.zip").namelist()))')|$(grep -m1 '^error' <<<"$out")|$rc"
expect "unzip extracts the file in its folders" "deep" \
  "$(mkdir -p unpar && cd unpar && unzip -q ../par.zip && cat zsrc/a/b/c.txt)"
python3 - <<'PY' > zipcheck.txt
import zipfile, os
with zipfile.ZipFile("out.zip") as z:
    print(z.testzip())
    for info in sorted(z.infolist(), key=lambda i: i.filename):
        name = info.filename
        if name.endswith("/"):
            print("dir", name)
            continue
        with open(os.path.join("zsrc", name), "rb") as f:
            print("same" if f.read() == z.read(name) else "differs", name)
PY
expect "python's zipfile reads the archive back byte for byte" "None
dir a/
dir a/b/
same a/b/c.txt
same a/rand.bin
same top.txt" "$(cat zipcheck.txt)"
# The listing lines: a size field of four (bytes, thousands "k", millions "m", "----" for none),
# "x" for an executable entry, and after writing the compressed share of each file.
mkdir -p zls/sub
printf 'hello zip\n' > zls/top.txt
python3 -c "print('abc' * 2000)" > zls/sub/big.txt
head -c 1200000 /dev/urandom > zls/rand.bin
: > zls/run.sh
expect "zipto listing lines" "add 001m  rand.bin
add ---- x run.sh
add ----  sub/
add 006k  sub/big.txt
add 010   top.txt" "$(probe tool zipto -out=ls.zip -rel -exec=*.sh zls 2>/dev/null | nocr)"
out=$(probe tool zipto -out=ls.zip -rel -yes zls 2>/dev/null | nocr)
expect "zipto's compressed shares agree with python's zipfile" \
  "$(python3 -c '
import zipfile
for i in sorted(zipfile.ZipFile("ls.zip").infolist(), key=lambda i: i.filename):
    print(i.filename, "----" if i.is_dir() else "%03d%%" % (i.compress_size * 100 // i.file_size if i.file_size else 0))')" \
  "$(sed -n 's/^added .\{4\} .\{0,1\} *\(----\|[0-9]*%\) \(.*\)$/\2 \1/p' <<<"$out" | sort)"
out=$(probe tool zipto -out=lo.zip -rel -listonly zls 2>&1 >/dev/null | nocr); rc=$?
expect "zipto -listonly prints no line and writes nothing" "0 || no archive" \
  "$(probe tool zipto -out=lo.zip -rel -listonly zls 2>/dev/null | nocr; echo "$? |$(grep -v '^worst' <<<"$out")| $([ -e lo.zip ] && echo archive || echo no archive)")"
out=$(probe tool zipto -out=max.zip -rel -yes -maxcomp zls 2>&1 >/dev/null | nocr)
expect "zipto -maxcomp: the writer refuses method 12 for the first file" "error: cannot init compression (-102): rand.bin" "$(grep -m1 error <<<"$out")"
expect "zipto -maxcomp fails the run and stores no file" "9 0 files" \
  "$(probe tool zipto -out=max2.zip -rel -yes -maxcomp zls >/dev/null 2>&1; echo $?) $(python3 -c 'import zipfile; print(len(zipfile.ZipFile("max2.zip").namelist()), "files")')"
# Empty folders become folder entries, with and without -withdirs, as zip -r stores them.
mkdir -p zsrc/empty zsrc/a/hollow
for dirs in "" -withdirs; do
  rm -f dirs.zip
  # shellcheck disable=SC2086
  probe tool zipto -out=dirs.zip -rel -yes $dirs zsrc >/dev/null 2>&1
  expect "empty folders are stored ${dirs:-without -withdirs}" "a/ a/b/ a/hollow/ empty/" \
    "$(python3 -c 'import zipfile; print(" ".join(sorted(n for n in zipfile.ZipFile("dirs.zip").namelist() if n.endswith("/"))))')"
done
rmdir zsrc/empty zsrc/a/hollow
# Escape ends the entry being copied: the run fails, and the archive closed behind it reads
# back with that entry cut short.
out=$(probe tool --escape-after=3 zipto -out=stop.zip -rel -yes zls 2>&1 | nocr); rc=$?
expect "a stopped zipto fails and leaves a readable archive, the entry cut short" "9 19 None short" \
  "$rc $(sed -n 's/worst file result: //p' <<<"$out") $(python3 -c '
import zipfile
z = zipfile.ZipFile("stop.zip")
print(z.testzip(), "short" if z.getinfo("rand.bin").file_size < 1200000 else "whole")')"
# "-sim" never writes: no archive, and an existing .gz stays as it is.
out=$(probe tool zipto -out=sim.zip -rel -yes -sim zsrc 2>&1 | nocr); rc=$?
expect "zipto -sim lists and writes no archive" "0 no archive" "$rc $([ -e sim.zip ] && echo archive || echo no archive)"
expect "zipto -sim lists the entries" "add 010   top.txt" "$(grep -m1 ' top.txt$' <<<"$out")"
printf 'old gz' > zsrc/top.txt.gz
probe tool pack -yes -sim zsrc/top.txt >/dev/null 2>&1
expect "pack -sim leaves an existing .gz" "old gz" "$(cat zsrc/top.txt.gz)"
rm zsrc/top.txt.gz
# The 64-bit extensions: version 45 in the local and the central header, as the zip format asks.
probe tool zipto -out=z64.zip -rel -yes -zip64 zsrc >/dev/null 2>&1
cat > zipversions.py <<'PY'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    data = open(sys.argv[1], "rb").read()
    print(z.testzip(), " ".join(sorted({"%d/%d" % (i.extract_version, struct.unpack("<H", data[i.header_offset + 4:i.header_offset + 6])[0])
                                        for i in z.infolist()})))
PY
expect "zip64 entries need version 45 in both headers" "None 45/45" "$(python3 zipversions.py z64.zip)"
expect "other entries need version 20 in both headers" "None 20/20" "$(python3 zipversions.py out.zip)"
expect "unzip tests the zip64 archive" "0" "$(unzip -tq z64.zip >/dev/null 2>&1; echo $?)"
mkdir -p zuni
printf 'a' > $'zuni/caf\xc3\xa4.txt'       # in the ANSI and the OEM code page, differently
printf 'b' > $'zuni/\xe2\x82\xac5.txt'        # the euro sign: ANSI only, no OEM form
printf 'c' > zuni/plain.txt
printf 'd' > zuni/run.sh
probe tool zipto -out=uni.zip -rel -yes -exec=*.sh zuni >/dev/null 2>&1
probe tool zipto -out=utf.zip -rel -yes -utfnames zuni >/dev/null 2>&1
cat > zipnames.py <<'PY'
import struct, sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in sorted(z.infolist(), key=lambda i: i.filename):
        raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
        unicode_path = "-"
        extra = info.extra
        while len(extra) >= 4:
            tag, size = struct.unpack("<HH", extra[:4])
            if tag == 0x7075:
                crc = struct.unpack("<I", extra[5:9])[0]
                unicode_path = extra[9:4 + size].decode("utf-8") + ("" if crc == zlib.crc32(raw) else " (bad crc)")
            extra = extra[4 + size:]
        executable = "x" if info.create_system == 3 and info.external_attr >> 16 & 0o100 else "-"
        print(info.filename, "utf8" if info.flag_bits & 0x800 else "oem", unicode_path, executable,
              z.read(info).decode())
PY
expect "OEM names with #U escapes and their Unicode path field; executable masks" "#U20ac5.txt oem €5.txt - b
cafä.txt oem cafä.txt - a
plain.txt oem - - c
run.sh oem - x d" "$(python3 zipnames.py uni.zip 2>&1)"
expect "UTF-8 names with the UTF-8 flag" "cafä.txt utf8 - - a
plain.txt oem - - c
run.sh oem - - d
€5.txt utf8 - - b" "$(python3 zipnames.py utf.zip 2>&1)"
# A name whose UTF-8 form is too long for the walk's narrow names comes through with "?" in it:
# it names no file, and zipto refuses it instead of storing another name.
mkdir -p zlong
long=$(printf '\xe4\xb8\xad%.0s' $(seq 83)).t   # 83 CJK characters: 249 bytes of UTF-8
printf 'x' > "zlong/$long"
out=$(probe tool zipto -out=long.zip -rel -yes -uname zlong 2>&1 | nocr); rc=$?
expect "a name that did not convert exactly is refused" "1 9 none" \
  "$(grep -c '^error: cannot read unicode filename: ' <<<"$out") $rc $(python3 -c 'import zipfile; print(zipfile.ZipFile("long.zip").namelist() or "none")' 2>/dev/null)"
rm -r zlong
probe tool zipto -out=masked.zip -rel -yes -tofile 'docs/$base.bak' zsrc >/dev/null 2>&1
expect "-tofile renders each entry name from its mask" "['docs/', 'docs/c.bak', 'docs/rand.bak', 'docs/top.bak']" \
  "$(python3 -c 'import zipfile; print(sorted(zipfile.ZipFile("masked.zip").namelist()))')"
mkdir inner
cp zsrc/top.txt top.txt
out=$(cd inner && probe tool zipto -out=dotdot.zip -yes '..\top.txt' 2>&1 | nocr)
expect "a name leaving its folder is refused" "error: forbidden path start: ..\\top.txt" "$(grep -m1 forbidden <<<"$out")"
expect "no archive entry for it" "none" "$(python3 -c 'import zipfile; print(zipfile.ZipFile("inner/dotdot.zip").namelist() or "none")' 2>/dev/null)"
cp zsrc/a/rand.bin pk.bin
head -c 200000 /dev/urandom > pk2.bin    # a multiple of the 100,000-byte block
probe tool pack -yes pk.bin >/dev/null 2>&1
probe tool pack -yes pk2.bin >/dev/null 2>&1
expect "python's gzip reads the pack back" "same same" \
  "$(python3 -c 'import gzip,sys; print(" ".join("same" if gzip.open(n + ".gz").read() == open(n, "rb").read() else "differs" for n in ("pk.bin", "pk2.bin")))')"
python3 -c "print('pack me ' * 50000)" > fast.txt
probe tool pack -yes -fast fast.txt >/dev/null 2>&1 && mv fast.txt.gz fast1.txt.gz
probe tool pack -yes fast.txt >/dev/null 2>&1
expect "pack -fast deflates at level 1: the gzip header's fastest flag, and python's gzip reads it back" "4 0 same" \
  "$(od -An -tu1 -j8 -N1 fast1.txt.gz | tr -d ' ') $(od -An -tu1 -j8 -N1 fast.txt.gz | tr -d ' ') $(python3 -c '
import gzip; print("same" if gzip.open("fast1.txt.gz").read() == open("fast.txt", "rb").read() else "differs")')"
head -c 3000000 /dev/urandom > stop.bin
out=$(probe tool --escape-after=3 pack -yes stop.bin 2>&1 | nocr); rc=$?
expect "Escape stops a pack: result 2 and no .gz" "2 2 none" \
  "$rc $(sed -n 's/worst file result: //p' <<<"$out") $([ -e stop.bin.gz ] && echo exists || echo none)"
rm stop.bin
mv pk.bin pk.orig
probe tool unpak -yes pk.bin.gz >/dev/null 2>&1
expect "unpak restores the original" "$(md5sum < pk.orig)" "$(md5sum < pk.bin)"
# A corrupted stream fails as gzip -t fails: an error, a non-zero result and no output file.
python3 -c "
d = bytearray(open('pk.bin.gz', 'rb').read()); d[len(d) // 2] ^= 0xFF; open('bad.bin.gz', 'wb').write(bytes(d))"
expect "gzip itself refuses the corrupted stream" "1" "$(gzip -t bad.bin.gz >/dev/null 2>&1; echo $?)"
out=$(probe tool unpak -yes bad.bin.gz 2>&1 | nocr); rc=$?
expect "unpak of a corrupted stream fails" "1 9 9 none" \
  "$(grep -c '^error: extract error' <<<"$out") $(sed -n 's/worst file result: //p' <<<"$out") $rc $([ -e bad.bin ] && echo exists || echo none)"
head -c 1000 pk.bin.gz > cut.bin.gz
probe tool unpak -yes cut.bin.gz >/dev/null 2>&1
expect "a truncated pack leaves no output" "none" "$([ -e cut.bin ] && echo exists || echo none)"

split -b 100000 -d -a 2 --numeric-suffixes=1 pk.orig whole.part
ls whole.part* >/dev/null
expect "join restores the original" "$(md5sum < pk.orig)" \
  "$(probe tool join -md5=$(md5sum < pk.orig | cut -c1-32) whole.part01 >/dev/null 2>&1; md5sum < whole)"
rm whole
# Escape skips the check of the digest: the parts are still joined whole; a test run ends.
sum=$(md5sum < pk.orig | cut -c1-32)
out=$(probe tool --escape-after=1 join -md5=$sum whole.part01 2>&1 | nocr); rc=$?
expect "Escape skips the verify of a join, which still joins every part" "1 0 0 $(md5sum < pk.orig)" \
  "$(grep -c '^verify skipped.$' <<<"$out") $(grep -c -- '- OK' <<<"$out") $rc $(md5sum < whole)"
rm whole
out=$(probe tool --escape-after=1 join -test -md5=$sum whole.part01 2>&1 | nocr); rc=$?
expect "Escape ends a verifying test join" "1 0 none" \
  "$(grep -c '^verify skipped.$' <<<"$out") $rc $([ -e whole ] && echo exists || echo none)"
expect "join checks the digest" "9 none" \
  "$(probe tool join -md5=00000000000000000000000000000000 whole.part01 >/dev/null 2>&1; echo $? $([ -e whole ] && echo exists || echo none))"
rm whole.part02
expect "join refuses a missing part" "9 none" \
  "$(probe tool join whole.part01 >/dev/null 2>&1; echo $? $([ -e whole ] && echo exists || echo none))"
expect "join must start with the first part" 9 "$(probe tool join whole.part03 >/dev/null 2>&1; echo $?)"

[ "$failures" -eq 0 ] && echo "all list checks passed"
exit "$failures"
