# view/tests/start_common.sh - shared steps of the start-up GUI tests; sourced after
# tests/harness/gui.sh with EXE, PREFIX, WORK, WINLIST and SRC set.
# shellcheck shell=bash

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
  rm -f "$WORK/log.txt"
  export KAVRIN_TEST_LOG="Z:${WORK//\//\\}\\log.txt"
  # The program's current folder is $WORK/run, where its configuration file lies.
  cd "$WORK/run"
  gui_start_app "$PREFIX" "$EXE" "$@" || fail "cannot start"
  cd "$OLDPWD"
}

# The start-up part of the log has been written.
log_ready() { grep -q '^\[test\] ' "$WORK/log.txt" 2>/dev/null; }

# The loader is still its least form: its own checks are left for the merged tree.
loader_is_least_form() { grep -q "Least forms until the loader exists" "$SRC/view/src/StartupLoad.cpp"; }
