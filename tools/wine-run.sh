#!/bin/bash
# tools/wine-run.sh PREFIX EXE [ARGS...] - runs a Windows executable under wine64 in a private
# prefix, creating and preparing the prefix once. Used as the tests' emulator and by run.sh.
# tools/wine-run.sh PREFIX --end - ends the prefix's wine server and every wine process left in
# the prefix (the harness calls it between tests).
#
# Every run that fails (non-zero exit, ended by a signal, a harness step that goes wrong) adds a
# line to PREFIX.wine-run.log: the time, the step, the exit status, the seconds taken and the
# command. Environment:
#   KAVRIN_WINE_RUN_LOG        that log somewhere else
#   KAVRIN_WINESERVER_PERSIST  seconds the server stays after its last client (default 30)
#   KAVRIN_WINE_START_TIMEOUT  seconds a start check of the prefix may take (default 30)
#   KAVRIN_WINE_TIMEOUT        seconds after which the executable is ended (default: no limit)
#   KAVRIN_WINE_WINDOWS        "unmanaged" (default): wine places, raises and focuses the
#                              windows itself, as on a display without a window manager (Xvfb,
#                              the tests); "managed": wine's defaults, the display's window
#                              manager does it, as for the other windows of the desktop. The
#                              prefix is switched over when the setting changes.
set -uo pipefail
# Wine runs here without its preloader, which reserves the addresses a Windows process needs
# before anything else is mapped. With address randomization the loader's heap now and then
# lands on the page of the shared user data (0x7ffe0000), and wine then ends with status 1
# before the program starts, printing nothing (about one start in a few thousand). Every wine
# process of this run, and all they start, run with randomization off: the same layout each time.
if [ -z "${KAVRIN_WINE_NORANDOM:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  export KAVRIN_WINE_NORANDOM=1
  exec setarch "$(uname -m)" -R bash "${BASH_SOURCE[0]}" "$@"
fi
export WINEPREFIX=$(realpath -m "${1:?prefix}"); shift
export WINEDEBUG=${KAVRIN_WINEDEBUG:--all}
# No Mono or Gecko prompt, and no menu builder: wine writes no menu entries, .desktop files or
# icons into the host's home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A test prefix keeps what wine writes for the user inside it: the shell folders (Desktop,
# Documents, ...) are folders of the prefix instead of links to the host's home folder, and the
# host folders wine would write its trash, menus and caches to are the prefix's own.
# KAVRIN_WINE_HOST_FOLDERS=1 (tools/run.sh) keeps the host's folders for a user's own runs.
HOST_FOLDERS=${KAVRIN_WINE_HOST_FOLDERS:-0}
WINDOWS=${KAVRIN_WINE_WINDOWS:-unmanaged}
case $WINDOWS in
  managed | unmanaged) ;;
  *) echo "wine-run: KAVRIN_WINE_WINDOWS must be managed or unmanaged, not '$WINDOWS'" >&2; exit 125 ;;
esac
if [ "$HOST_FOLDERS" != 1 ]; then
  export XDG_DATA_HOME=$WINEPREFIX.home/data XDG_CONFIG_HOME=$WINEPREFIX.home/config
  export XDG_CACHE_HOME=$WINEPREFIX.home/cache
fi
# Pin the code pages (1252/437) and the time zone so that results do not depend on the host.
export TZ=${KAVRIN_TZ:-UTC}

LOG=${KAVRIN_WINE_RUN_LOG:-$WINEPREFIX.wine-run.log}
RUNS=$WINEPREFIX.runs
START_TIMEOUT=${KAVRIN_WINE_START_TIMEOUT:-30}
started_ms=$(($(date +%s%N) / 1000000))

# took [START_MS]: seconds since START_MS (default: since this script started), as "1.250".
took() {
  local ms=$(($(date +%s%N) / 1000000 - ${1:-$started_ms}))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# note STEP STATUS SECONDS TEXT: one line in the prefix's log.
note() {
  printf '%s pid %d step %s status %s took %s s: %s\n' "$(date -u +%H:%M:%S)" $$ "$1" "$2" "$3" \
    "$4" >>"$LOG" 2>/dev/null || true
}

# say TEXT: a harness report on stderr.
say() {
  echo "wine-run: $*" >&2
}

prepare_prefix() {
  # Only an empty folder or a wine prefix left unfinished may be replaced: a wrong argument must
  # never wipe someone's folder.
  if [ -d "$WINEPREFIX" ] && [ -n "$(ls -A "$WINEPREFIX")" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-run: $WINEPREFIX is not a wine prefix; not touching it" >&2
    return 1
  fi
  rm -rf "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
  local reg="wine reg add"
  # Without this wine's debugger prints pages per crash and now and then exits with 0.
  $reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f
  # No window manager under Xvfb: wine draws its own frames and focus follows.
  $reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  # Without a window manager nobody sends the "take focus" messages wine waits for by default:
  # a window given the X focus (xdotool windowfocus) would stay inactive, and keys typed into it
  # would be lost, or their Shift, once a second window was open. The X focus decides instead.
  $reg 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N /f
  # Wine ships no fonts here; give the names the program asks for fixed-pitch and plain substitutes.
  local fs='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  $reg "$fs" /v Fixedsys /d "Liberation Mono" /f
  $reg "$fs" /v "Courier New" /d "Liberation Mono" /f
  $reg "$fs" /v Courier /d "Liberation Mono" /f
  $reg "$fs" /v Arial /d "Liberation Sans" /f
  wineserver -w
  touch "$WINEPREFIX/.kavrin-prefix-ready"
}

# window_settings MODE: the X11 driver's window settings of the prefix for MODE (see
# KAVRIN_WINE_WINDOWS), recorded in the prefix.
window_settings() {
  local key='HKCU\Software\Wine\X11 Driver' name
  if [ "$1" = managed ]; then
    # Wine's defaults: the window manager frames, places, raises and focuses the windows.
    for name in Managed UseTakeFocus; do
      wine reg query "$key" /v "$name" >/dev/null 2>&1 || continue
      wine reg delete "$key" /v "$name" /f || return 1
    done
  else
    # No window manager under Xvfb: wine draws its own frame and focus follows.
    wine reg add "$key" /v Managed /d N /f || return 1
    # Without a window manager nobody sends the "take focus" messages wine waits for by
    # default: a window given the X focus (xdotool windowfocus) would stay inactive, and keys
    # typed into it would be lost, or their Shift, once a second window was open. The X focus
    # decides instead.
    wine reg add "$key" /v UseTakeFocus /d N /f || return 1
  fi
  echo "$1" >"$WINEPREFIX/.kavrin-windows"
}

# own_user_folders: replaces the prefix's links to the host's home folder (the Desktop, the
# Documents, ...) by folders of the prefix, once.
own_user_folders() {
  local link mark=$WINEPREFIX/.kavrin-own-user-folders
  [ "$HOST_FOLDERS" != 1 ] && [ ! -f "$mark" ] || return 0
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm -f "$link" && mkdir -p "$link" || return 1
  done
  touch "$mark"
}

# server_pid: the PID of the wine server of this prefix, if one runs. The server's working
# folder is named after the prefix's device and inode.
server_pid() {
  local id pid
  id=$(stat -c '%D %i' "$WINEPREFIX" 2>/dev/null) || return 1
  id=$(printf 'server-%s-%x' $id)
  for pid in $(pgrep -x 'wineserver(64)?' 2>/dev/null); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in */"$id") echo "$pid"; return 0 ;; esac
  done
  return 1
}

# server_id: PID and start time of the running server ("" without one).
server_id() {
  local pid stat
  pid=$(server_pid) || return 0
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  # Field 22 of the stat line, the 20th after the name.
  set -- $stat
  echo "$pid:${20}"
}

# end_left_processes: ends the wine processes of this prefix that outlived its server. A server
# killed while wine's services were starting leaves services, explorer, winedevice and their
# kin waiting on a pipe for ever. Only wine's own executables whose environment names this
# prefix are touched.
end_left_processes() {
  local environ entry
  # One grep reads every environment; only the processes that name this prefix are looked at.
  for environ in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    entry=${environ%/environ}
    case $(readlink "$entry/exe" 2>/dev/null) in */wine|*/wine64|*/wine-preloader|*/wine64-preloader) ;; *) continue ;; esac
    kill -KILL "${entry#/proc/}" 2>/dev/null
  done
  return 0
}

# alive PID: true while PID runs; a zombie counts as ended.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# end_server: ends this prefix's server and everything running in it; a server that does not
# answer is killed by its PID, and what it leaves behind with it.
end_server() {
  local pid
  timeout 10 wineserver -k </dev/null >/dev/null 2>&1 9>&-
  if pid=$(server_pid); then
    kill -KILL "$pid" 2>/dev/null
    local waited=0
    while alive "$pid" && [ $waited -lt 100 ]; do
      sleep 0.05
      waited=$((waited + 1))
    done
  fi
  end_left_processes
  rm -f "$RUNS/server"
}

if [ "${1:-}" = --end ]; then
  end_server
  exit 0
fi

# start_services: starts the server and wine's services detached: a service started by a test
# would keep the test's output pipe open (until the server ends) and ctest would wait for it.
# The start of "cmd /c exit" is also the check that new processes of the prefix start at all.
start_services() {
  local t0 rc
  wineserver -p"${KAVRIN_WINESERVER_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&-
  t0=$(($(date +%s%N) / 1000000))
  timeout -k 2 "$START_TIMEOUT" wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  rc=$?
  if [ $rc != 0 ]; then
    note start-check "$rc" "$(took "$t0")" "wine cmd /c exit"
    return 1
  fi
  server_id >"$RUNS/server"
}


# Runs that ended without removing their mark were killed; the server may hold what they left.
killed_runs() {
  local mark pid found=1
  for mark in "$RUNS"/run.*; do
    pid=${mark##*/run.}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    # A run that ends removes its mark before it exits.
    if ! alive "$pid" && [ -e "$mark" ]; then
      note killed "-" "-" "run $pid: $(cat "$mark" 2>/dev/null)"
      rm -f "$mark" "$mark.server"
      found=0
    fi
  done
  return $found
}

# replace_server: a start stalled or failed: a fresh server, whose start must succeed.
replace_server() {
  local old
  old=$(cat "$RUNS/server" 2>/dev/null)
  end_server
  # Runs that started under the replaced server were ended with it and start again.
  [ -n "$old" ] && echo "$old" >>"$RUNS/replaced"
  start_services || return 1
  note recovered 0 "$(took)" "fresh server $(cat "$RUNS/server")"
}

# prepare: under the prefix's lock, makes the prefix ready and its server able to start a
# process; marks this run as running.
prepare() {
  local check=0 server
  mkdir -p "$(dirname "$WINEPREFIX")"
  {
    flock 9
    if [ ! -f "$WINEPREFIX/.kavrin-prefix-ready" ]; then
      prepare_prefix </dev/null >/dev/null 2>"$WINEPREFIX.setup.log" 9>&- || {
        cat "$WINEPREFIX.setup.log" >&2
        note prepare 1 "$(took)" "prefix preparation failed"
        return 1
      }
    fi
    own_user_folders || { note prepare 1 "$(took)" "the user folders stay links"; return 1; }
    # A prefix made before the windows' mode was recorded was made unmanaged.
    if [ "$(cat "$WINEPREFIX/.kavrin-windows" 2>/dev/null || echo unmanaged)" != "$WINDOWS" ]; then
      window_settings "$WINDOWS" </dev/null >/dev/null 2>"$WINEPREFIX.setup.log" 9>&- || {
        cat "$WINEPREFIX.setup.log" >&2
        note prepare 1 "$(took)" "the window settings were not written"
        return 1
      }
    fi
    mkdir -p "$RUNS" "${XDG_DATA_HOME:-$RUNS}" "${XDG_CONFIG_HOME:-$RUNS}" "${XDG_CACHE_HOME:-$RUNS}"
    # The services are known to run when they were started for the server running now. After
    # a run that was killed, or with a server started by anyone else, the start of a process
    # is checked: it must finish, or the server is replaced by a fresh one.
    server=$(server_id)
    [ -n "$server" ] && [ "$server" = "$(cat "$RUNS/server" 2>/dev/null)" ] || check=1
    killed_runs && check=1
    [ -e "$RUNS/check" ] && check=1
    if [ $check = 1 ]; then
      rm -f "$RUNS/check"
      if ! start_services; then
        say "a process start in $WINEPREFIX stalled or failed (see $LOG);" \
          "starting a fresh wine server"
        replace_server || {
          say "a process start in $WINEPREFIX fails with a fresh wine server too"
          return 1
        }
      fi
    fi
    printf '%s\n' "$*" >"$RUNS/run.$$"
    cat "$RUNS/server" >"$RUNS/run.$$.server"
  } 9>"$WINEPREFIX.lock"
}

# watch CHILD: runs in the background next to the executable. Once the executable has run
# START_TIMEOUT seconds, the start of another process is tried: when that stalls too, the
# server is stalled, and it is replaced (which ends the executable, and this run starts again).
# With KAVRIN_WINE_TIMEOUT the executable is ended after that many seconds.
watch() {
  local child=$1 nap="" waited=0 server
  trap '[ -n "$nap" ] && kill "$nap"; exit 0' TERM
  nap_for() { sleep "$1" </dev/null >/dev/null 2>&1 & nap=$!; wait "$nap"; nap=""; }
  nap_for "$START_TIMEOUT"
  waited=$START_TIMEOUT
  kill -0 "$child" 2>/dev/null || return 0
  {
    flock 9
    server=$(server_id)
    if [ "$server" = "$(cat "$RUNS/run.$$.server")" ] && ! start_services; then
      # Ending the server ends the executable too: the replacement must not be cut short.
      trap '' TERM
      : >"$RUNS/stalled.$$"
      say "the wine server of $WINEPREFIX starts no process (see $LOG); starting a fresh one"
      replace_server || say "a process start in $WINEPREFIX fails with a fresh wine server too"
      kill -KILL "$child" 2>/dev/null
      return 0
    fi
  } 9>"$WINEPREFIX.lock"
  [ -n "${KAVRIN_WINE_TIMEOUT:-}" ] || return 0
  [ "$KAVRIN_WINE_TIMEOUT" -gt "$waited" ] && nap_for $((KAVRIN_WINE_TIMEOUT - waited))
  kill -0 "$child" 2>/dev/null || return 0
  say "$1 still runs after $KAVRIN_WINE_TIMEOUT s; ending it"
  : >"$RUNS/timeout.$$"
  kill -KILL "$child"
}

# run_once EXE [ARGS...]: runs the executable as a child, so that its status and time can be
# logged; signals sent to this script go on to it. Sets status.
child=""
interrupted=0
forward() { interrupted=1; [ -n "$child" ] && kill -"$1" "$child" 2>/dev/null; }
trap 'forward TERM' TERM
trap 'forward INT' INT
trap 'forward HUP' HUP
run_once() {
  local watcher rc
  # LC_ALL is given to wine only: bash itself would warn about a locale the host lacks. The
  # explicit redirection keeps stdin for the background child.
  env LC_ALL="${KAVRIN_WINE_LC:-en_US.UTF-8}" wine "$@" <&0 &
  child=$!
  watch "$child" "$1" </dev/null >/dev/null &
  watcher=$!
  while :; do
    interrupted=0
    wait "$child" 2>/dev/null
    status=$?
    # A trapped signal ends the wait early: wait again for the executable's own status.
    [ $interrupted = 1 ] && kill -0 "$child" 2>/dev/null || break
  done
  if [ $interrupted = 1 ]; then
    wait "$child" 2>/dev/null
    rc=$?
    [ $rc = 127 ] || status=$rc
  fi
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  child=""
}

attempt=1
while :; do
  prepare "$@" || { note run 125 "$(took)" "$*"; exit 125; }
  run_once "$@"
  started_under=$(cat "$RUNS/run.$$.server" 2>/dev/null)
  rm -f "$RUNS/run.$$" "$RUNS/run.$$.server"
  if [ -e "$RUNS/timeout.$$" ]; then
    rm -f "$RUNS/timeout.$$"
    note timeout "$status" "$(took)" "$*"
    : >"$RUNS/check"
    break
  fi
  stalled=0
  [ -e "$RUNS/stalled.$$" ] && stalled=1
  rm -f "$RUNS/stalled.$$"
  # Another run found the server stalled and replaced it while this one ran.
  [ "$status" != 0 ] && [ -n "$started_under" ] &&
    grep -qxF "$started_under" "$RUNS/replaced" 2>/dev/null && stalled=1
  if [ $stalled = 1 ]; then
    note stalled "$status" "$(took)" "attempt $attempt: $*"
    if [ $attempt = 1 ]; then
      say "$1 did not start in a stalled wine server; running it again in a fresh one"
      attempt=2
      continue
    fi
  elif [ "$status" != 0 ]; then
    note run "$status" "$(took)" "$*"
    # Ended by a signal: the next start checks the prefix.
    [ "$status" -gt 128 ] && : >"$RUNS/check"
  fi
  break
done
exit "$status"
