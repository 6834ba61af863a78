#!/bin/bash
# probe/tests/filter_tool_test.sh KVPROBE WINE_RUN PREFIX - the filter command through
# kvprobe tool filter over small fixture files, and its plain selections checked against a
# reference selection in python over a large generated file.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
nocr() { tr -d '\r'; }
. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir t
printf 'a\nb\nc\n' > t/abc.txt
printf 'banana\n' > t/ban.txt
for i in 1 2 3 4 5 6 7 8 9 10; do echo "line$i"; done > t/num.txt
printf 'x\nBEGIN\ny\nEND\nz\nBEGIN\nw\nEND\n' > t/blk.txt
printf 'x\nEND\ny\n' > t/orphan.txt
printf 'a;b;c\na;;b\n3;4\na\tb\n' > t/csv.txt
printf 'Hello World\n' > t/hello.txt
printf 'a\nb\na\n\n\nc\n' > t/dup.txt
printf 'caf\xe9\n' > t/latin.txt
printf 'a\nb\n' > t/doc.docx

# A row: NAME | EXPECTED (\n between lines) | FILE | filter arguments (split at blanks; a
# literal blank is written as ~). An expected text with "{" is compared with the attribute
# letters of the output ("{i:hit}"), any other as plain text.
rows=(
  "contains|b|abc|-+b"
  "does not contain|a\nc|abc|-!b"
  "no conditions: all lines|a\nb\nc|abc|"
  "alternatives|a\nc|abc|-+a -+c"
  "must contain both|banana|ban|++ban ++nan"
  "line start|b|abc|-ls+b"
  "line end keeps the whole line|banana|ban|-le+na"
  "must start, missing||ban|+ls+nan"
  "hit marks run together|b{i:anan}a|ban|-+an"
  "replace every hit|b{a:b}n{a:b}n{a:b}|ban|-rep /a/b/"
  "replace at line start|{a:x}anana|ban|-lsrep /b/x/"
  "replace at line end|banan{a:x}|ban|-lerep /a/x/"
  "replace reaching back to the search start|{a:XX}a|ban|-rep /*an/X/"
  "form takes a column|b|csv|-line=1 -sep ; -form \$col2"
  "form with empty columns|<>|csv|-line=2 -sep ; -form <\$col2>"
  "form over separator runs|<b>|csv|-line=2 -blocksep ; -form <\$col2>"
  "form expression joins text|34|csv|-line=3 -sep ; -form \$(col1+col2)"
  "form expression counts lines|4|csv|-line=3 -form \$(line+1)"
  "form with width and quotes|[~~~~b]~[\"c\"]|csv|-line=1 -sep ; -form [\$5col2]~[\$qcol3]"
  "tab form|b|csv|-line=4 -tabform \$col2"
  "line numbers|002 b|abc|-+b -lnum"
  "hit counts|001 a\n002 a|dup|-+a -count"
  "include blocks|BEGIN\ny\nEND\nBEGIN\nw\nEND|blk|-inc BEGIN to END"
  "include block contents only|y\nw|blk|-inc- BEGIN to END"
  "include from the file start|x\nBEGIN|blk|-inc * to BEGIN"
  "cut blocks with a mark|x\n{i:X}\nz\n{i:X}|blk|-cut BEGIN to END -addmark X"
  "cut keeping the start and end lines|x\nBEGIN\nEND\nz\nBEGIN\nEND|blk|-cut- BEGIN to END"
  "an end line closes the block it is in|x\nEND|orphan|-inc x to END"
  "end without start, unchecked|y|orphan|-inc y to END -nocheck"
  "context around a hit|line3\nline4\nline5\nline6\nline7|num|-+line5 -context=2"
  "context of neighbouring hits once|line3\nline4\nline5\nline6\nline7\nline8|num|-+line5 -+line6 -context=2"
  "context before with a marker|--\nline4\nline5|num|-+line5 -precontext=1:def:--"
  "context after with a marker|line5\nline6\n==|num|-+line5 -postcontext=1:def:=="
  "context lines coloured|{g:line4}\n{i:line5}|num|-+line5 -precontext=1:green"
  "unique lines|a\nb\n\nc|dup|-unique"
  "unique keeping empty lines|a\nb\n\n\nc|dup|-unique -keep-empty"
  "no empty lines|a\nb\na\nc|dup|-no-empty-lines"
  "head window|a\nb|abc|-head=2"
  "tail window|line9\nline10|num|-tail=2"
  "skip the first lines|line9\nline10|num|-skipfirst=8"
  "single line window|c|abc|-line=3"
  "upper case|HELLO WORLD|hello|-toupper"
  "lower case|hello world|hello|-tolower"
  "where selects the lines to change|Hell{a:0}~W{a:0}rld|hello|-where-noshow World -rep /o/0/"
  "where without a hit changes nothing|Hello~World|hello|-where Nope -rep /o/0/"
  "where marks its hits|Hello~{i:World}|hello|-where World"
  "within changes only the part|Hello~{t:W}{a:0}{t:rld}|hello|-within W* -rep /o/0/"
  "high marks in a colour|Hello~{r:World}|hello|-high red World"
  "trim|{a:a}|abc|-line=1 -rep /a/~~a~~/ -trim"
  "case-sensitive selection||hello|-+hello -case"
  "case-insensitive selection|{i:Hello}~World|hello|-+hello"
  "wrapped pieces show their numbers in the prefix colour|{p:001}~Hello~\n{p:001}~World|hello|-lnum -wrap=10"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name expected file args <<<"$row"
  read -r -a argv <<<"$args"
  argv=("${argv[@]//\~/ }")
  expected=${expected//\~/ }
  letters=()
  [[ $expected == *"{"* ]] && letters=(--attr)
  actual=$(probe tool "${letters[@]}" filter -nofile "${argv[@]}" "t/$file.txt" 2>&1 | nocr | grep -v '^worst file result')
  expect "$name" "$(printf -- "$expected")" "$actual"
done

# Unique lines over several files, as awk keeps the first of each line.
mkdir u
printf 'a\nb\na\nc\n' > u/1.txt
printf 'b\nd\nc\ne\n' > u/2.txt
for args in "-global-unique" "-unique -global-unique"; do
  # shellcheck disable=SC2086
  expect "$args over two files" "$(cat u/1.txt u/2.txt | awk '!seen[$0]++')" \
    "$(probe tool filter -nofile $args u 2>/dev/null | nocr)"
done
expect "-unique alone forgets the lines of the file before" "a b c b d c e" \
  "$(probe tool filter -nofile -unique u 2>/dev/null | nocr | tr '\n' ' ' | sed 's/ $//')"

# print as text: a CR LF that the 100,090-byte read block cuts in two is one line end.
python3 - <<'PY'
body = (b"y" * 98 + b"\r\n") * 991
body += b"q" * (100089 - len(body)) + b"\r\nend\r\n"
open("t/border.txt", "wb").write(body)
PY
expect "print: a CR LF across the block border" "$(nocr < t/border.txt | md5sum)" \
  "$(probe tool print t/border.txt +filter -!zzz 2>/dev/null | nocr | md5sum)"

# UTF-8 and code page conversions.
expect "8-bit to utf-8" "636166c3a90a" "$(probe tool filter -nofile -toutf t/latin.txt 2>/dev/null | nocr | od -An -tx1 | tr -d ' \n')"
printf 'caf\xc3\xa9\n' > t/utf.txt
expect "utf-8 to 8-bit" "636166e90a" "$(probe tool filter -nofile -toiso t/utf.txt 2>/dev/null | nocr | od -An -tx1 | tr -d ' \n')"
expect "print converts for the OEM console when asked, as iconv does" "$(iconv -f CP1252 -t CP437 < t/latin.txt | od -An -tx1)" \
  "$(probe tool print -cconv t/latin.txt 2>/dev/null | od -An -tx1)"
expect "print passes the bytes as they are by default" "$(od -An -tx1 < t/latin.txt)" \
  "$(probe tool print t/latin.txt 2>/dev/null | od -An -tx1)"
expect "ansi to oem" "636166820a" "$(probe tool filter -nofile -ansitodos t/latin.txt 2>/dev/null | nocr | od -An -tx1 | tr -d ' \n')"

# At verbose level 2 the second line shows what the filter looks for, for a file and for text
# handed on by a chain.
expect "verbose 2 names the file and its conditions" '[read file t/abc.txt, find: OPTIONAL "b" NOT "x"]' \
  "$(probe tool filter -verbose=2 -+b '-!x' t/abc.txt 2>/dev/null | nocr | grep '^\[read')"
expect "verbose 2 over chained text" '[read stdin, find: OPTIONAL "b"]' \
  "$(probe tool print t/abc.txt +filter -verbose=2 -+b 2>/dev/null | nocr | grep '^\[read')"

printf 'a\0b\n' > t/nul.dat
expect "verbose names a skipped binary file in bright magenta" "{M:skipping binary file: t/nul.dat}" \
  "$(probe tool --attr filter -verbose -+a t/nul.dat 2>/dev/null | nocr)"
rm t/nul.dat

# File headers and refusals.
expect "file header before the first hit" "t/abc.txt :
   b" "$(probe tool filter -+b t/abc.txt 2>/dev/null | nocr)"
printf ':snapfile zmt,lprefix=:file:\n:file: 1\nname1.txt\nhello\n:file: 2\nname2.txt\nworld hello\nbye\n' > t/snap.txt
expect "snapfile input: a header per contained file" "name1.txt :
   hello
name2.txt :
   world hello" "$(probe tool filter -snap -+hello t/snap.txt 2>/dev/null | nocr)"
refuse() { # refuse NAME MESSAGE ARGS...
  local name=$1 message=$2
  shift 2
  local out rc
  out=$(probe tool filter "$@" 2>&1 | nocr)
  rc=$(probe tool filter "$@" >/dev/null 2>&1; echo $?)
  # A refused option ends the command (exit code 9); a refusal per file is the file's result.
  [ "$rc" = 9 ] || rc=$(sed -n 's/^worst file result: //p' <<<"$out")
  expect "$name: result" 9 "$rc"
  expect "$name: message" "$message" "$(grep -F -m1 -- "$message" <<<"$out")"
}
refuse "office document written back" "error: filter -rewrite is not allowed with office file: t/doc.docx" \
  -write -rep /a/A/ t/doc.docx
refuse "end without start" "error: filter -inc: found end of block without start: END" -inc z to END t/orphan.txt
refuse "missing to" 'error: filter -inc: missing "to" keyword' -inc x till END t/orphan.txt
refuse "selection after processing" "error: selection options (-+a) are not allowed after processing options." -toupper -+a t/abc.txt
refuse "bad replacement" 'error: illegal replacement string "/a/b"' -rep /a/b t/abc.txt
refuse "text after the replacement" 'error: wrong replacement string syntax "/a/b/c"' -rep /a/b/c t/abc.txt
refuse "empty where" "error: empty pattern after -where" -where "" t/abc.txt
refuse "empty within" "error: empty pattern after -within" -within "" -rep /a/b/ t/abc.txt
refuse "within without replace" "error: missing -replace after -within" -within a -xx /a/b/ t/abc.txt
huge=$(head -c 5000 /dev/zero | tr '\0' 'a')
refuse "huge where" "error: pattern after -where too large" -where "$huge" t/abc.txt
refuse "huge within" "error: pattern after -within too large" -within "$huge" -rep /a/b/ t/abc.txt
refuse "context above 100" "error: -(pre)context supports only up to 100 lines" -context=101 t/abc.txt
refuse "two input files" "error: filter does not support short dir+file selection syntax." t/abc.txt t/num.txt
refuse "unknown option" "error: unknown option: -nosuch" -nosuch t/abc.txt

# A replacement that would pass the output line stops with the note, never past it.
head -c 4000 /dev/zero | tr '\0' 'a' > t/long.txt; echo >> t/long.txt
out=$(probe tool filter -nofile -rep /a/aa/ t/long.txt 2>&1 | nocr)
expect "overlong replacement refused" "error: buffer overflow during replace" "$(grep -m1 overflow <<<"$out")"
out=$(probe tool filter -nofile -form '$col1$col1' t/long.txt 2>&1 | nocr)
expect "overlong form cut" "4096" "$(grep -v '^warn\|^worst' <<<"$out" | head -1 | tr -d '\n' | wc -c)"

# Write back: through a new file, only when the output differs.
printf 'one\ntwo\n' > t/w.txt
probe tool filter -write -rep /one/ONE/ t/w.txt >/dev/null 2>&1
expect "write back changes the file" "$(printf 'ONE\r\ntwo\r\n')" "$(cat t/w.txt)"
touch -d '2001-01-01' t/w.txt
probe tool filter -write -+o t/w.txt >/dev/null 2>&1
expect "unchanged output is not written" "2001-01-01" "$(date -r t/w.txt +%F)"
probe tool filter -write -sim -rep /two/2/ t/w.txt >/dev/null 2>&1
expect "-sim writes nothing" "$(printf 'ONE\r\ntwo\r\n')" "$(cat t/w.txt)"
expect "no file left beside" "w.txt" "$(ls t | grep '^w')"
chmod a-w t/w.txt
refuse "read-only target" "error: readonly file, cannot overwrite: t/w.txt" -write -rep /two/2/ t/w.txt
chmod u+w t/w.txt

# Write back against sed: a change that moves text across a line end is a change. A row:
# NAME | INPUT (printf text) | filter arguments | the same edit for sed.
rows=(
  "text moves across a line end|ab\nc\n|-rep /ab/a/ -rep /c/bc/|s/ab/a/g;s/c/bc/g"
  "one line splits in two places|abc\nd\n|-rep /abc/ab/ -rep /d/cd/|s/abc/ab/g;s/d/cd/g"
  "an empty line takes the text of the next|x\n\ny\n|-rep /x/xy/ -rep /y//|s/x/xy/g;s/y//g"
  "a dropped last line is a change|a\nb\n|-!b|/b/d"
  "a dropped line between kept ones|a\nb\nc\n|-!b|/b/d"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name input args edit <<<"$row"
  printf "$input" > t/m.txt
  want=$(printf "$input" | sed "$edit" | sed 's/$/\r/' | md5sum)
  # shellcheck disable=SC2086
  probe tool filter -write $args t/m.txt >/dev/null 2>&1
  expect "write back agrees with sed: $name" "$want" "$(md5sum < t/m.txt)"
done

# Escape stops a write back in the middle: the original stays whole and the run fails.
python3 -c "open('t/stop.txt', 'w', newline='\n').write(''.join('line %d two\n' % i for i in range(400000)))"
before=$(md5sum < t/stop.txt)
out=$(probe tool --escape-after=3 filter -write -rep /two/2/ t/stop.txt 2>&1 | nocr); rc=$?
expect "a stop mid-file leaves the original whole" "$before 2 2" \
  "$(md5sum < t/stop.txt) $(sed -n 's/worst file result: //p' <<<"$out") $rc"
expect "the stop is shown" "1" "$(grep -c 'stopped by user' <<<"$out")"
expect "no file left beside a stop" "stop.txt" "$(ls t | grep '^stop')"
probe tool filter -write -rep /two/2/ t/stop.txt >/dev/null 2>&1
expect "without a stop the whole file is written" "$(sed 's/two/2/;s/$/\r/' < <(python3 -c "print(''.join('line %d two\n' % i for i in range(400000)), end='')") | md5sum)" \
  "$(md5sum < t/stop.txt)"

# The plain selections over a large file agree with a reference selection line for line.
python3 - <<'PY'
import random
random.seed(7)
words = ["alpha", "beta", "Gamma", "delta", "foo", "bar", "FOObar", "zeta", "eta", "x"]
with open("big.txt", "w", newline="\n") as f:
    size = 0
    while size < 100 * 1024 * 1024:
        line = " ".join(random.choice(words) for _ in range(random.randint(0, 12)))
        f.write(line + "\n")
        size += len(line) + 1
PY
python3 - <<'PY' > ref.txt
with open("big.txt", newline="\n") as f:
    for line in f:
        line = line.rstrip("\n")
        low = line.lower()
        if ("foo" in low or low.startswith("zeta")) and "gamma" not in low:
            print(line)
PY
# The one long probe call of the checks: more time than a probe call usually gets.
KAVRIN_WINE_TIMEOUT=400 probe tool filter -nofile -+foo -ls+zeta -!gamma big.txt 2>/dev/null | nocr > out.txt
expect "large file selection agrees with the reference" "$(md5sum < ref.txt)" "$(md5sum < out.txt)"
expect "large file selection is not empty" "1" "$([ -s ref.txt ] && echo 1)"

[ "$failures" -eq 0 ] && echo "all filter checks passed"
exit "$failures"
