#!/bin/bash
# probe/tests/charsets_test.sh KVPROBE WINE_RUN PREFIX - UTF-8 to ANSI conversion through kvprobe,
# compared byte by byte as hex.
set -uo pipefail
PROBE=$1 WINE_RUN=$2 PREFIX=$3
failures=0
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }
hex() { od -An -tx1 | tr -d ' \n'; }

check() { # check NAME CODEPAGE INPUT(printf format) EXPECTED-HEX
  local actual
  actual=$(printf "$3" | probe utf8toansi "$2" | hex)
  if [ "$actual" != "$4" ]; then
    echo "FAIL: $1"
    echo "  expected: $4"
    echo "  actual:   $actual"
    failures=$((failures + 1))
  fi
}

check "umlaut in 1252" 1252 '\xc3\xa4' "e4"
check "euro in 1252" 1252 '\xe2\x82\xac' "80"
check "line end kept, none added" 1252 'a\xc3\xb6\n' "61f60a"
check "no form in the page" 1252 '\xd0\x96' "3f"
check "above U+FFFF" 1252 '\xf0\x9f\x98\x80' "3f"
check "latin-1 byte passes" 1252 '\xe9' "e9"
check "overlong form is no character" 1252 '\xc0\xaf' "c0af"
check "cyrillic in 1251" 1251 '\xd0\x90\xd1\x8f' "c0ff"
check "S caron in 1250" 1250 '\xc5\xa0' "8a"
check "empty input" 1252 '' ""

printf '\xc3\xa4' | probe utf8toansi 1252 >/dev/null
rc=$?
[ "$rc" = 0 ] || { echo "FAIL: exit code $rc"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo "charsets: all checks passed"
exit $failures
