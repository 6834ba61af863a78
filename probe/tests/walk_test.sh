#!/bin/bash
# probe/tests/walk_test.sh KVPROBE WINE_RUN PREFIX - folder texts into the file set (kvprobe
# fileset) and snapshot walks over fixture trees made here (kvprobe snap), read back by kvprobe
# store.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
# stderr of the probe has CR LF line ends.
nocr() { tr -d '\r'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# --- the file set of folder texts -------------------------------------------------------------
expect "roots and masks" "=== fileset begin ===
] ROOT \"c:\\src\" -> layer 0, cmd 0
] layer 0:
]  dmsk:
]  fmsk:
]   .cpp\\, .h\\, 
=== fileset end ===" "$(probe fileset -dir 'c:\src' -file .cpp .h)"

expect "two layers" "] ROOT \"a\" -> layer 0, cmd 0
] ROOT \"b\" -> layer 1, cmd 0
]   *, 
]   .txt\\, " "$(probe fileset -dir a -dir b -file .txt | grep -E 'ROOT|\]   ')"

expect "folder masks" "]   .svn\\
]   !tmp
]   .c\\, " "$(probe fileset -dir a -sub .svn '!tmp' -file .c | grep -E '^\]   ')"

out=$(probe fileset -dir a -file '!.bak' .txt 2>&1 >/dev/null | nocr); rc=${PIPESTATUS[0]}
expect "negative before positive: message" \
  'error: wrong sequence: negative file pattern already given, specify ".txt\" before this.' "$out"
expect "negative before positive: status" 9 "$rc"

out=$(probe fileset -dir a +filter 2>&1 >/dev/null | nocr); rc=${PIPESTATUS[0]}
expect "a chain token is refused" "error: unknown dir or file parameter: +filter 9" "$out $rc"
expect "-pat without words" "error: please supply some pattern words after option -pat." \
  "$(probe fileset -dir a -pat 2>&1 >/dev/null | nocr)"
expect "-file without masks" "error: please supply some file extensions after option -file." \
  "$(probe fileset -dir a -file 2>&1 >/dev/null | nocr)"
mkdir src
expect "short format" "] ROOT \"src\" -> layer 0, cmd 0
]   .cpp\\, " "$(probe fileset src .cpp | grep -E 'ROOT|\]   ')"
expect "short and long mixed" \
  "error: mixing of short and long syntax not allowed. you may try -dir src -file ..." \
  "$(probe fileset src -file .cpp 2>&1 >/dev/null | nocr)"
expect "a quoted folder with a blank" '] ROOT "my src" -> layer 0, cmd 0' \
  "$(probe fileset -dir 'my src' -file .c | grep ROOT)"

# Passwords and the userinfo of URLs never reach traces or messages.
out=$(probe fileset -debug -pw secret -user=bob -pw=secret2 -dir 'http://bob:secret3@host/dir/' 2>&1)
expect "no password in traces" 0 "$(grep -c secret <<<"$out")"
expect "the URL shows stars (trace dump and dump)" 2 "$(grep -c 'ROOT "http://\*\*\*@host/dir' <<<"$out")"

# --- snapshot walks ---------------------------------------------------------------------------
mkdir -p tree/sub tree/.hidden
printf 'hello\n:file: inside\n:snapfile zmt,1.0\nlast' >tree/a.txt
printf '' >tree/empty.txt
printf 'deep\n' >tree/sub/b.txt
printf 'hidden\n' >tree/.hidden/h.txt
head -c 10000 /dev/zero | tr '\0' 'x' >tree/long.txt
printf 'MZ\0\0\0binary strings here\0\0' >tree/prog.exe
printf '12345678\n' >tree/s9.dat
printf '123456789\n' >tree/s10.dat
printf '1234567890\n' >tree/s11.dat
touch -d @1000000000 tree/a.txt tree/empty.txt tree/sub/b.txt tree/long.txt
touch -d @1000000000 tree/s9.dat
header() { printf ':file:%*s%s' $((72 - ${#1})) '' "$1"; }  # prefix, blanks to column 78, attributes

probe snap -dir tree -file a.txt empty.txt >a.snap 2>a.err
expect "records: header, name, content, one empty line" "$(cat <<EOT
:snapfile zmt,1.0.7,lprefix=:file:,memory
$(header ' mtime=1000000000 size=42')
tree\\a.txt
hello
':file: inside
':snapfile zmt,1.0
last

$(header ' mtime=1000000000 size=0')
tree\\empty.txt


EOT
)" "$(cat a.snap)"
expect "header lines are 78 characters" "78 78" "$(grep '^:file:' a.snap | awk '{ printf "%s ", length($0) }' | sed 's/ $//')"

out=$(probe snap -dir tree -file long.txt 2>&1 >long.snap | nocr)
expect "a long line is split with warnings" \
  "warn : max line length 4096 reached, splitting. file tree\\long.txt, line 1
warn : max line length 4096 reached, splitting. file tree\\long.txt, line 2" "$(grep warn <<<"$out")"
expect "split pieces" "4086 4086 1828" "$(sed -n '4,6p' long.snap | awk '{ printf "%s ", length($0) }' | sed 's/ $//')"

expect "binary files are skipped" "" "$(probe snap tree 2>/dev/null | grep -a prog.exe)"
expect "unless their mask asks for them" "tree\\prog.exe
MZ binary strings here " "$(probe snap tree .exe 2>/dev/null | grep -a -A1 '^tree')"

# A binary file named like a device ("nul") is read as the file, not as the device.
mkdir bin
printf 'head\0tail and more words here\nsecond line of the binary\n\1\2xy\177zzz\n' >bin/nul.dat
winbin="Z:${work//\//\\}\\bin"
expect "a binary file named by a mask is snapped as its text" "$winbin\\nul.dat
head tail and more words here second line of the binary xy zzz 

." "$(probe snap -dir "$winbin" -file .dat 2>/dev/null | nocr | tail -n +3; echo .)"

out=$(probe snap tree 2>&1 >walk.snap | nocr)
expect "hidden folders are skipped and counted" "hidden: 0 files, 1 folders" "$(grep hidden: <<<"$out")"
expect "the walk's records" "tree\\a.txt
tree\\empty.txt
tree\\long.txt
tree\\s10.dat
tree\\s11.dat
tree\\s9.dat
tree\\sub\\b.txt" "$(grep -a -A1 '^:file:' walk.snap | grep -a '^tree' | sort)"
expect "-hid walks them" 1 "$(probe snap tree -hid 2>/dev/null | grep -a -c 'tree\\.hidden\\h.txt')"

# A file past the plain calls' 260 characters, five nested folders of 60 letters down, is walked.
deep=deeptree
for c in a b c d e; do deep="$deep/$(printf "$c%.0s" $(seq 60))"; done
mkdir -p "$deep"
printf 'deep line\n' >"$deep/deep.txt"
expect "a walk past 260 characters" "${deep//\//\\}\\deep.txt
deep line" "$(probe snap deeptree 2>/dev/null | grep -a -A1 '^deeptree' | nocr)"

names() { grep -a -A1 '^:file:' | grep -a '^tree' | sort | tr '\n' ' ' | sed 's/ $//'; }
expect "-minsize=" 'tree\s10.dat tree\s11.dat' "$(probe snap tree .dat -minsize=10 2>/dev/null | names)"
expect "-maxsize=" 'tree\s10.dat tree\s9.dat' "$(probe snap tree .dat -maxsize=10 2>/dev/null | names)"
expect "-since" 'tree\s10.dat tree\s11.dat' "$(probe snap tree .dat -since 2d 2>/dev/null | names)"

# The text store reads the stream as it comes.
out=$(probe store walk.snap 2>&1 | nocr)
expect "the store takes the stream" "blocks=8" "$(head -1 <<<"$out" | cut -d' ' -f1)"
expect "the store's names" 7 "$(grep -c -P '^\d+\ttree\\' <<<"$out")"

# A folder link back into the walked path is not entered; other links are followed.
mkdir -p loop/sub other
printf 'o\n' >other/o.txt
printf 'a\n' >loop/a.txt
ln -s .. loop/sub/up
ln -s ../../other loop/sub/side
out=$(timeout 60 "$WINE_RUN" "$PREFIX" "$PROBE" snap loop 2>&1 >loop.snap | nocr); rc=${PIPESTATUS[0]}
expect "link cycle: status" 0 "$rc"
expect "link cycle: note" "note : folder link leads back into the walked path, not entered: loop\\sub\\up" \
  "$(grep note <<<"$out")"
expect "link cycle: records" 'loop\a.txt loop\sub\side\o.txt' \
  "$(grep -a -A1 '^:file:' loop.snap | grep -a '^loop' | sort | tr '\n' ' ' | sed 's/ $//')"

# --- named files that are not there --------------------------------------------------------
# A file or document named on the command line that is missing fails the command (exit code
# 1, the worst file result 1) after the warning; the other named files are still processed.
mkdir named
printf 'here\n' >named/here.txt
printf 'not a zip' >named/broken.docx
while IFS='|' read -r name config args expected; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086 # the arguments are split on purpose
  out=$(KAVRIN_CONFIG=$config probe tool $args 2>&1 | nocr); rc=${PIPESTATUS[0]}
  expect "named: $name" "$expected" "$rc $(sed -n 's/.*worst file result: //p' <<<"$out")"
done <<'CASES'
list, a missing file||list named/missing.txt|1 1
list, a missing file after one that is there||list named/here.txt named/missing.txt|1 1
list, a missing file before one that is there||list named/missing.txt named/here.txt|1 1
list, a file that is there||list named/here.txt|0 0
stat, a missing file||stat named/missing.txt|1 1
hexdump, a missing file||hexdump named/missing.txt|1 1
detab, a missing file||detab -tab=4 named/missing.txt|1 1
replace, a missing file||replace /a/b/ named/missing.txt|1 1
find, a missing file||find named/missing.txt|1 1
a missing office document|loadoffice:yes|list named/missing.docx|1 1
an office document that is no zip|loadoffice:yes|list named/broken.docx|1 1
a folder that is there||list named|0 0
CASES
expect "named: the missing file is reported" "cannot read file status: named/missing.txt" \
  "$(probe tool list named/here.txt named/missing.txt 2>&1 | nocr | grep 'cannot read')"
expect "named: the file that is there is still listed" "1" \
  "$(probe tool list named/missing.txt named/here.txt 2>/dev/null | nocr | grep -c 'here.txt')"

[ "$failures" -eq 0 ] || exit 1
echo "walk checks passed"
