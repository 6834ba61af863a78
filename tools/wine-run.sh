#!/bin/bash
# tools/wine-run.sh PREFIX EXE [ARGS...] - runs a Windows executable under wine64 in a private
# prefix, creating and preparing the prefix once. Used as the tests' emulator and by run.sh.
set -uo pipefail
export WINEPREFIX=$(realpath -m "${1:?prefix}"); shift
export WINEDEBUG=${KAVRIN_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Pin the code pages (1252/437) and the time zone so that results do not depend on the host.
export TZ=${KAVRIN_TZ:-UTC}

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
  # Wine ships no fonts here; give the names the program asks for fixed-pitch and plain substitutes.
  local fs='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  $reg "$fs" /v Fixedsys /d "Liberation Mono" /f
  $reg "$fs" /v "Courier New" /d "Liberation Mono" /f
  $reg "$fs" /v Courier /d "Liberation Mono" /f
  $reg "$fs" /v Arial /d "Liberation Sans" /f
  wineserver -w
  touch "$WINEPREFIX/.kavrin-prefix-ready"
}

mkdir -p "$(dirname "$WINEPREFIX")"
{
  flock 9
  if [ ! -f "$WINEPREFIX/.kavrin-prefix-ready" ]; then
    prepare_prefix </dev/null >/dev/null 2>"$WINEPREFIX.setup.log" 9>&- || {
      cat "$WINEPREFIX.setup.log" >&2
      exit 1
    }
  fi
  # Start the server and wine's services detached: a service started by a test would keep the
  # test's output pipe open and ctest would wait for it.
  # The server stays KAVRIN_WINESERVER_PERSIST seconds (30 by default) after its last client.
  if wineserver -p"${KAVRIN_WINESERVER_PERSIST:-30}" </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$WINEPREFIX.lock"

# LC_ALL is given to wine only: bash itself would warn about a locale the host lacks.
exec env LC_ALL="${KAVRIN_WINE_LC:-en_US.UTF-8}" wine "$@"
