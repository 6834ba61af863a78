#!/bin/bash
# view/tests/kavrin_status_test.sh EXE PREFIX WORK WINLIST SRC - the load progress rows and the
# status lines in the real window. A slow start-up load (-filedelay) of a folder of small files
# and one large text counts its files and lines up in the progress row while it runs, and shows
# the folder of the small files in one path row, not once more with every step; the summary
# counts every text. After a search the find line shows the hits, the search time, the speed and
# the product title, and the path line the selected files with their lines and distance, the
# file count and the tab size, or with the position highlight the line and column under the
# pointer; nothing of them stands under the buttons of the status rows. Screenshots of the load
# and of the status lines.
# shellcheck disable=SC2016,SC2034 # gui_wait_for evaluates its single-quoted commands
set -euo pipefail
. "$(dirname "$0")/start_common.sh" "$@"

TEXTS=$WORK/run/texts
mkdir -p "$TEXTS"
for i in $(seq -w 1 30); do printf 'small text %s\r\nhello from %s\r\n' "$i" "$i" >"$TEXTS/s$i.txt"; done
# A text large enough that a search over it takes more than 30 ms: the speed is shown then.
python3 -c '
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(5000000):
        f.write("row %d%s\r\n" % (i, " hello" if i % 250000 == 0 else ""))
' "$TEXTS/zbig.txt"
printf 'config-version 1\nshowspeed yes\n' >"$WORK/run/kavrin-config.txt"
SCREEN=$WORK/log.txt.screen
WAIT=60
gui_start_display

# rows: the text rows of the screen file, "ROW<TAB>TEXT".
rows() { grep -P '^\d+\t' "$SCREEN" 2>/dev/null; }
# status_row find|path: the text of that status line.
status_row() { rows | grep -m1 -P "^\\d+\\t$1: >" | cut -f2-; }

# 1. The slow load: every look at the screen while the progress row shows is kept.
start -filedelay=200 "Z:${TEXTS//\//\\}"
frame=$(gui_wait_window '^Kavrin|texts' 90) || fail "no kavrin window"
looks=0 shot=0
seen=$WORK/progress-looks.txt
: >"$seen"
end=$(($(gui_now_ms) + 120000))
while [ "$(gui_now_ms)" -lt "$end" ]; do
  if cp "$SCREEN" "$WORK/look.txt" 2>/dev/null && grep -qP '^\d+\t +loading ' "$WORK/look.txt"; then
    looks=$((looks + 1))
    {
      echo "look $looks"
      grep -P '^\d+\t +(loading |Z:)' "$WORK/look.txt"
    } >>"$seen"
    if [ "$shot" = 0 ] && grep -qP '^\d+\t +loading [1-9][0-9]* files, [1-9]' "$WORK/look.txt"; then
      gui_screenshot "$WORK/status-load.png"
      shot=1
    fi
  elif [ "$looks" -gt 0 ] && grep -q 'hello from 01' "$SCREEN" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
[ "$looks" -gt 0 ] || fail "no progress row was seen during the load"
# The counts while the load runs: more than none and fewer than all 31 files.
counts=$(grep -oP 'loading \K[0-9]+(?= files, [0-9]+ lines)' "$seen" | sort -n -u | tr '\n' ' ')
mid=$(grep -oP 'loading \K[0-9]+(?= files, [1-9][0-9]* lines)' "$seen" | awk '$1 > 0 && $1 < 31' | head -n1)
[ -n "$mid" ] || fail "the progress row never counted the files of the running load: $counts; $(sort -u "$seen" | head -n 8)"
# The small files are each open for a moment: their folder shows in one row, not once a step.
twice=$(awk '/^look / { if (n) for (t in c) if (c[t] > 1) print t; delete c; n = 1; next }
  { sub(/^[0-9]+\t/, ""); if ($0 ~ /^ +Z:/) c[$0]++ }
  END { for (t in c) if (c[t] > 1) print t }' "$seen" | head -n1)
[ -z "$twice" ] || fail "a path row shows more than once: '$twice'"
gui_wait_for 'grep -q "^loaded 31 files, " "$WORK/log.txt"' "$WAIT" ||
  fail "the summary does not count every text: $(grep '^loaded ' "$WORK/log.txt")"

# 2. A search: the find and path lines with their timings, counts and the title.
gui_wait_for 'grep -q "hello from 01" "$SCREEN"' "$WAIT" || fail "the texts are not shown"
gui_type "$frame" hello
gui_wait_for '[[ "$(status_row find)" == *"find: >hello< - "*" hits"* ]]' "$WAIT" ||
  fail "no hits on the find line: $(status_row find)"
gui_wait_for '[[ "$(status_row find)" =~ [0-9]+\ msec,\ mach\ [0-9.]+\ .*\ Kavrin\ 1\.7\.3\ *$ ]]' "$WAIT" ||
  fail "no time, speed and title on the find line: '$(status_row find)'"
gui_wait_for '[[ "$(status_row path)" =~ ^path:\ \>\<\ -\ 31\ files\ selected\.\ [0-9]+\ lines,\ [0-9.]+\ (km|m)\ .*\ 31\ files\ +Tab=[0-9]+\ *$ ]]' "$WAIT" ||
  fail "no selection, lines, distance, file count and tab size on the path line: '$(status_row path)'"

# The status texts end left of the buttons drawn on the status rows.
check_clear() {
  python3 - "$SCREEN" <<'PY'
import sys, re
lines = open(sys.argv[1], encoding="latin-1").read().splitlines()
geo = [l.split("\t") for l in lines if l.startswith("geometry\t")][0]
left, top, lh, cw, nrows = map(int, geo[1:6])
status_top = top + 4 + (nrows - 2) * lh
rows = {int(l.split("\t")[0]): l.split("\t", 1)[1] for l in lines if re.match(r"^\d+\t", l)}
buttons = [l.split("\t") for l in lines if l.startswith("button\t")]
low = [(int(b[2]), b[1]) for b in buttons if int(b[3]) + int(b[5]) > status_top and int(b[3]) < status_top + 2 * lh]
if not low:
    print("no buttons on the status rows"); sys.exit(1)
first_x, first = min(low)
bad = []
for r in (nrows - 2, nrows - 1):
    text = rows.get(r, "").rstrip()
    end = left + len(text) * cw
    if end > first_x:
        bad.append("row %d ends at x %d, right of %s at %d: %r" % (r, end, first, first_x, text))
if bad:
    print("; ".join(bad)); sys.exit(1)
PY
}
check_clear || fail "a status text stands under a button: $(check_clear)"
gui_wait_settled "$frame" "$WAIT" || fail "the status lines were not painted"
gui_screenshot "$WORK/status-lines.png"

# 3. The position highlight: the line and column under the pointer at the right of the path line.
gui_key "$frame" ctrl+i
origin_xy
read -r left top cw lh <<<"$(sed -n 's/^text	//p' "$SCREEN" | head -n1)"
row=$(rows | grep -m1 -P "^\\d+\\thello from " | cut -f1)
[ -n "$row" ] || fail "no row shows a hit"
xdotool mousemove $((ox + left + cw * 7 + cw / 2)) $((oy + top + lh * row + lh / 2))
gui_wait_for '[[ "$(status_row path)" =~ \ [0-9]{3}:[0-9]{3}\ +Tab=[0-9]+\ *$ ]]' "$WAIT" ||
  fail "no line and column on the path line: '$(status_row path)'"
check_clear || fail "a status text stands under a button: $(check_clear)"
gui_wait_settled "$frame" "$WAIT" || fail "the position was not painted"
gui_screenshot "$WORK/status-position.png"

gui_key "$frame" shift+Escape
gui_wait_exit "$WAIT" || fail "still running after Shift+Escape"
echo "status: progress rows and status lines passed"
