#!/bin/bash
# probe/tests/syntax_test.sh KVPROBE WINE_RUN PREFIX - syntax colour codes of composed rows as
# kvprobe compose prints them, for a C, a C++, an HTML and a Python text (the last through a
# "<Language" block of a configuration file), against golden text. Only the rows of the text
# are compared: the name row and the text's lines. Every line gets a "|" at its end.
# A stored line ends in a blank: a comment still open at its end colours that cell too.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN=$HERE/golden

. "$HERE/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$HERE"/syntax/* "$work"/
cd "$work" || exit 1

# rows 2 (the name row) up to the text's last line
rows() { # rows LAST ARGS...
  local last=$1
  shift
  "$WINE_RUN" "$PREFIX" "$PROBE" compose --rows 16 --cols 100 "$@" 2>/dev/null |
    awk -F '\t' -v last="$last" '$2 >= 2 && $2 <= last' | sed 's/$/|/'
}

expect "C: preprocessor and C words, a comment over three lines, strings and a character" \
  "$(cat "$GOLDEN/syntax_c.txt")" "$(rows 10 hello.c)"
expect "C++: C++ words, my_class, a block comment inside a line" \
  "$(cat "$GOLDEN/syntax_cpp.txt")" "$(rows 9 shape.cpp)"
expect "HTML: tags, attributes, a markup comment over two lines, JavaScript words" \
  "$(cat "$GOLDEN/syntax_html.txt")" "$(rows 9 page.html)"
expect "Python through a user language" \
  "$(cat "$GOLDEN/syntax_py.txt")" "$(rows 7 --config languages.txt tool.py)"

# Without the language a Python text is no known type: no codes at all.
plain=$(rows 7 tool.py | awk -F '\t' '$1 == "c"' | tr -d ' \t|c0-9')
expect "Python without a language stays plain" "" "$plain"

[ $failures -eq 0 ] && echo "kvprobe compose syntax colouring: all checks passed"
exit $failures
