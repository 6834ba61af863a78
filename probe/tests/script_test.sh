#!/bin/bash
# probe/tests/script_test.sh KVPROBE WINE_RUN PREFIX - scripts run by kvprobe script over
# window-less views: "set" with its selectors and targets, continuation lines and the
# indentation errors (lines of blanks among them), "sleep", "mark", "netlog" with network text
# off and on (a configuration file), the menu command names, unknown statements and "$"
# variables. Each case is a script and the lines its run must print (all of them, in order).
set -uo pipefail
PROBE=$(realpath "$1") WINE_RUN=$(realpath "$2") PREFIX=$(realpath -m "$3")

. "$(dirname "$0")/expect.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# run SCRIPT [OPTION...]: the probe's output and its exit code as a last line "exit N".
run() {
  printf '%b' "$1" >script.txt
  shift
  "$WINE_RUN" "$PREFIX" "$PROBE" script "$@" script.txt 2>/dev/null | tr -d '\r'
  echo "exit ${PIPESTATUS[0]}"
}
T=$'\t'

expect "set with selectors and delimiters" \
"view 1${T}a b${T}${T}0${T}
view 2${T}it's${T}src${T}0${T}
exit 0" \
"$(run 'set findmask = "a b"\nset right.pathmask = "src"\nset second.findmask = '"'"'it'"'"'s'"'"'\n')"

expect "left. of the first view is the last view; third. of two views has no target" \
"view 1${T}${T}${T}0${T}
view 2${T}x${T}${T}0${T}
msg 1${T}error at: set third.findmask = \"y\" - see message log
log: [error] no target window available to execute command.
log: [error] script stopped at:
log: [blue] \"set third.findmask = \"y\"\"
exit 9" \
"$(run 'set left.findmask = "x"\nset third.findmask = "y"\n')"

expect "a continuation is joined with one blank; remarks and empty lines run nothing" \
"view 1${T}alpha beta gamma${T}${T}0${T}
view 2${T}${T}${T}0${T}
exit 0" \
"$(run '// a remark\n\nset findmask = "alpha\n    beta\n    gamma"\n')"

expect "continuations at two depths" \
"view 1${T}${T}${T}0${T}
view 2${T}${T}${T}0${T}
log: [error] error: wrong indentation in script:
log: [blue] \"c\"\"
log: [error] joined line MUST have same indent as:
log: [blue] \"b\"
log: [error] count spaces, and avoid TAB characters.
exit 9" \
"$(run 'set findmask = "a\n    b\n      c"\n')"

expect "a statement indented less than the first" \
"view 1${T}${T}${T}0${T}
view 2${T}${T}${T}0${T}
log: [error] error: wrong indentation in script:
log: [blue] \"set findmask = \"late\"\"
log: [error] MUST have same indent as previous statement:
log: [blue] \"echo first\"
log: [error] count spaces, and avoid TAB characters.
exit 9" \
"$(run '  echo first\nset findmask = "late"\n')"

expect "a line of blanks before more text is an empty statement, deeper than the next line" \
"msg 1${T}a
log: [blue] a
log: [error] error: wrong indentation in script:
log: [blue] \"echo b\"
log: [error] MUST have same indent as previous statement:
log: [blue] \"\"
log: [error] count spaces, and avoid TAB characters.
exit 9" \
"$(run 'echo a\n   \necho b\n' | grep -E '^(msg|log|exit)')"

expect "lines of blanks that end the script run nothing" \
"msg 1${T}a
exit 0" \
"$(run 'echo a\n  \n\t\n' | grep -E '^(msg|exit)')"

expect "a line of blanks ends a statement's continuations" \
"log: [error] missing \" delimiter after: \"a
exit 9" \
"$(run 'set findmask = "a\n    \n    b"\n' | grep -E '^(log: \[error\] missing|exit)')"

expect "TAB and blank indentation mixed" \
"view 1${T}${T}${T}0${T}
view 2${T}${T}${T}0${T}
log: [error] error: mixing of TAB and BLANK indentation in config:
log: [blue] \"echo two\"
log: [error] previous line uses BLANKs for indent, so this one must too.
log: [error] if in any doubt, replace all TAB characters by BLANKs.
exit 9" \
"$(run ' echo one\n\techo two\n')"

expect "set without a blank behind '=', without '=', without a closing delimiter" \
"view 1${T}${T}${T}0${T}
view 2${T}${T}${T}0${T}
msg 1${T}error at: set findmask =\"ab\" - see message log
log: [error] script stopped at:
log: [blue] \"set findmask =\"ab\"\"
log: [error] ... missing text after 'set' command
exit 9" \
"$(run 'set findmask ="ab"\n')"

expect "set without '='" \
"log: [error] ... missing '=' on 'set value = \"text\"' command
exit 9" \
"$(run 'set findmask "ab"\n' | grep -E '^(log: \[error\] \.\.\.|exit)')"

expect "set without a closing delimiter" \
"log: [error] missing / delimiter after: /abc
log: [note] if / is not a delimiter, add \"\" quotes like:
log: [note] \"/abc\"
log: [error] script stopped at:
exit 9" \
"$(run 'set findmask = /abc\n' | grep -E '^(log: \[(error|note)\] (m|i|"|s)|exit)')"

expect "tab size and shift are checked; a tab size of 1 is refused" \
"log: [error] wrong tab size value: 1 (1)
exit 9" \
"$(run 'set tabsize = "8"\nset shift = "4"\nset tabsize = "1"\n' | grep -E '^(log: \[error\] wrong|exit)')"

expect "sleep waits; a negative time stops the script" \
"log: [error] sleep: illegal msec value: -5
exit 9" \
"$(run 'sleep 20\nsleep -quiet 10\nsleep -5\n' | grep -E '^(log: \[error\] sleep|exit)')"

expect "mark add, toggle and reset" \
"view 1${T}${T}${T}0${T}red foo,any bar
exit 0" \
"$(run 'mark add red '"'"'foo'"'"'\nmark add any /bar/\nmark add red "baz"\nmark toggle red "baz"\n' | grep -E '^(view 1|exit)')"

expect "mark reset empties the highlights" \
"view 1${T}${T}${T}0${T}
exit 0" \
"$(run 'mark add red '"'"'foo'"'"'\nmark reset\n' | grep -E '^(view 1|exit)')"

expect "a refused mark counts as an unknown statement" \
"log: [error] no such color: \"purple\"
log: [error] syntax error in script:
log: [blue] \"mark add purple 'x'\"
log: [note] unsupported command, or wrong spelling.
exit 9" \
"$(run 'mark add purple '"'"'x'"'"'\n' | grep -E '^(log|exit)')"

expect "mark text behind the closing delimiter" \
"log: [error] unexpected text after \"'\" delimiter:  and more
exit 9" \
"$(run 'mark add red '"'"'x'"'"' and more\n' | grep -E '^(log: \[error\] unexpected|exit)')"

expect "with network text off, netlog says so and sends no command; echo only shows its text" \
"msg 1${T}netlog clear
log: [error] network text is disabled.
log: enable it under setup/general.
log: [error] network text is disabled.
log: enable it under setup/general.
exit 0" \
"$(run 'netlog follow\nright.netlog show\necho netlog clear\n' | grep -E '^(msg|cmd|log: (\[error\] network|enable)|exit)')"

# Network text switched on in the configuration file.
printf 'config-version 170\r\nnetTextReceive yes\r\n' >nettext-on.txt
expect "with network text on, the netlog words send the network text commands" \
"cmd 1${T}2020
cmd 1${T}2026
cmd 2${T}2018
exit 0" \
"$(run 'netlog follow\nnetlog pause\nright.netlog show\n' --config nettext-on.txt | grep -E '^(cmd|exit)')"

expect "netlog without a word" \
"log: [error] missing parameter on netlog command.
log: [error] syntax error in script:
exit 9" \
"$(run 'netlog\n' | grep -E '^(log: \[error\]|exit)')"

expect "netlog with a wrong word" \
"log: [error] netlog: wrong command \"jump\"
log: [blue] use show, clear, follow etc.
exit 0" \
"$(run 'netlog jump\n' --config nettext-on.txt | grep -E '^(log: \[(error|blue)\] (netlog|use)|exit)')"

expect "the command names go to the selected view" \
"cmd 1${T}2171
cmd 2${T}2172
cmd 1${T}2176
cmd 2${T}2057
cmd 1${T}2086
cmd 1${T}2250
exit 0" \
"$(run 'toggleFilterHighlight\nright.toggleFindHighlight\ntoggleCaseSearch\nsecond.toggleFilterView\nfirst.toggleFileList\nhelpText\n' | grep -E '^(cmd|exit)')"

expect "an unknown statement stops the script before the next" \
"view 1${T}one${T}${T}0${T}
view 2${T}${T}${T}0${T}
msg 1${T}error at: frobnicate now - see message log
log: [error] syntax error in script:
log: [blue] \"frobnicate now\"
log: [note] unsupported command, or wrong spelling.
exit 9" \
"$(run 'set findmask = "one"\nfrobnicate now\nset findmask = "two"\n')"

expect "a remark block is refused" \
"log: [error] /* */ remark block not allowed here.
log: [error] syntax error in script:
exit 9" \
"$(run '/* no */\n' | grep -E '^(log: \[error\]|exit)')"

expect "\$ variables: masks of the running view, \$\$, missing parameters; values never re-expand" \
"msg 2${T}[\$pathmask] [lib] \$ [] 0
exit 0" \
"$(run 'set findmask = "$$pathmask"\nset pathmask = "lib"\nright.echo [$findmask] [$pathmask] $$ [$3] $shift\n' | grep -E '^(msg|exit)')"

expect "\$mouseword without a mouse position stops the script" \
"log: [error] cursor outside text
log: [error] script stopped at:
exit 9" \
"$(run 'set findmask = "$mouseword"\n' | grep -E '^(log: \[error\]|exit)')"

expect "an expansion that would not fit is refused" \
"log: [error] buffer overflow in user command:
exit 9" \
"$(run "echo $(head -c 4100 /dev/zero | tr '\0' 'x')\n" | grep -E '^(log: \[error\] buffer|exit)')"

# A loaded text: location puts its first line on top.
printf ':snapfile zmt,1.0.7,lprefix=:file:\n:file:\nsrc\\a.txt\none\n:file:\nsrc\\b.txt\ntwo\n' >two.txt
expect "a location that names no loaded text" \
"msg 1${T}error at: set location = \"c.txt\" - see message log
exit 9" \
"$(run 'set location = "c.txt"\n' --load two.txt | grep -E '^(msg|exit)')"

expect "one view: right. is the view itself" \
"view 1${T}self${T}${T}0${T}
msg 1${T}hello
exit 0" \
"$(run 'set right.findmask = "self"\nright.echo hello\n' --views 1 | grep -E '^(view|msg|exit)')"

expect "usage" "1" "$("$WINE_RUN" "$PREFIX" "$PROBE" script --views 0 x >/dev/null 2>&1; echo $?)"

[ $failures -eq 0 ] && echo "kvprobe script: all checks passed"
exit $failures
