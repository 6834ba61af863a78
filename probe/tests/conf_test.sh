#!/bin/bash
# probe/tests/conf_test.sh KVPROBE WINE_RUN PREFIX - the configuration file through kvprobe conf
# and kvprobe lang: lines kept and replaced in place, line ends, the indented-line stop, the
# messages of wrong lines, the command line with its start modes and the environment override.
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")
probe() { "$WINE_RUN" "$PREFIX" "$PROBE" "$@"; }

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset KAVRIN_CONFIG

# Two changed items are replaced in place; remarks, other lines and the sections stay.
printf '// mine\r\nconfig-version 170\r\n\r\nloadsub yes\r\ndragspeed 100 // speed\r\nassist yes\r\n\r\n<KNControls>\r\ncontrol type=action;views=1;script=7;title=go;parms=\r\n</KNControls>\r\n\r\n<KNScripts>\r\nscript id=7;cnt=1\r\n   say hi\r\n\r\n</KNScripts>\r\n' >crlf.txt
probe conf save crlf.txt out.txt loadsub=no dragspeed=120 >/dev/null
rc=$?
expect "save status" "0" "$rc"
# The writer regenerates "<KNContext>" after the copied lines, with an empty line before it.
expect "changed lines" "4,5c4,5
< loadsub yes
< dragspeed 100 // speed
---
> loadsub no
> dragspeed 120
6a7
> " "$(diff <(tr -d '\r' <crlf.txt) <(tr -d '\r' <out.txt | sed '/^<KNContext>/,/^<\/KNContext>/d'))"
expect "line ends stay CR LF" "0" "$(grep -c -v $'\r$' out.txt)"
expect "sections written back" "<KNControls>
control type=action;views=1;script=7;title=go;parms=
</KNControls>

<KNScripts>
script id=7;cnt=1
   say hi

</KNScripts>" "$(sed -n '/^<KNControls>/,$p' out.txt | tr -d '\r')"

# A setting given the value its line already gives keeps the line as it stands, remark included.
probe conf save crlf.txt same.txt dragspeed=100 assist=yes >/dev/null
expect "unchanged values keep their lines" "" "$(diff <(tr -d '\r' <crlf.txt) <(tr -d '\r' <same.txt | sed '/^<KNContext>/,/^<\/KNContext>/d') | grep '^[<>] [a-z]')"

# CR CR LF line ends are repaired to CR LF.
printf 'config-version 170\r\r\nassist yes\r\r\n' >crcr.txt
out=$(probe conf save crcr.txt crcr-out.txt assist=no)
expect "CR CR LF warning" "log [note] warn: config file contains CRCR combination" "$(grep CRCR <<<"$out")"
expect "CR CR LF repaired" "config-version 170^M\$
assist no^M\$" "$(head -2 crcr-out.txt | cat -A)"

# An indented line stops the reader; a later save keeps every section after it.
printf 'config-version 170\nloadsub no\n  dragspeed 120\nassist no\n<KNContext>\nknctxpath .x\nknctxfind /x/\n</KNContext>\n<KNControls>\ncontrol type=book;views=;script=9;title=t;parms=\n</KNControls>\n' >stop.txt
out=$(probe conf load stop.txt)
expect "stop message" "log [error] error: blank at line start in config line 3:
log [note] \"  dragspeed 120\"
log [note] please remove all superfluous whitespace." "$(grep -A2 'blank at line' <<<"$out")"
expect "read before the stop" "153 loadsub no" "$(grep '^153 ' <<<"$out")"
expect "nothing after the stop" "" "$(grep -E '^(266|330) |var' <<<"$out")"
probe conf save stop.txt stop-out.txt loadsub=yes >/dev/null
# The sections it did not read stand as they were; the missing "<KNScripts>" is added before the
# line that stopped the reader, where the next load reads it.
expect "sections kept" "$(sed -n '1,2p' stop.txt | sed 's/loadsub no/loadsub yes/')

<KNScripts>
</KNScripts>
$(sed -n '3,$p' stop.txt)" "$(tr -d '\r' <stop-out.txt)"

# Sections read before an indented line are written back above it, and so are the items that
# had no line: the next load reads them all before it stops again.
printf 'config-version 170\r\nloadsub no\r\n<KNControls>\r\ncontrol type=hotkey;views=;script=1;title=ctrl+shift+q;parms=\r\n</KNControls>\r\n<KNScripts>\r\nscript id=1;cnt=1\r\n   set findmask = "hot"\r\n\r\n</KNScripts>\r\n  indented yes\r\nassist no\r\n' >late.txt
probe conf save late.txt late-out.txt loadsub=yes dragspeed=130 >/dev/null
expect "generated lines above the stop" "config-version 170
loadsub yes

dragspeed 130
<KNContext>" "$(tr -d '\r' <late-out.txt | sed -n '1,5p')"
expect "stopping line after the sections" "</KNScripts>
  indented yes
assist no" "$(tr -d '\r' <late-out.txt | tail -n 3)"
out=$(probe conf load late-out.txt)
expect "read back up to the stop" "178 dragspeed 130
1000 var 3
1003 var 1
1004 var ctrl+shift+q
1265 var 1
1266 var set findmask = \"hot\"\\r\\n
1267 var 1" "$(grep -E '^178 |var' <<<"$out")"
expect "stopped again at the indented line" 'log [note] "  indented yes"' "$(grep -A1 'blank at line' <<<"$out" | tail -n 1)"

# Unknown keywords and values out of range.
printf 'config-version 170\nfoo bar\ncursorblinkspeed 999\nsidebartrans 90\nmaxload 10\n' >wrong.txt
out=$(probe conf load wrong.txt)
expect "unknown keyword" "log [error] error: unknown config keyword: \"foo\"
log [note] ... near config file line 2" "$(grep -A1 'unknown config' <<<"$out")"
expect "range messages" "log [error] error: cursorblinkspeed must be 1000 ... 5000
log [note] invalid sidebar transparency, use 0 to 85
log [error] error: wrong maxload value, specify at least 20" "$(grep -E 'cursorblink|sidebar|maxload' <<<"$out")"
expect "defaults kept" "" "$(grep -E 'field (cursorBlinkMs|sidebarAlpha|loadLimitGiven)' <<<"$out")"

# Who may send network text, and the anonymous ftp password, are settings.
printf 'config-version 170\nnetTextOpen yes\nnetTextAllow 10.0.0.5,10.0.0.6\nftpanonpassword guest@example.org\n' >access.txt
out=$(probe conf load access.txt)
expect "access settings" "field netTextAccess open 1 allow 10.0.0.5,10.0.0.6
field ftpAnonymousPassword guest@example.org" "$(grep -E 'field (netTextAccess|ftpAnonymousPassword)' <<<"$out")"

# The built-in default text.
out=$(probe conf load no-such-file.txt)
expect "default text has no unknown keyword" "" "$(grep -E 'unknown config keyword|\[error\]' <<<"$out")"
expect "default text used" "log using built-in default config, no file at:" "$(head -1 <<<"$out")"

# The command line.
out=$(probe conf cmdline -lean -conf x)
rc=$?
expect "late -conf refused" "9" "$rc"
expect "refusal box" "box error: -linux or -conf must be specified\nas the very first options" "$(head -1 <<<"$out")"
out=$(probe conf cmdline --exe knlx.exe -conf stop.txt folder)
expect "linux by name" "mode portable=0 linux=1 edit=0" "$(grep '^mode' <<<"$out")"
expect "linux by name log" "log linux mode by binary name" "$(grep 'binary name' <<<"$out")"
expect "cursor on the load argument" "rest folder" "$(grep '^rest' <<<"$out")"
out=$(probe conf cmdline --exe e.exe -net:30000,sip x)
expect "instant edit by name" "mode portable=0 linux=0 edit=1" "$(grep '^mode' <<<"$out")"
expect "net option" "field netText start 1 prefix 2 autolf 0 port 30000" "$(grep 'field netText' <<<"$out")"

# KAVRIN_CONFIG items come after the file.
printf 'config-version 170\nmaxload 50\nsearchseq yes\n' >env.txt
out=$(KAVRIN_CONFIG='maxload:200,case:no,searchseq:no' probe conf cmdline -conf env.txt)
expect "environment after the file" "log safe load limit = 50 mbytes
log using KAVRIN_CONFIG
log key=maxload val=200
log safe load limit = 200 mbytes" "$(grep -E 'safe load|using KAVRIN|key=maxload' <<<"$out")"
expect "environment values" "243 searchseq no
field safeLoadLimitMb 200" "$(grep -E '^243 |field safeLoadLimitMb' <<<"$out")"

# Languages: a keyword that is a prefix of the text, and one that needs a word boundary.
printf 'config-version 170\n<Language name="lua" ext="lua">\n<Keywords name="keys1">do double</Keywords>\n</Language>\n' >lang.txt
expect "lang prefix keyword" "lang lua keywords 2
keyword 2 i" "$(probe lang lang.txt LUA 'do{' | grep -v '^log')"
expect "lang word boundary" "keyword 0 -" "$(probe lang lang.txt lua 'dox' | grep '^keyword')"
probe lang lang.txt txt >/dev/null
expect "lang unknown extension" "1" "$?"

# A configuration file that is a link, or has a second name, stays that file: the save writes
# the file it stands for, in place, with its mode, and leaves nothing beside it.
mkdir -p links
printf 'config-version 170\r\ndragspeed 100\r\n' >links/target.txt
chmod 640 links/target.txt
ln -s target.txt links/link.txt
ln links/target.txt links/hard.txt
probe conf save links/link.txt links/link.txt dragspeed=130 >/dev/null
expect "a save through a link: status" "0" "$?"
expect "a save through a link writes its target" "dragspeed 130" "$(grep -a dragspeed links/target.txt | tr -d '\r')"
expect "the link, the second name and the mode stay" "link 640 same" \
  "$([ -L links/link.txt ] && echo link) $(stat -c %a links/target.txt) $(cmp -s links/hard.txt links/target.txt && echo same)"
expect "nothing is left beside it" "hard.txt link.txt target.txt" "$(ls links | tr '\n' ' ' | sed 's/ $//')"

# On a full file system the save fails as a full disk, and the file keeps its settings.
mkdir -p full
if mount -t tmpfs -o size=16k tmpfs full; then
  printf 'config-version 170\r\ndragspeed 100\r\n' >full/c.txt
  dd if=/dev/zero of=full/fill bs=4k 2>/dev/null
  out=$(probe conf save full/c.txt full/c.txt dragspeed=140)
  rc=$?
  expect "a save on a full disk: status" "12" "$rc"
  expect "a save on a full disk: the file stays" "dragspeed 100" "$(grep -a dragspeed full/c.txt | tr -d '\r')"
  expect "a save on a full disk: nothing beside it" "c.txt fill" "$(ls full | tr '\n' ' ' | sed 's/ $//')"
  umount full
else
  expect "a small file system for the full disk can be mounted" "mounted" "not mounted"
fi

[ $failures -eq 0 ] && echo "conf: all checks passed"
exit $failures
