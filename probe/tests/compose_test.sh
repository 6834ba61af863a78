#!/bin/bash
# probe/tests/compose_test.sh KVPROBE WINE_RUN PREFIX - the composed rows and colour codes of a
# view as kvprobe compose prints them, against golden text: hits, word highlights, TABs, a
# TAB-keeping find mask, a path mask, the find and path lines. Every line of the output gets a
# "|" at its end so that trailing blanks show.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
GOLDEN=$(cd "$(dirname "$0")/golden" && pwd)
compose() { "$WINE_RUN" "$PREFIX" "$PROBE" compose "$@" 2>/dev/null | sed 's/$/|/'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Two texts; line 4 holds TABs (tab size 3). With "assist" on and a 16-pixel font the view has
# two empty header rows and no title row at line 0, so rows 2.. show lines 2..; the last text
# row (line 10) goes to the spare row below the screen.
printf ':snapfile zmt,1.0.7,lprefix=:file:\n:file:\nsrc\\a.txt\nalpha Foo\n\tbeta\tfoo\nfoo gamma\n\n:file:\nsrc\\b.txt\nnothing\nmore foo\n\n' >three.txt
printf 'one\ttwo\nthree\n' >plain.txt

expect "hits, a red highlight, TABs, header and name rows" "$(cat "$GOLDEN/compose_hits.txt")" \
  "$(compose --rows 12 --cols 60 --find foo --high 'Red gamma' three.txt)"

expect "a TAB-keeping mask marks around the TAB cells" "$(cat "$GOLDEN/compose_tab.txt")" \
  "$(compose --rows 8 --cols 60 --find 'beta TAB foo' three.txt)"

expect "a path mask in a narrow view" "$(cat "$GOLDEN/compose_path.txt")" \
  "$(compose --rows 9 --cols 40 --path b.txt --find foo three.txt)"

expect "a plain text with highlights of kind any and orange" "$(cat "$GOLDEN/compose_plain.txt")" \
  "$(compose --rows 8 --cols 100 --high two --high 'orange three' plain.txt)"

expect "usage" "1" "$("$WINE_RUN" "$PREFIX" "$PROBE" compose --rows 2 plain.txt >/dev/null 2>&1; echo $?)"

[ $failures -eq 0 ] && echo "kvprobe compose: all checks passed"
exit $failures
