# view/tests/start_common.sh - shared steps of the start-up GUI tests. A test sources it with
# its arguments EXE PREFIX WORK WINLIST SRC; it sets those variables, makes $WORK/run (the
# program's current folder) and sources tests/harness/gui.sh.
# shellcheck shell=bash
EXE=$(realpath "$1") PREFIX=$(realpath -m "$2") WORK=$(realpath -m "$3")
WINLIST=$(realpath "$4") SRC=$(realpath "$5")
rm -rf "$WORK" && mkdir -p "$WORK/run"
export GUI_DIR=$WORK/gui
. "$SRC/tests/harness/gui.sh"

# fail TEXT: reports, takes a screenshot and ends the test.
fail() {
  echo "FAIL: $*" >&2
  gui_screenshot "$WORK/fail.png" || true
  [ -f "$WORK/log.txt" ] && sed 's/^/  log: /' "$WORK/log.txt" >&2
  exit 1
}

# The windows of the prefix's desktop, one line each (see WindowList.cpp).
windows() { "$KAVRIN_WINE_RUN" "$PREFIX" "$WINLIST" 2>/dev/null | tr -d '\r'; }

# start ARGS...: starts kavrin in $WORK/run with its log going to $WORK/log.txt.
start() {
  # The last instance's screen files go too: a wait on the screen would otherwise be met by
  # what the program before painted.
  rm -f "$WORK/log.txt" "$WORK/log.txt.screen" "$WORK/log.txt.screen.new" "$WORK"/log.txt.screen[0-9]*
  export KAVRIN_TEST_LOG="Z:${WORK//\//\\}\\log.txt"
  # The program's current folder is $WORK/run, where its configuration file lies.
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$@" || fail "cannot start"
  cd "$OLDPWD"
}

# The start-up part of the log has been written.
log_ready() { grep -q '^\[test\] ' "$WORK/log.txt" 2>/dev/null; }

# view_origin [N]: "x,y" of the Nth view window the window tool lists (default the first). The
# tool is a program of its own and may fail on a busy machine: it is asked again until it lists
# the view, for up to $WAIT seconds (60 by default), and a failure is never taken for the origin
# 0,0, where a click lands rows and columns off the cell meant.
view_origin() {
  # shellcheck disable=SC2034 # list and n are read by the command gui_wait_for evaluates
  local n=${1:-1} list view
  # shellcheck disable=SC2016 # evaluated by gui_wait_for
  gui_wait_for 'list=$(windows) && view=$(grep "^1 class=Kavrin " <<<"$list" | sed -n "${n}p") && [ -n "$view" ]' \
    "${WAIT:-60}" || { echo "no view window $n listed" >&2; return 1; }
  view=${view##* rect=}
  echo "${view%,*,*}"
}

# origin_xy [N]: sets ox and oy to the screen position of view window N, or ends the test.
origin_xy() {
  local origin
  origin=$(view_origin "$@") || fail "no view window ${1:-1} listed"
  IFS=, read -r ox oy <<<"$origin"
}

# top_window: the X window on top of every other shown one (xwininfo lists the children of the
# root from the top down); wine's 1x1 helper windows do not count.
top_window() {
  local visible id
  visible=" $(xdotool search --onlyvisible --name '' 2>/dev/null | tr '\n' ' ') "
  xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }' | while read -r id; do
    [[ "$visible" == *" $((id)) "* ]] || continue
    eval "$(xdotool getwindowgeometry --shell "$((id))" 2>/dev/null)" || continue
    [ "${WIDTH:-1}" -gt 1 ] && [ "${HEIGHT:-1}" -gt 1 ] || continue
    echo "$((id))"
    return 0
  done
}
