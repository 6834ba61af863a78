#!/bin/bash
# probe/tests/reload_test.sh KVPROBE WINE_RUN PREFIX - kvprobe reload: a folder loaded, files
# changed on disk, and the store after each reload: appended lines read again with the texts
# behind them renumbered, a truncated text, a touched but equal text, and reloads that fail
# (file deleted) with the old text kept whole.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir d
printf 'alpha 1\nalpha 2\n' >d/a.txt
printf 'beta 1\nbeta 2\nbeta 3\n' >d/b.txt
cat >script.txt <<'SCRIPT'
append d/a.txt alpha 3\nalpha 4\n
reload all
truncate d/b.txt 7
reload all
touch d/a.txt
reload all
delete d/b.txt
reload d/b.txt
reload all
SCRIPT
probe reload d script.txt >out.txt 2>err.txt
rc=$?
expect "exit code: the failed single reload" "9" "$rc"
# The store parts of the output, one per reload.
store() { awk -v n="$1" '/^reload: /{k++} k==n && /^[0-9]+\t/' out.txt | cut -f2; }
head_of() { awk -v n="$1" '/^reload: /{k++; if (k==n) print}' out.txt; }

expect "append: the counts" "reload: all done=1 reloaded=1 failed=0 candidates=2" "$(head_of 1)"
expect "append: lines read again, b.txt behind them" "d\\a.txt 
alpha 1 
alpha 2 
alpha 3 
alpha 4 
 
:file:
d\\b.txt 
beta 1 " "$(store 1 | sed -n '3,11p' | sed 's/^:file: *$/:file:/')"
expect "append: b.txt moved down two lines" "9" \
  "$(awk -F'\t' '/^reload: /{k++} k==1 && $2=="d\\b.txt "{print $1}' out.txt)"

expect "truncate: b.txt keeps its first line" "d\\b.txt 
beta 1 
 " "$(store 2 | sed -n '10,12p')"
expect "truncate: one line past the end" "[null3]" "$(store 2 | sed -n '13p')"

expect "touch: a.txt read again, nothing else changes" "reload: all done=1 reloaded=1 failed=0 candidates=2" "$(head_of 3)"
expect "touch: same store" "$(store 2)" "$(store 3)"

expect "deleted: the single reload fails" "reload: d/b.txt rc=9" "$(head_of 4)"
expect "deleted: the failure is logged" "1" "$(awk '/^reload: /{k++} k==4' out.txt | grep -c 'failed to reload: d\\b.txt')"
expect "deleted: the old text stays whole" "$(store 3)" "$(store 4)"
expect "deleted: the scan finds no change to read" "reload: all done=0 reloaded=0 failed=0 candidates=2" "$(head_of 5)"
expect "deleted: still whole after the scan" "$(store 3)" "$(store 5)"
expect "every store consistent" "check: 0
check: 0
check: 0
check: 0
check: 0" "$(grep '^check: ' out.txt)"
expect "no internal errors" "0" "$(grep -c 'int\. #' out.txt)"

# Script errors are said, not guessed at.
printf 'rename d/a.txt x\n' >bad.txt
probe reload d bad.txt >/dev/null 2>bad.err
expect "unknown script line" "2" "$?"
expect "unknown script line message" "unknown script line: rename d/a.txt x" "$(tr -d '\r' <bad.err)"

[ $failures -eq 0 ] && echo "kvprobe reload: all checks passed"
exit $failures
