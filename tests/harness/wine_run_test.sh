#!/bin/bash
# tests/harness/wine_run_test.sh WINE_RUN PREFIX KVPROBE - tools/wine-run.sh starts wine with
# address randomization off, and keeps working in a wine server that went wrong: a server left
# without wine's services (a run killed after it started the server), a server that answers no
# new process after a run was killed mid-start, and one that stops answering while a run starts.
# Every probe call must come back with its output, a stall must be reported and logged, and the
# run goes on in a fresh server. The window settings of the prefix follow KAVRIN_WINE_WINDOWS.
# The prefix's server is ended between the cases; the prefix must be used by nothing else
# meanwhile.
set -uo pipefail
WINE_RUN=$(realpath "$1") PREFIX=$(realpath -m "$2") PROBE=$(realpath "$3")
work=$(mktemp -d)
# The prefix's own log is left to the other tests.
export KAVRIN_WINE_RUN_LOG=$work/wine-run.log
LOG=$KAVRIN_WINE_RUN_LOG
# A start check that takes 15 s counts as stalled: long enough for a busy machine, short enough
# for the stalls made here to be found soon.
export KAVRIN_WINESERVER_PERSIST=900 KAVRIN_WINE_START_TIMEOUT=15
failures=0
started=()   # PIDs started here and not yet waited for

# forget PID: PID has been waited for; the number may now belong to any process.
forget() {
  local keep=() p
  for p in "${started[@]}"; do [ "$p" = "$1" ] || keep+=("$p"); done
  started=("${keep[@]}")
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# alive PID: true while PID runs; a zombie counts as ended.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

cleanup() {
  local pid
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  # A stopped server ends on SIGKILL only.
  pid=$(server_pid) && kill -KILL "$pid" 2>/dev/null
  "$WINE_RUN" "$PREFIX" --end
  rm -rf "$work"
}
trap cleanup EXIT

# The server of the prefix: its working folder is named after the prefix's device and inode.
server_pid() {
  local id pid
  id=$(printf 'server-%s-%x' $(stat -c '%D %i' "$PREFIX"))
  for pid in $(pgrep -x 'wineserver(64)?'); do
    case $(readlink "/proc/$pid/cwd") in */"$id") echo "$pid"; return 0 ;; esac
  done
  return 1
}

# probe_call NAME DEADLINE TEXT: "kvprobe printx TEXT" in the background, its stdout and stderr
# in one pipe as ctest gives a test, read to its end into $work/NAME.out. Fails when the pipe has
# not closed after DEADLINE seconds, or when no line of the output is TEXT.
probe_call() {
  local name=$1 deadline=$2 text=$3 pid end
  (
    out=$("$WINE_RUN" "$PREFIX" "$PROBE" printx "$text" 2>&1)
    echo "$?" >"$work/$name.rc"
    printf '%s\n' "$out" | tr -d '\r' >"$work/$name.out"
  ) </dev/null &
  pid=$!
  started+=("$pid")
  end=$((SECONDS + deadline))
  while alive "$pid" && [ $SECONDS -lt "$end" ]; do sleep 0.1; done
  if alive "$pid"; then
    fail "$name: the output pipe of the probe call is still open after $deadline s"
    return 1
  fi
  wait "$pid"
  forget "$pid"
  grep -qxF "$text" "$work/$name.out" ||
    { fail "$name: output '$(cat "$work/$name.out")', exit $(cat "$work/$name.rc")"; return 1; }
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false after SECONDS.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

no_server() { ! server_pid >/dev/null; }

fresh_server() {
  local pid
  pid=$(server_pid) && kill -KILL "$pid" 2>/dev/null
  "$WINE_RUN" "$PREFIX" --end
  wait_until 60 no_server || fail "the prefix's server does not end"
  : >"$LOG"
}

# probe_pid PATTERN: the PID of this prefix's wine process whose command line matches PATTERN.
probe_pid() {
  local pid
  for pid in $(pgrep -f "$1"); do
    [ "$(readlink "/proc/$pid/exe")" = /usr/lib/wine/wine64 ] || continue
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$PREFIX" || continue
    echo "$pid"
    return 0
  done
  return 1
}

# 0. Every wine process of a run starts with address randomization off (personality flag
# 0x0040000): without wine's preloader a randomized heap may take the page of the shared user
# data, and wine then ends before the program starts.
mkfifo "$work/wait"
"$WINE_RUN" "$PREFIX" "$PROBE" utf8toansi 1252 <"$work/wait" >/dev/null 2>&1 &
waiting=$!
started+=("$waiting")
exec 8>"$work/wait"
flags=""
probe_flags() {
  local pid
  pid=$(probe_pid 'kvprobe.exe utf8toansi 1252') && flags=$(cat "/proc/$pid/personality" 2>/dev/null)
  [ -n "$flags" ]
}
wait_until 120 probe_flags
exec 8>&-
wait "$waiting" 2>/dev/null
forget "$waiting"
[ -n "$flags" ] || fail "randomization: no wine process of the run seen"
[ -z "$flags" ] || (( 0x$flags & 0x0040000 )) || fail "randomization: the run's wine process has personality $flags"

# 1. A server without wine's services: the first process of the test would start them, they
# would keep its output pipe open as long as the server lives, and the call would never end.
fresh_server
WINEPREFIX=$PREFIX wineserver -p"$KAVRIN_WINESERVER_PERSIST" </dev/null >/dev/null 2>&1
probe_call no-services 120 one

# 2. A run killed on the way, then the server answers nothing: detected before the next start.
fresh_server
"$WINE_RUN" "$PREFIX" "$PROBE" printx warm >/dev/null 2>&1
server=$(server_pid) || fail "killed run: no server runs"
# A probe that waits for its input stands for a run caught by a time-out.
mkfifo "$work/in"
"$WINE_RUN" "$PREFIX" "$PROBE" utf8toansi 1252 <"$work/in" >/dev/null 2>&1 &
victim=$!
started+=("$victim")
exec 7>"$work/in"
# The run has started once its program waits for input.
wait_until 120 probe_pid 'kvprobe.exe utf8toansi 1252' >/dev/null || fail "killed run: the run did not start"
# The shell's notice of the killed job is no finding.
{
  kill -KILL "$victim" $(pgrep -P "$victim")
  wait "$victim"
} 2>/dev/null
forget "$victim"
exec 7>&-
kill -STOP "$server"
probe_call killed-run 180 two
grep -q ' step killed .*utf8toansi' "$LOG" || fail "killed run: the killed run is not in the log"
grep -q ' step start-check ' "$LOG" || fail "killed run: the stalled start check is not in the log"
grep -q ' step recovered ' "$LOG" || fail "killed run: the fresh server is not in the log"
grep -q 'stalled or failed' "$work/killed-run.out" 2>/dev/null ||
  fail "killed run: no report on stderr"
alive "$server" && fail "killed run: the stalled server still runs"

# 3. The server stops answering while a run starts: the run is seen to stall, the server is
# replaced and the run starts again.
fresh_server
"$WINE_RUN" "$PREFIX" "$PROBE" printx warm >/dev/null 2>&1
server=$(server_pid) || fail "stall at start: no server runs"
kill -STOP "$server"
probe_call stall-at-start 180 three
grep -q ' step stalled .*attempt 1' "$LOG" || fail "stall at start: the stall is not in the log"
grep -q ' step recovered ' "$LOG" || fail "stall at start: the fresh server is not in the log"
grep -q 'running it again in a fresh one' "$work/stall-at-start.out" 2>/dev/null ||
  fail "stall at start: no report on stderr"

# 4. The window settings follow KAVRIN_WINE_WINDOWS: "managed" leaves wine's defaults (the
# window manager's windows), and a run without it makes the prefix unmanaged again (wine's own
# frames, the X focus decides), as the tests need it.
x11_settings() {
  KAVRIN_WINE_WINDOWS=$1 "$WINE_RUN" "$PREFIX" reg query 'HKCU\Software\Wine\X11 Driver' 2>/dev/null |
    tr -d '\r' | awk '$1 == "Managed" || $1 == "UseTakeFocus" { print $1 "=" $3 }' | sort | tr '\n' ' '
}
settings=$(x11_settings managed)
[ -z "$settings" ] || fail "managed windows: the prefix keeps '$settings'"
settings=$(x11_settings unmanaged)
[ "$settings" = "Managed=N UseTakeFocus=N " ] || fail "unmanaged windows: the prefix has '$settings'"
KAVRIN_WINE_WINDOWS=floating "$WINE_RUN" "$PREFIX" "$PROBE" printx x >/dev/null 2>&1
[ $? = 125 ] || fail "a wrong KAVRIN_WINE_WINDOWS was not refused"

if [ $failures != 0 ]; then
  echo "log of the prefix:"
  sed 's/^/  /' "$LOG"
  exit 1
fi
echo "wine-run: all checks passed"
