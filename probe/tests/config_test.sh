#!/bin/bash
# probe/tests/config_test.sh KVPROBE WINE_RUN PREFIX - configuration items by id through kvprobe:
# kind, key and value after start-up, and the reports of bad ids.
set -uo pipefail
PROBE=$1 WINE_RUN=$2 PREFIX=$3
failures=0
TAB=$'\t'
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

check() { # check ID EXPECTED-LINE EXPECTED-RC
  local actual rc
  actual=$(probe item "$1")
  rc=$?
  if [ "$actual" != "$2" ] || [ "$rc" != "$3" ]; then
    echo "FAIL: item $1"
    echo "  expected: $2 (exit $3)"
    echo "  actual:   $actual (exit $rc)"
    failures=$((failures + 1))
  fi
}

check 101 "button${TAB}${TAB}" 0
check 110 "label${TAB}${TAB}" 0
check 146 "string${TAB}filemask${TAB}.cpp .hpp .txt" 0
check 149 "string${TAB}dirmask${TAB}!\\tmp" 0
check 152 "bool${TAB}loadplaintext${TAB}yes" 0
check 198 "bool${TAB}usemainfont2${TAB}no" 0
check 178 "int${TAB}dragspeed${TAB}100" 0
check 212 "int${TAB}${TAB}-1" 0
check 192 "intarray${TAB}${TAB}8,12,400,0,0,0,0,0" 0
check 191 "string${TAB}mainfont${TAB}Fixedsys" 0
check 358 "string${TAB}ctxv11path${TAB}\"// help\"" 0
check 331 "string${TAB}ctx1vmatch${TAB}/[1.100 chars of a-z0-9_][0.10 white]*::[.100 bytes]([.500 bytes not {])[.300 bytes not ;}]{/[all]/" 0
check 1 "special${TAB}area${TAB}" 0
check 3 "special${TAB}framemode${TAB}master" 0
check 11 "special${TAB}clipaddsep${TAB}off" 0
check 13 "special${TAB}wordshowdelay${TAB}0" 0
check 7 "special${TAB}view2clipfind${TAB}class *\$clipline NOT ;" 0
check 1000 "variable${TAB}${TAB}" 0
check 1517 "variable${TAB}${TAB}" 0
check 14 "[error] error: conf.wrong.id 14" 9
check 408 "[error] error: conf.wrong.id 408" 9
check 1518 "[error] error: wrong var index 518 tline=21021 size=518 " 9

[ $failures -eq 0 ] && echo "config: all checks passed"
exit $failures
