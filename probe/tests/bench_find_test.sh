#!/bin/bash
# probe/tests/bench_find_test.sh KVPROBE WINE_RUN PREFIX - kvprobe bench find over a text of many
# scan chunks: the line it prints per mask, and hit counts that agree with grep's and do not
# change with the number of threads.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# 60,000 lines of C-like text; the rare word on every 7,919th line, some of it in capitals.
awk 'BEGIN { split("static int x;|return err;|return 0;|int y;|static void f(void)|/* Err */|if (x) return y;|{", k, "|");
             s = 7; for (i = 0; i < 60000; i++) { s = (s * 1103515245 + 12345) % 2147483648;
             l = k[int(s / 65536) % 8 + 1]; if (i % 7919 == 0) l = l (i % 2 ? " Zyxw" : " zyxw"); print l } }' >text.c

grep_count() { # the lines the mask selects, as grep counts them (case ignored, terms in order)
  case "$1" in
    zyxw) grep -c -i -F zyxw text.c ;;
    return) grep -c -i -F return text.c ;;
    'static AND int') grep -c -i 'static.*int' text.c ;;
    'return NOT err') grep -i -F return text.c | grep -c -v -i -F err ;;
  esac
}

masks=(zyxw return 'static AND int' 'return NOT err')
one=$(probe bench find --repeat 1 --threads 1 --load "$work/text.c" "${masks[@]}" | tr -d '\r')
four=$(probe bench find --repeat 2 --threads 4 --load "$work/text.c" "${masks[@]}" | tr -d '\r')
for i in "${!masks[@]}"; do
  mask=${masks[$i]}
  line=$(echo "$one" | sed -n "$((i + 1))p")
  expect "line for '$mask'" "ok" \
    "$(echo "$line" | grep -qE "^find ms=[0-9.]+ median_ms=[0-9.]+ mbps=[0-9]+ hits=[0-9]+ filter_ms=[0-9.]+ $mask\$" && echo ok || echo "$line")"
  hits=$(echo "$line" | sed -n 's/.* hits=\([0-9]*\) .*/\1/p')
  expect "hits of '$mask' as grep counts them" "$(grep_count "$mask")" "$hits"
  expect "hits of '$mask' on four threads" "$hits" "$(echo "$four" | sed -n "$((i + 1))p" | sed -n 's/.* hits=\([0-9]*\) .*/\1/p')"
done

# Wrong calls: the usage and exit code 1.
probe bench find --load "$work/text.c" >/dev/null 2>&1
expect "no mask" 1 $?
probe bench lose >/dev/null 2>&1
expect "unknown bench" 1 $?
probe bench find --load "$work/none.txt" x >/dev/null 2>&1
expect "nothing to load" 9 $?

[ $failures -eq 0 ] && echo "kvprobe bench find: all checks passed"
exit $failures
