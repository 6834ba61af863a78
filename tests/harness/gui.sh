# tests/harness/gui.sh - drives a Windows program running under wine on a private X display.
#
# Source it from a bash test (set -euo pipefail is fine):
#   . tests/harness/gui.sh
#   gui_start_display
#   gui_start_app "$prefix" "$exe" args...
#   wid=$(gui_wait_window '^Kavrin$')
#   gui_type "$wid" 'text'; gui_key "$wid" Return
#   gui_wait_for '[ "$(gui_clip_read)" = text ]' 10 || gui_fail "clipboard"
# Sourcing installs an EXIT trap that calls gui_cleanup; a test that sets its own EXIT trap
# must call gui_cleanup from it. Every function returns non-zero and prints "gui: ..." to
# stderr on failure. Functions that record state (gui_start_*, gui_clip_offer, gui_wait_exit,
# gui_stop_app, gui_cleanup) must run in the test's own shell, not inside $(...).
#
# Environment:
#   KAVRIN_DISPLAY   use this X display instead of starting Xvfb (to watch a run)
#   KAVRIN_WINE_RUN  wine launcher, default tools/wine-run.sh of this tree
#   GUI_DIR          scratch folder for logs (display.num, xvfb.log, app.log); default a
#                    fresh folder under TMPDIR, removed by gui_cleanup
#   GUI_SCREEN       Xvfb screen geometry, default 1600x1000x24
#   GUI_TYPE_DELAY   milliseconds between keys, default 20
#   GUI_WAIT_FLOOR   seconds every wait for a window, a condition or the program's end lasts at
#                    least before it fails, default 30: a busy machine may take that long, and a
#                    wait that is met returns at once

GUI_XVFB_PID=""     # Xvfb started by gui_start_display
GUI_APP_PID=""      # program started last by gui_start_app
GUI_APP_PIDS=()     # every program started by gui_start_app
GUI_APP_STATUS=""   # exit code seen by gui_wait_exit
GUI_PREFIXES=()     # wine prefixes used, their servers are ended by gui_stop_app
GUI_CLIP_PID=""     # xclip offering text
GUI_WATCHDOG_PID="" # cleans up if the test itself is killed
GUI_DIR_OWNED=0
GUI_DIR=${GUI_DIR:-}
KAVRIN_WINE_RUN=${KAVRIN_WINE_RUN:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/wine-run.sh}

# gui_program_args "$@": the arguments KAVRIN_EXE WINE_PREFIX WORKDIR of a GUI test of the
# program; sets EXE, PREFIX and WORK (made when missing). Wrong arguments: usage and exit 2.
gui_program_args() {
  if [ $# -ne 3 ]; then
    echo "usage: $0 KAVRIN_EXE WINE_PREFIX WORKDIR" >&2
    exit 2
  fi
  [ -f "$1" ] || { echo "$0: no program $1" >&2; exit 2; }
  EXE=$(realpath "$1")
  PREFIX=$(realpath -m "$2")
  mkdir -p "$3"
  WORK=$(realpath "$3")
}

gui_fail() {
  echo "gui: $*" >&2
  return 1
}

# gui_now_ms: milliseconds since the epoch. EPOCHREALTIME uses the locale's decimal mark.
gui_now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# Seconds ("3", "0.5") to milliseconds.
_gui_ms() {
  local s=$1 frac=""
  [[ $s == *.* ]] && frac=${s#*.}
  frac=${frac}000
  s=${s%%.*}
  echo $((${s:-0} * 1000 + 10#${frac:0:3}))
}

# The deadline of a wait of SECONDS from now, in milliseconds: at least GUI_WAIT_FLOOR seconds
# unless SECONDS is 0 (a look without waiting).
_gui_deadline() {
  local ms floor
  ms=$(_gui_ms "$1")
  floor=$(_gui_ms "${GUI_WAIT_FLOOR:-30}")
  [ "$ms" -gt 0 ] && [ "$ms" -lt "$floor" ] && ms=$floor
  echo $(($(gui_now_ms) + ms))
}

# True while PID runs; a zombie counts as ended.
_gui_alive() {
  local stat
  [ -n "${1:-}" ] || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# Ends PID: TERM, then KILL after TIMEOUT seconds; reaps it when it is our child.
_gui_kill() {
  local pid=$1 end
  [ -n "$pid" ] || return 0
  if _gui_alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    end=$(($(gui_now_ms) + $(_gui_ms "${2:-5}")))
    while _gui_alive "$pid" && [ "$(gui_now_ms)" -lt "$end" ]; do sleep 0.05; done
    if _gui_alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  wait "$pid" 2>/dev/null || true
}

_gui_make_dir() {
  [ -n "$GUI_DIR" ] && { mkdir -p "$GUI_DIR"; return; }
  GUI_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kavrin-gui.XXXXXX") || return 1
  GUI_DIR_OWNED=1
}

# Writes what the watchdog must end should the test be killed without running its traps.
_gui_save_state() {
  [ -n "$GUI_DIR" ] || return 0
  {
    printf 'pids=(%s)\n' "$GUI_CLIP_PID ${GUI_APP_PIDS[*]} $GUI_XVFB_PID"
    printf 'prefixes=('
    [ ${#GUI_PREFIXES[@]} = 0 ] || printf '%q ' "${GUI_PREFIXES[@]}"
    printf ')\n'
    printf 'dir=%q owned=%s\n' "$GUI_DIR" "$GUI_DIR_OWNED"
  } >"$GUI_DIR/state.tmp" && mv -f "$GUI_DIR/state.tmp" "$GUI_DIR/state"
}

_gui_start_watchdog() {
  _gui_alive "$GUI_WATCHDOG_PID" && return 0
  local parent=$$ state=$GUI_DIR/state
  # shellcheck disable=SC1090,SC2154 # the state file defines pids, prefixes, dir and owned
  (
    set +eu
    nap=""
    trap '' INT HUP
    # Ended by gui_cleanup: take the sleep along rather than leave it behind.
    trap 'kill "$nap"; exit 0' TERM
    while kill -0 "$parent" 2>/dev/null; do
      sleep 1 &
      nap=$!
      wait "$nap"
    done
    [ -f "$state" ] || exit 0
    . "$state"
    for pid in "${pids[@]}"; do kill -KILL "$pid"; done
    # An empty WINEPREFIX would mean the user's default prefix.
    for p in "${prefixes[@]}"; do [ -n "$p" ] && "$KAVRIN_WINE_RUN" "$p" --end; done
    [ "$owned" = 1 ] && rm -rf "$dir"
  ) </dev/null >/dev/null 2>&1 &
  GUI_WATCHDOG_PID=$!
}

# gui_start_display: starts Xvfb unless KAVRIN_DISPLAY names a display or ours runs already;
# exports DISPLAY.
gui_start_display() {
  if [ -n "${KAVRIN_DISPLAY:-}" ]; then
    export DISPLAY=$KAVRIN_DISPLAY
    return 0
  fi
  _gui_alive "$GUI_XVFB_PID" && return 0
  _gui_make_dir || return 1
  local num=$GUI_DIR/display.num end
  : >"$num"
  # -displayfd picks a free display number and writes it once the server accepts clients.
  Xvfb -displayfd 3 -screen 0 "${GUI_SCREEN:-1600x1000x24}" -nolisten tcp -noreset \
    3>"$num" </dev/null >"$GUI_DIR/xvfb.log" 2>&1 &
  GUI_XVFB_PID=$!
  _gui_save_state
  _gui_start_watchdog
  end=$(($(gui_now_ms) + 10000))
  until grep -qx '[0-9][0-9]*' "$num"; do
    _gui_alive "$GUI_XVFB_PID" || gui_fail "Xvfb ended: $(tail -n3 "$GUI_DIR/xvfb.log")" || return 1
    [ "$(gui_now_ms)" -lt "$end" ] || gui_fail "Xvfb gave no display number in 10 s" || return 1
    sleep 0.05
  done
  DISPLAY=:$(<"$num")
  export DISPLAY
}

# gui_start_app PREFIX EXE [ARGS...]: runs EXE through wine-run.sh in the background;
# output goes to $GUI_DIR/app.log, the PID to GUI_APP_PID. The first start in a prefix ends
# the wine server running there: the prefix must not be in use by anything else.
gui_start_app() {
  [ $# -ge 2 ] || gui_fail "usage: gui_start_app PREFIX EXE [ARGS...]" || return 1
  [ -n "${DISPLAY:-}" ] || gui_fail "no display: call gui_start_display first" || return 1
  local prefix p
  prefix=$(realpath -m "$1") || return 1
  shift
  _gui_make_dir || return 1
  for p in "${GUI_PREFIXES[@]}"; do [ "$p" = "$prefix" ] && break; done
  if [ "${p:-}" != "$prefix" ]; then
    # A server left in the prefix by an earlier run holds explorer, the owner of the desktop
    # and the clipboard, on that run's display or on none; windows then fail to open.
    "$KAVRIN_WINE_RUN" "$prefix" --end </dev/null >/dev/null 2>&1 || true
    GUI_PREFIXES+=("$prefix")
  fi
  # The pointer goes to the screen's corner, outside the window about to open: a window that
  # opens under the pointer gets a mouse move, and the text under it names the frame (a help
  # text would retitle it before a test finds it by its own title).
  xdotool mousemove 0 0 >/dev/null 2>&1 || true
  "$KAVRIN_WINE_RUN" "$prefix" "$@" </dev/null >>"$GUI_DIR/app.log" 2>&1 &
  GUI_APP_PID=$!
  GUI_APP_PIDS+=("$GUI_APP_PID")
  GUI_APP_STATUS=""
  _gui_save_state
  _gui_start_watchdog
}

# gui_wait_window TITLE_REGEX [TIMEOUT]: prints the id of the topmost visible window whose
# title matches; fails early when the program ends first. TIMEOUT defaults to 30 s, which
# covers creating a wine prefix.
gui_wait_window() {
  local re=${1:?title regex} end wid
  end=$(_gui_deadline "${2:-30}")
  while :; do
    wid=$(xdotool search --onlyvisible --name "$re" 2>/dev/null | tail -n1) || true
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    if [ -n "$GUI_APP_PID" ] && ! _gui_alive "$GUI_APP_PID"; then
      gui_fail "program ended before window '$re' appeared (gui_wait_exit gives its exit" \
        "code); log: $(tail -n5 "$GUI_DIR/app.log" 2>/dev/null)" || return 1
    fi
    [ "$(gui_now_ms)" -lt "$end" ] || gui_fail "no window '$re' after ${2:-30} s" || return 1
    sleep 0.1
  done
}

# gui_focus WID: gives WID the keyboard focus and waits until it has it.
gui_focus() {
  timeout 30 xdotool windowfocus --sync "${1:?window id}" >/dev/null 2>&1 ||
    gui_fail "cannot focus window $1"
}

# gui_refocus WID: takes the X focus to the root window and gives it back to WID. Wine
# activates a window when the X focus comes to it; a window that kept the X focus while wine
# activated another one (a popup that closed) gets no new focus event from gui_focus, and keys
# sent to it reach whatever wine holds active.
gui_refocus() {
  local root
  root=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)
  [ -n "$root" ] && timeout 30 xdotool windowfocus --sync "$root" >/dev/null 2>&1
  gui_focus "${1:?window id}"
}

# gui_type WID TEXT: focuses WID and types TEXT.
gui_type() {
  gui_focus "${1:?window id}" || return 1
  xdotool type --delay "${GUI_TYPE_DELAY:-20}" -- "${2?text}" || gui_fail "typing into $1 failed"
}

# gui_key WID KEYS...: focuses WID and presses each key (xdotool names: Return, ctrl+v, F5).
gui_key() {
  local wid=${1:?window id}
  shift
  gui_focus "$wid" || return 1
  xdotool key --delay "${GUI_TYPE_DELAY:-20}" -- "$@" || gui_fail "keys $* to $wid failed"
}

# gui_popups [CLASS]: the popup menus the program shows now, a window id a line. Wine shows each
# popup of the menu bar as an X window of its own, of the program's class (default kavrin.exe)
# and without a title.
gui_popups() {
  local w
  for w in $(xdotool search --onlyvisible --class "${1:-kavrin\.exe}" 2>/dev/null); do
    [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] || echo "$w"
  done
}

# gui_clip_read: prints the clipboard text as is; fails when nobody offers text.
gui_clip_read() {
  timeout 30 xclip -o -selection clipboard 2>/dev/null
}

# gui_clip_offer TEXT: puts TEXT on the clipboard (held by an xclip until gui_cleanup or until
# the program sets the clipboard) and waits until it can be read back.
gui_clip_offer() {
  local text=${1?text}
  _gui_make_dir || return 1
  _gui_kill "$GUI_CLIP_PID" 1
  printf '%s' "$text" >"$GUI_DIR/clip-offer.txt"
  # -quiet keeps xclip in the foreground, so $! is the process that holds the selection.
  xclip -quiet -selection clipboard -i "$GUI_DIR/clip-offer.txt" \
    </dev/null >>"$GUI_DIR/xclip.log" 2>&1 &
  GUI_CLIP_PID=$!
  _gui_save_state
  # shellcheck disable=SC2016 # evaluated by gui_wait_for
  gui_wait_for '[ "$(gui_clip_read)" = "$text" ]' 5 || gui_fail "clipboard does not offer '$text'"
}

# gui_clip_offer_files PATH...: puts the files on the clipboard as a file manager copies them
# (a text/uri-list of file:// URLs, which wine offers the program as a file drop, CF_HDROP),
# held like gui_clip_offer's text, and waits until the list can be read back.
gui_clip_offer_files() {
  local path
  _gui_make_dir || return 1
  _gui_kill "$GUI_CLIP_PID" 1
  : >"$GUI_DIR/clip-files.txt"
  for path in "$@"; do printf 'file://%s\r\n' "$path" >>"$GUI_DIR/clip-files.txt"; done
  xclip -quiet -selection clipboard -t text/uri-list -i "$GUI_DIR/clip-files.txt" \
    </dev/null >>"$GUI_DIR/xclip.log" 2>&1 &
  GUI_CLIP_PID=$!
  _gui_save_state
  # shellcheck disable=SC2016 # evaluated by gui_wait_for
  gui_wait_for 'timeout 30 xclip -o -selection clipboard -t text/uri-list 2>/dev/null | cmp -s - "$GUI_DIR/clip-files.txt"' 5 ||
    gui_fail "clipboard does not offer the files $*"
}

# gui_edit_text TOOL TITLE: the text of the edit box of the window titled TITLE in the prefix,
# as the window tool TOOL (kavrin_windows.exe) reads it; empty when there is none.
gui_edit_text() {
  "$KAVRIN_WINE_RUN" "$PREFIX" "$1" 2>/dev/null | tr -d '\r' |
    awk -v t="$2" '/^0 / { top = index($0, "text=" t " rect=") > 0 } top && /^1 class=Edit / { sub(/^1 class=Edit text=/, ""); sub(/ rect=.*/, ""); print; exit }'
}

# gui_find_notepad PATTERN: GUI_NOTEPAD_PID becomes the PID of a notepad.exe of the prefix whose
# command line matches PATTERN (an extended regular expression); false while there is none.
# Only that process is stopped afterwards, by its PID.
gui_find_notepad() {
  local pid
  GUI_NOTEPAD_PID=""
  for pid in $(pgrep -f 'notepad\.exe' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$PREFIX" &&
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qE "$1"; then
      GUI_NOTEPAD_PID=$pid
      return 0
    fi
  done
  return 1
}

# gui_screenshot FILE [WID]: saves the whole screen, or only window WID, as an image.
gui_screenshot() {
  import -window "${2:-root}" "${1:?file}" 2>/dev/null || gui_fail "screenshot into $1 failed"
}

# gui_wait_for CMD [TIMEOUT [INTERVAL]]: evaluates CMD until it succeeds; fails after TIMEOUT
# seconds (default 10). Polls every INTERVAL seconds (default 0.1).
gui_wait_for() {
  # Odd local names: CMD is evaluated here and may use the caller's variables.
  local _gui_cmd=${1:?command} _gui_end
  _gui_end=$(_gui_deadline "${2:-10}")
  until eval "$_gui_cmd"; do
    [ "$(gui_now_ms)" -lt "$_gui_end" ] || return 1
    sleep "${3:-0.1}"
  done
}

# gui_logs_after LOG TEXT CMD...: runs CMD, then waits until one more line of LOG (the program's
# test log, renewed at every paint) holds TEXT than before it. A message the status line shows
# for half a second is read this way: a busy machine may paint it over before a check of the
# screen comes.
gui_logs_after() {
  local _gui_log=${1:?log} _gui_text=${2:?text} _gui_before
  shift 2
  _gui_before=$(_gui_log_count "$_gui_log" "$_gui_text")
  "$@" || return 1
  gui_wait_for '[ "$(_gui_log_count "$_gui_log" "$_gui_text")" -gt "$_gui_before" ]' 60
}
_gui_log_count() {
  local n
  n=$(grep -cF -- "$2" "$1" 2>/dev/null)
  echo "${n:-0}"
}

# gui_window_sum WID: a checksum of what window WID shows now ("" when it cannot be read).
gui_window_sum() {
  local sum
  # A window that is gone gives no picture, and no sum: the sum of nothing would look settled.
  sum=$(set -o pipefail; import -window "${1:?window id}" rgb:- 2>/dev/null | md5sum) || return 0
  [ "${sum%% *}" = d41d8cd98f00b204e9800998ecf8427e ] || echo "${sum%% *}"
}

# gui_wait_settled WID [TIMEOUT [BEFORE]]: waits until window WID shows the same picture in two
# looks 0.2 s apart, its paint done; with BEFORE (a gui_window_sum taken before the keys or
# clicks), until it also differs from that. Fails after TIMEOUT seconds (default 10, at least
# GUI_WAIT_FLOOR).
gui_wait_settled() {
  local wid=${1:?window id} before=${3:-} end last="" now
  end=$(_gui_deadline "${2:-10}")
  while :; do
    now=$(gui_window_sum "$wid")
    if [ -n "$now" ] && [ "$now" = "$last" ] && [ "$now" != "$before" ]; then return 0; fi
    last=$now
    [ "$(gui_now_ms)" -lt "$end" ] || gui_fail "window $wid did not settle${before:+ on a new picture}" ||
      return 1
    sleep 0.2
  done
}

# gui_wait_popup_settled [TIMEOUT]: waits until the newest popup menu of the program shows the
# same picture in two looks 0.2 s apart. The popup is looked up again at each look: a menu bar
# moving to the next menu replaces its popup, and the one seen first may be gone by the next look.
gui_wait_popup_settled() {
  local end last="" now popup
  end=$(_gui_deadline "${1:-10}")
  while :; do
    popup=$(gui_popups | tail -n1)
    now=""
    [ -z "$popup" ] || now=$(gui_window_sum "$popup")
    [ -n "$now" ] && now="$popup:$now"
    if [ -n "$now" ] && [ "$now" = "$last" ]; then return 0; fi
    last=$now
    [ "$(gui_now_ms)" -lt "$end" ] || gui_fail "no popup menu settled" || return 1
    sleep 0.2
  done
}

# gui_wait_exit [TIMEOUT]: waits until the program started last ends; sets GUI_APP_STATUS to
# its exit code. Fails when it still runs after TIMEOUT seconds (default 10).
gui_wait_exit() {
  [ -n "$GUI_APP_PID" ] || gui_fail "no program started" || return 1
  [ -z "$GUI_APP_STATUS" ] || return 0
  local end status=0
  end=$(_gui_deadline "${1:-10}")
  while _gui_alive "$GUI_APP_PID"; do
    [ "$(gui_now_ms)" -lt "$end" ] || gui_fail "program $GUI_APP_PID still runs after ${1:-10} s" ||
      return 1
    sleep 0.05
  done
  wait "$GUI_APP_PID" || status=$?
  GUI_APP_STATUS=$status
  # Reaped: the number may belong to any process from now on, and must not be ended later.
  local keep=() pid
  for pid in "${GUI_APP_PIDS[@]}"; do [ "$pid" = "$GUI_APP_PID" ] || keep+=("$pid"); done
  GUI_APP_PIDS=("${keep[@]}")
  _gui_save_state
}

# gui_stop_app: ends every program started here, then the wine servers of their prefixes
# (and with them services and explorer, which hold the display and the clipboard).
gui_stop_app() {
  local pid p
  for pid in "${GUI_APP_PIDS[@]}"; do
    if [ "$pid" = "$GUI_APP_PID" ] && [ -z "$GUI_APP_STATUS" ] && ! _gui_alive "$pid"; then
      gui_wait_exit 0 || true
    fi
    _gui_kill "$pid" 3
  done
  GUI_APP_PIDS=()
  for p in "${GUI_PREFIXES[@]}"; do
    "$KAVRIN_WINE_RUN" "$p" --end </dev/null >/dev/null 2>&1 || true
  done
  GUI_PREFIXES=()
  _gui_save_state
}

# gui_cleanup: ends what this library started (programs, wine servers, xclip, Xvfb) and
# removes its scratch folder; returns the status it was called with, so that as the EXIT
# trap it keeps the test's exit code. Safe to call more than once.
gui_cleanup() {
  local status=$?
  _gui_kill "$GUI_CLIP_PID" 1
  GUI_CLIP_PID=""
  gui_stop_app
  _gui_kill "$GUI_XVFB_PID" 5
  GUI_XVFB_PID=""
  _gui_kill "$GUI_WATCHDOG_PID" 1
  GUI_WATCHDOG_PID=""
  if [ "$GUI_DIR_OWNED" = 1 ] && [ -n "$GUI_DIR" ]; then
    rm -rf "$GUI_DIR"
    GUI_DIR=""
    GUI_DIR_OWNED=0
  fi
  return "$status"
}

trap gui_cleanup EXIT
# Signals end the test through exit, so the EXIT trap runs.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
