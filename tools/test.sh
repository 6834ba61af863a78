#!/bin/bash
# tools/test.sh [BUILD_DIR] - installs what is missing, builds the dependencies, the program and
# its tests, and runs every test under wine. Exits non-zero on any failure.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-${KAVRIN_BUILD:-$ROOT/build}}")
JOBS=${KAVRIN_JOBS:-$(nproc)}

stage_start=0
stage() { stage_start=$(date +%s); echo "== $1"; }
stage_end() { echo "   $1 took $(( $(date +%s) - stage_start )) s"; }
total_start=$(date +%s)

stage "setup"; "$ROOT/tools/setup.sh"; stage_end "setup"
stage "dependencies"; "$ROOT/tools/deps.sh" "$BUILD"; stage_end "dependencies"
stage "configure"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
  -DKAVRIN_DEPS_PREFIX="$BUILD/deps/prefix" >/dev/null
stage_end "configure"
stage "build"; cmake --build "$BUILD" -j"$JOBS"; stage_end "build"
stage "test"
# One wine server lives through the whole test run instead of ending between tests; it is ended
# after the run.
export KAVRIN_WINESERVER_PERSIST=900
set +e
# A test that fails is run once more: one test start failed once without a trace and never
# again; the first failure stays in the output.
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS" --timeout 600 --repeat until-pass:2)
rc=$?
WINEPREFIX="$BUILD/wineprefix" wineserver -k </dev/null >/dev/null 2>&1 || true
set -e
stage_end "test"
echo "== total $(( $(date +%s) - total_start )) s"
exit $rc
