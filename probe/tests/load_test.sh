#!/bin/bash
# probe/tests/load_test.sh KVPROBE WINE_RUN PREFIX - folder loads through the loader worker and
# appends through the append command (kvprobe load): the summary counts, append order, a stop
# request, an empty folder, the full store and the load-limit question.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@" | tr -d '\r'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

mkdir -p d1/sub empty many big
printf 'alpha\n    beta\n        gamma\n' >d1/a.txt
printf 'one\ntwo\n' >d1/sub/b.txt
printf 'three\n' >d1/c.log
printf 'x\n' >extra.txt
python3 - <<'PY'
for i in range(300):
    open("many/m%03d.txt" % i, "w").write("line %d\n" % i)
row = "x" * 99 + "\n"
for i in range(8):
    open("big/f%d.txt" % i, "w").write(row * 6000)
PY

# The names of a store's texts, in store order.
names() { awk -F'\t' 'prev ~ /^:file:/ { print $2 } { prev = $2 }' | sed 's/ $//'; }

out=$(probe load d1)
expect "summary counts" "log: loaded 3 files, 6 lines" "$(grep -o '^log: loaded [0-9]* files, [0-9]* lines' <<<"$out")"
expect "summary time" "1" "$(grep -c '^log: loaded 3 files, 6 lines, [0-9]* msec\.$' <<<"$out")"
expect "every text of the folder" "d1\\a.txt
d1\\c.log
d1\\sub\\b.txt" "$(names <<<"$out" | sort)"
expect "store header" "blocks=4 lines=16" "$(grep '^blocks=' <<<"$out")"
expect "tab size guessed" "tabsize: 4" "$(grep '^tabsize:' <<<"$out")"
# The rows end with the counts of the whole load.
expect "progress row" "progress:           loading 3 files, 6 lines, 0 mb." "$(grep '^progress:' <<<"$out")"

# Fast load reads every file whole into a text of its own, which begins with an empty line.
out=$(probe load --fastload d1)
expect "fast load texts" "d1\\a.txt
d1\\c.log
d1\\sub\\b.txt" "$(names <<<"$out" | sort)"
expect "fast load record frame" "1	
2	:file:" "$(grep -A1 '^1	' <<<"$out")"

# Files named like devices ("nul", "aux") are loaded as the files: a binary one named by a mask
# as its extracted text, skipped without the mask; a text one by both load paths.
mkdir bin dev
printf 'head\0tail and more words here\nsecond line of the binary\n\1\2xy\177zzz\n' >bin/nul.dat
winbin="Z:${work//\//\\}\\bin"
out=$(probe load -dir "$winbin" -file .dat)
expect "binary by mask: summary" "log: loaded 1 files, 1 lines" "$(grep -o '^log: loaded [0-9]* files, [0-9]* lines' <<<"$out")"
expect "binary by mask: its text" "$winbin\\nul.dat
head tail and more words here second line of the binary xy zzz" \
  "$(grep -A1 -F "$winbin\\nul.dat" <<<"$out" | cut -f2 | sed 's/ *$//')"
out=$(probe load "$winbin")
expect "binary without mask: skipped" "log: [note] 1 binary files skipped (.dat)." "$(grep -F 'binary files skipped' <<<"$out")"
printf 'device words\n' >dev/aux.txt
for mode in "" --fastload; do
  expect "a text named like a device $mode" "device words" \
    "$(probe load $mode dev | grep -A3 -F 'dev\aux.txt' | cut -f2 | grep -x 'device words *' | sed 's/ *$//')"
done

# The configured masks: at start-up (with "startuploadfilter") and for an append; a folder mask
# word without "!" gets "*" in front, and a mask's "!" reaches the log as it is.
mkdir -p d1/tmp
printf 't\n' >d1/tmp/t.txt
out=$(probe load --filemask .txt --dirmask '!tmp' --append d1 d1)
expect "masks at start-up and for the append" "d1\\a.txt
d1\\sub\\b.txt
d1\\a.txt
d1\\sub\\b.txt" "$(names <<<"$out")"
expect "folder mask logged twice" "2" "$(grep -c '^log:  !tmp$' <<<"$out")"
out=$(probe load --filemask .txt --dirmask 'tmp' d1)
expect "folder mask word gets a star" "d1\\tmp\\t.txt" "$(names <<<"$out")"
rm -r d1/tmp

# An append adds its texts behind the old ones; the view moves 3 lines above the first new one.
out=$(probe load --append extra.txt --append "$(pwd)/many/m007.txt" d1)
expect "append order" "extra.txt" "$(names <<<"$out" | sed -n 4p)"
expect "second append last" "m007.txt" "$(names <<<"$out" | sed -n 5p | sed 's/.*[\\/]//')"
expect "append results" "append: 0 top=13
append: 0 top=17" "$(grep '^append:' <<<"$out")"
expect "append logged" "2" "$(grep -c '^log: load: append text$' <<<"$out")"

# An empty folder: nothing added, the note in the view and the log.
out=$(probe load --append empty d1)
expect "empty append result" "append: 0 top=0" "$(grep '^append:' <<<"$out")"
expect "empty folder note" "log: [blue] no text files found to load.
log: [note] directory empty, or contains binary files:
log: [blue] empty" "$(grep -A2 'no text files found' <<<"$out")"
expect "store unchanged" "blocks=4 lines=16" "$(grep '^blocks=' <<<"$out")"

# A snapfile or cluster file appended with a record prefix of its own: its header goes, its
# records follow the old texts, each prefix line counting a file.
printf ':snapfile zmt,1.0,lprefix=@@\n@@\nZ:\\la.txt\nline la\n@@\nZ:\\lb.txt\nline lb\n' >lprefix.snp
printf ':snapfile zmt,1.0,prefix=#\n#Z:\\a.txt\nline a\n:file: inside\n#Z:\\b.txt\nline b\n' >prefix.snp
printf ':cluster zmt,1.0,prefix=##\n##create Z:\\ca.txt\nline ca\n##create Z:\\cb.txt\nline cb\n' >cluster.snp
for c in "lprefix.snp|7|@@|Z:\\la.txt|line la|@@|Z:\\lb.txt|line lb" \
         "prefix.snp|6|#Z:\\a.txt|line a|':file: inside|#Z:\\b.txt|line b" \
         "cluster.snp|5|##create Z:\\ca.txt|line ca|##create Z:\\cb.txt|line cb"; do
  IFS='|' read -r file lines records <<<"$c"
  out=$(probe load --append "$file" d1)
  expect "append $file: counted" "log: loaded 2 files, $lines lines" "$(grep -o '^log: loaded [0-9]* files, [0-9]* lines' <<<"$out" | tail -1)"
  expect "append $file: no empty note" "0" "$(grep -c 'no text files found' <<<"$out")"
  expect "append $file: its records behind the old texts" "$records" \
    "$(grep -P '^\d+\t' <<<"$out" | sed -n '17,$p' | cut -f2 | grep -v '^\[null3\]$' | sed 's/ *$//' | paste -sd'|')"
done

# A stop request during a large append ends it at once; what was stored stays.
out=$(probe load --stop-after 5 --append many d1)
expect "abort note" "1" "$(grep -c '^log: \[note\] file collection aborted$' <<<"$out")"
expect "stopped append result" "append: 1" "$(grep -o '^append: [0-9]*' <<<"$out")"
texts=$(names <<<"$out" | wc -l)
expect "texts kept at the stop" "8" "$texts"
expect "old texts kept" "d1\\a.txt" "$(names <<<"$out" | sort | head -1)"

# 300 files fill the store: 251 texts, said once, and the load goes on to the view.
out=$(probe load many)
expect "full store texts" "251" "$(names <<<"$out" | wc -l)"
expect "full store note once" "1" "$(grep -c 'the text store is full: 251 texts kept' <<<"$out")"
expect "full store no error box" "0" "$(grep -c '^box:\|^exit:' <<<"$out")"
expect "full store summary" "log: loaded 251 files" "$(grep -o '^log: loaded [0-9]* files' <<<"$out")"

# A low load limit asks once; NO stops the load and keeps what was loaded.
out=$(probe load --maxload 1 --answer no big)
expect "limit asked once" "1" "$(grep -c '^box: LOAD LIMIT REACHED: safe load limit of 1 mbytes reached' <<<"$out")"
kept=$(names <<<"$out" | wc -l)
expect "NO keeps the loaded texts" "yes" "$([ "$kept" -ge 1 ] && [ "$kept" -lt 8 ] && echo yes || echo "$kept")"
expect "NO gives no abort note" "0" "$(grep -c 'file collection aborted' <<<"$out")"
expect "NO: the summary counts the texts kept" "log: loaded $kept files" "$(grep -o '^log: loaded [0-9]* files' <<<"$out")"
# The same through the append command.
out=$(probe load --maxload 1 --answer no --append big d1)
expect "append: limit asked once" "1" "$(grep -c '^box: LOAD LIMIT REACHED' <<<"$out")"
expect "append: NO gives no abort note" "0" "$(grep -c 'file collection aborted' <<<"$out")"
kept=$(names <<<"$out" | grep -c 'f[0-9].txt')
expect "append: NO keeps the appended texts" "yes" "$([ "$kept" -ge 1 ] && [ "$kept" -lt 8 ] && echo yes || echo "$kept")"
out=$(probe load --maxload 1 --answer yes big)
expect "YES asked once" "1" "$(grep -c '^box: LOAD LIMIT REACHED' <<<"$out")"
expect "YES loads everything" "8" "$(names <<<"$out" | wc -l)"

# Files filled beside the walk, whole (25 MB) and in segments (34 MB, above the size from which
# a file is cut): the question comes when the second file is handed over, counting both in
# full; NO stops both fills where they were, so the two texts hold less than the two files
# (and no third text comes); YES loads all four whole. Four hard links of one file each.
python3 - <<'PY'
import os, random
r = random.Random(3)
words = "alpha beta gamma delta return int value the of text".split()
block = "".join(" ".join(r.choice(words) for _ in range(r.randint(3, 12))) + "\n" for _ in range(5000))
for folder, mb in (("fills", 25), ("segments", 34)):
    os.makedirs(folder)
    with open(os.path.join(folder, "part1.txt"), "w") as f:
        f.write(block * (mb * 1024 * 1024 // len(block) + 1))
    for i in (2, 3, 4):
        os.link(os.path.join(folder, "part1.txt"), os.path.join(folder, "part%d.txt" % i))
PY
for c in fills:40 segments:50; do
  folder=${c%:*} limit=${c#*:}
  file_lines=$(wc -l <"$folder/part1.txt")
  out=$(probe load --maxload "$limit" --answer no "$folder")
  expect "$folder: NO asked once" "1" "$(grep -c '^box: LOAD LIMIT REACHED' <<<"$out")"
  texts=$(names <<<"$out" | wc -l)
  lines=$(grep -o '^log: total [0-9]* files, [0-9]* lines' <<<"$out" | awk '{ print $5 }')
  expect "$folder: NO stops the fills handed over" "yes" \
    "$([ "$texts" -le 2 ] && [ "${lines:-0}" -lt $((2 * file_lines)) ] && echo yes || echo "$texts texts, $lines lines")"
  expect "$folder: NO gives no abort note" "0" "$(grep -c 'file collection aborted' <<<"$out")"
  out=$(probe load --stats --maxload "$limit" --answer yes "$folder")
  expect "$folder: YES loads every file whole" "log: total 4 files, $((4 * file_lines)) lines" \
    "$(grep -o '^log: total [0-9]* files, [0-9]* lines' <<<"$out")"
done
rm -rf fills segments

# Folder parameters the engine refuses end the start-up load after its box.
out=$(probe load -dir)
expect "wrong parameters box" "box: Kavrin: wrong parameters" "$(grep -o '^box: Kavrin: wrong parameters' <<<"$out")"
expect "wrong parameters exit" "exit: 0" "$(grep '^exit:' <<<"$out")"

[ $failures -eq 0 ] && echo "kvprobe load: all checks passed"
exit $failures
