#!/bin/bash
# probe/tests/filter_test.sh KVPROBE WINE_RUN PREFIX - the rows of a filtered result view and
# list of files as kvprobe filter prints them: title, header and hit rows, switches, path masks
# and the list of files; mask errors in the log, wrong arguments and a file that cannot be read.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@" 2>/dev/null; }
# Rows with their trailing blanks removed.
rows() { probe "$@" | sed 's/ *$//'; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

title="Filtered Result View. Click Any Line To Enter Text."
list="List Of Files. Click Any Line To Enter Text."
printf ':snapfile zmt,1.0.7,lprefix=:file:\n:file:\nsrc\\a.txt\nalpha Foo\nbeta\nfoo gamma\n\n:file:\nsrc\\b.txt\nnothing\nmore foo\n\n:file:\ndoc\\c.txt\nfoo AND bar\n\n' >three.txt

# The title row, an empty row each for the title and assistance, then per text the prefix
# line, the name line and the hits; a separator row between the texts.
expect "hits under their file headers" "$title


:file:
src\\a.txt
alpha Foo
foo gamma

:file:
src\\b.txt
more foo

:file:
doc\\c.txt
foo AND bar" "$(rows filter foo three.txt)"

expect "case significant" "$title


:file:
src\\a.txt
alpha Foo" "$(rows filter --case Foo three.txt)"

expect "a path mask selects the texts" "$title


:file:
doc\\c.txt
foo AND bar" "$(rows filter --path doc foo three.txt)"

expect "operators" "$title


:file:
src\\a.txt
foo gamma" "$(rows filter 'foo AND gamma' three.txt)"

expect "operators off: one phrase" "$title


:file:
doc\\c.txt
foo AND bar" "$(rows filter --noops 'foo AND bar' three.txt)"

expect "no hit: the title and its empty rows" "$title|||" "$(rows filter nowhere three.txt | tr '\n' '|')"

expect "list of files" "$list


src\\a.txt
src\\b.txt
doc\\c.txt" "$(rows filter --files '' three.txt)"

expect "list of files of a path mask" "$list


src\\a.txt
src\\b.txt" "$(rows filter --files --path 'src\' '' three.txt)"

# Names on the prefix line are listed without the prefix.
printf ':snapfile zmt,1.0.7,prefix=#\n#x.cpp\nint foo;\n\n#y.txt\nfoo\n\n' >named.txt
expect "names behind the prefix" "$list


x.cpp
y.txt" "$(rows filter --files '' named.txt)"

# A path mask finds every text by its name, also a record of one line behind its name (on the
# prefix line, or on the line after it) and a record of its prefix and name lines alone.
printf ':snapfile zmt,1.0,prefix=#\n#Z:\\a.txt\nline a\n#Z:\\b.txt\nline b\n' >short-named.txt
printf ':snapfile zmt,1.0,lprefix=@@\n@@\nZ:\\la.txt\nline la\n@@\nZ:\\lb.txt\nline lb\n@@\nZ:\\lc.txt\n' >short-next.txt
for c in "short-named.txt|a.txt|#Z:\\a.txt|line a" "short-named.txt|b.txt|#Z:\\b.txt|line b" \
         "short-next.txt|la.txt|@@|Z:\\la.txt|line la" "short-next.txt|lb.txt|@@|Z:\\lb.txt|line lb" \
         "short-next.txt|lc.txt|@@|Z:\\lc.txt"; do
  IFS='|' read -r file name shown <<<"$c"
  mask=line
  [ "$name" = lc.txt ] && mask=lc
  expect "path mask $name of $file" "$title|||${shown}" "$(rows filter --path "$name" "$mask" "$file" | tr '\n' '|' | sed 's/|$//')"
done

# A mask error is logged; the terms before it still search.
"$WINE_RUN" "$PREFIX" "$PROBE" filter 'NOT foo AND x' three.txt >err.out 2>err.log
expect "mask error logged" "log: [error] error: AND after NOT is not allowed in search" \
  "$(grep -m1 'AND after NOT' err.log | tr -d '\r')"
expect "the terms before it search" "src\\a.txt" "$(sed 's/ *$//' err.out | sed -n 5p)"

# A path mask error is logged too; the texts its terms before the error select still show.
"$WINE_RUN" "$PREFIX" "$PROBE" filter --path 'NOT src OR doc' foo three.txt >err.out 2>err.log
expect "path mask error logged" "log: [error] error: OR after NOT is not allowed in search
log: [error] ignoring: \" OR doc\"
log: OR after NOT is not allowed in search" "$(tr -d '\r' <err.log)"
expect "the path terms before it select" "$title


:file:
doc\\c.txt
foo AND bar" "$(sed 's/ *$//' err.out)"

expect "a list of files of a path mask that selects nothing: the title rows" "$list|||" \
  "$(rows filter --files --path nowhere '' three.txt | tr '\n' '|')"

# A plain text is one record named after the file.
printf 'plain one\nfoo here\n' >plain.txt
expect "a plain text" "$title


:file:
plain.txt
foo here" "$(rows filter foo plain.txt)"

# Wrong arguments: the usage on stderr, exit 1; a file that cannot be read: exit 9.
usage="usage: kvprobe filter [--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] [--files] MASK FILE"
for args in "onlymask" "" "a b c" "--path" "--path foo"; do
  # shellcheck disable=SC2086
  "$WINE_RUN" "$PREFIX" "$PROBE" filter $args >use.out 2>use.err
  expect "usage ($args)" "1|$usage|" "$?|$(tr -d '\r' <use.err)|$(cat use.out)"
done
"$WINE_RUN" "$PREFIX" "$PROBE" filter foo missing.txt >miss.out 2>miss.err
expect "missing file" "9|cannot read: missing.txt|" "$?|$(tr -d '\r' <miss.err)|$(cat miss.out)"

[ $failures -eq 0 ] && echo "kvprobe filter: all checks passed"
exit $failures
