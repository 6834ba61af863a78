#!/bin/bash
# tools/run.sh [ARGS...] - builds kavrin.exe when needed and starts it under wine with the given
# arguments; starts a virtual display (Xvfb) when no DISPLAY is set. On the user's own display
# the windows are the window manager's, as the desktop's other windows; on the virtual display,
# which has none, wine places, raises and focuses them itself.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${KAVRIN_BUILD:-$ROOT/build}")

"$ROOT/tools/setup.sh"
"$ROOT/tools/deps.sh" "$BUILD"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
    -DKAVRIN_DEPS_PREFIX="$BUILD/deps/prefix" >/dev/null
fi
cmake --build "$BUILD" --target kavrin >/dev/null

xvfb_pid=""
windows=managed
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$numfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$numfile")"
  rm -f "$numfile"
  echo "run: started Xvfb on $DISPLAY (pid $xvfb_pid)"
  windows=unmanaged
fi
# A user's own run: its desktop shortcut and the like go to the user's own folders.
KAVRIN_WINE_HOST_FOLDERS=1 KAVRIN_WINE_WINDOWS=$windows "$ROOT/tools/wine-run.sh" "$BUILD/wineprefix-run" "$BUILD/view/kavrin.exe" "$@"
