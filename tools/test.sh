#!/bin/bash
# tools/test.sh [--quick] [BUILD_DIR] [CTEST_OPTIONS...] - installs what is missing, builds the
# dependencies, the program and its tests, and runs every test under wine. Exits non-zero on any
# failure. --quick skips the set-up and dependency stages once the build folder holds the built
# dependencies; CTEST_OPTIONS (anything beginning with "-", such as -L editor or -R kavrin_edit)
# choose the tests to run.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
quick=0
build_arg=""
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -*) ctest_args+=("$arg") ;;
    *)
      if [ -z "$build_arg" ] && [ ${#ctest_args[@]} = 0 ]; then build_arg=$arg; else ctest_args+=("$arg"); fi
      ;;
  esac
done
BUILD=$(realpath -m "${build_arg:-${KAVRIN_BUILD:-$ROOT/build}}")
JOBS=${KAVRIN_JOBS:-$(nproc)}

stage_start=0
stage() { stage_start=$(date +%s); echo "== $1"; }
stage_end() { echo "   $1 took $(( $(date +%s) - stage_start )) s"; }
total_start=$(date +%s)

if [ $quick = 1 ] && [ -f "$BUILD/CMakeCache.txt" ] && [ -d "$BUILD/deps/prefix/lib" ]; then
  echo "== setup and dependencies: in place (--quick)"
else
  stage "setup"; "$ROOT/tools/setup.sh"; stage_end "setup"
  stage "dependencies"; "$ROOT/tools/deps.sh" "$BUILD"; stage_end "dependencies"
fi
stage "configure"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
  -DKAVRIN_DEPS_PREFIX="$BUILD/deps/prefix" >/dev/null
stage_end "configure"
stage "build"; cmake --build "$BUILD" -j"$JOBS"; stage_end "build"
stage "test"
# Everything the tests make goes into the build folder, their scratch folders too. One folder
# for the whole run: wine keeps the socket of a prefix's server under TMPDIR, and every run in
# a prefix must find the same server.
export TMPDIR="$BUILD/tmp"
mkdir -p "$TMPDIR"
# One wine server lives through the whole test run instead of ending between tests; it is ended
# after the run.
export KAVRIN_WINESERVER_PERSIST=900
# tools/wine-run.sh logs every failing run of a prefix (step, exit status, time taken) and the
# start checks it made after a run was killed; the logs cover this test run only.
wine_logs=("$BUILD/wineprefix.wine-run.log" "$BUILD/wineprefix-gui.wine-run.log")
for log in "${wine_logs[@]}"; do : >"$log"; done
# The console tests' prefix is made before the first test: making it takes from 15 s on a quiet
# machine to minutes on a busy one, which the first test that runs in it would otherwise spend
# inside its own waits. (The window tests make theirs through the harness.)
"$ROOT/tools/wine-run.sh" "$BUILD/wineprefix" cmd /c exit </dev/null >/dev/null 2>&1 ||
  echo "   the wine prefix did not start a process; its tests will say more"
set +e
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS" --timeout 1500 ${ctest_args[@]+"${ctest_args[@]}"})
rc=$?
WINEPREFIX="$BUILD/wineprefix" wineserver -k </dev/null >/dev/null 2>&1 || true
set -e
for log in "${wine_logs[@]}"; do
  # Stalled starts and killed runs are always shown; every failing run when a test failed.
  if [ $rc != 0 ]; then
    lines=$(cat "$log")
  else
    lines=$(grep -E ' step (start-check|recovered|stalled|killed|timeout) ' "$log" || true)
  fi
  [ -z "$lines" ] || { echo "== wine runs in $(basename "${log%.wine-run.log}"):"; echo "$lines"; }
done
stage_end "test"
echo "== total $(( $(date +%s) - total_start )) s"
exit $rc
