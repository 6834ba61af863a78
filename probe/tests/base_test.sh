#!/bin/bash
# probe/tests/base_test.sh KVPROBE WINE_RUN PREFIX - kvprobe match, slash, relpath and unsafe.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

# match: the hit's offset and length, exit 1 without a hit.
expect "match star" "offset 1 length 4" "$(probe match 'a*c' xabyc)"
expect "match question" "offset 1 length 3" "$(probe match 'a?c' xabc)"
expect "match trailing star" "offset 1 length 1" "$(probe match 'a*' xab)"
expect "match plain, case folded" "offset 4 length 3" "$(probe match two 'one TWO')"
expect "match question needs a character" "no match" "$(probe match 'a?c' ac)"
probe match '*' abc >/dev/null
expect "match star alone: exit code" "1" "$?"

# slash: strict decoding, bytes in hex; an error exits with 9 and says why on stderr.
expect "slash hex and tab" "41094209" "$(probe slash '\x41\tB\t')"
expect "slash decimal" "41" "$(probe slash '\d065')"
expect "slash blank, backslash, quote" "205c22" "$(probe slash '\ \\\q')"
expect "slash zero byte" "0061" "$(probe slash '\x00a')"
expect "slash plain" "616263" "$(probe slash abc)"
err=$(probe slash 'ab\x4' 2>&1 >/dev/null)
rc=$?
expect "slash incomplete hex: message" 'error: incomplete hex slash pattern: \x4    (use \\x4  instead?)' "$err"
expect "slash incomplete hex: exit code" "9" "$rc"
err=$(probe slash 'a\kb' 2>&1 >/dev/null)
expect "slash undefined" 'error: undefined slash pattern: \k   (use \\k instead)' "$err"

# relpath: the part below the root; outside it the path itself, climbing out gives nothing.
expect "relpath below" 'sub\x.txt' "$(probe relpath 'c:\data' 'c:\data\sub\x.txt')"
expect "relpath trailing backslash" 'sub\x.txt' "$(probe relpath 'c:\data\' 'c:\data\sub\x.txt')"
expect "relpath bare drive" 'x.txt' "$(probe relpath 'c:' 'c:x.txt')"
expect "relpath not below" 'c:\data\sub\x.txt' "$(probe relpath 'c:\dat' 'c:\data\sub\x.txt' 2>/dev/null)"
expect "relpath not below: warning" 'warn : c:\data\sub\x.txt not relative to "c:\dat" (2) a' \
  "$(probe relpath 'c:\dat' 'c:\data\sub\x.txt' 2>&1 >/dev/null)"
expect "relpath climbing out" '' "$(probe relpath 'c:\data' 'c:\data\..\windows\x' 2>/dev/null)"

# unsafe: archive entry names.
for name in 'a/../b' 'c:x' '../x' '/abs' 'CON' 'aux.txt' 'a/.../b' 'x:y'; do
  expect "unsafe $name" "unsafe" "$(probe unsafe "$name")"
done
for name in 'file.txt' 'a/b' 'dir/' '.hidden' 'console.txt'; do
  expect "safe $name" "safe" "$(probe unsafe "$name")"
done

[ $failures -eq 0 ] && echo "base: all checks passed"
exit $failures
