#!/bin/bash
# tools/deps.sh BUILD_DIR - builds libpng, libjpeg-turbo and minizip for mingw-w64 into
# BUILD_DIR/deps/prefix (static). zlib is Debian's libz-mingw-w64-dev. Sources come from
# Debian's source packages; nothing of them is committed.
set -euo pipefail
BUILD_DIR=$(realpath -m "${1:?build dir}")
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEPS=$BUILD_DIR/deps
PREFIX=$DEPS/prefix
STAMP=$PREFIX/.deps-v1
[ -f "$STAMP" ] && exit 0

mkdir -p "$DEPS/src" "$PREFIX/lib" "$PREFIX/include"
cd "$DEPS/src"
TC=$ROOT/cmake/toolchain-mingw64.cmake
ZLIB_ARGS=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
JOBS=$(nproc)

fetch() { # fetch SOURCE_PACKAGE GLOB
  if ! ls -d $2 >/dev/null 2>&1; then
    apt-get source -qq --download-only --tar-only "$1" >/dev/null 2>&1 || apt-get source -qq --download-only "$1" >/dev/null
  fi
}

# libpng
fetch libpng1.6 'libpng1.6_*.orig.tar.*'
rm -rf libpng && mkdir libpng && tar -xf libpng1.6_*.orig.tar.* -C libpng --strip-components=1
cmake -Wno-dev -S libpng -B libpng/build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF "${ZLIB_ARGS[@]}" >/dev/null
cmake --build libpng/build -j"$JOBS" >/dev/null
cmake --install libpng/build >/dev/null

# libjpeg-turbo (6b API)
fetch libjpeg-turbo 'libjpeg-turbo_*.orig.tar.*'
rm -rf libjpeg && mkdir libjpeg && tar -xf libjpeg-turbo_*.orig.tar.* -C libjpeg --strip-components=1
cmake -Wno-dev -S libjpeg -B libjpeg/build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON >/dev/null
cmake --build libjpeg/build -j"$JOBS" >/dev/null
cmake --install libjpeg/build >/dev/null

# minizip 1.1 with Debian's patches
if ! ls -d minizip-*/ >/dev/null 2>&1; then
  apt-get source -qq --download-only minizip >/dev/null 2>&1
fi
rm -rf minizip && mkdir minizip
orig=$(ls minizip_*.orig.tar.* | head -1)
tar -xf "$orig" -C minizip --strip-components=1
deb=$(ls minizip_*.debian.tar.* 2>/dev/null | head -1 || true)
if [ -n "$deb" ]; then
  tar -xf "$deb" -C minizip
  if [ -f minizip/debian/patches/series ]; then
    while read -r p; do
      case "$p" in ''|'#'*) continue;; esac
      patch -d minizip -p1 -s < "minizip/debian/patches/$p"
    done < minizip/debian/patches/series
  fi
fi
MZ=minizip
[ -f "$MZ/unzip.c" ] || MZ=$(dirname "$(find minizip -name unzip.c | head -1)")
# unzip.c force-defines NOUNCRYPT, which makes unzOpenCurrentFilePassword fail: drop that default.
sed -i 's/^[[:space:]]*#[[:space:]]*define NOUNCRYPT[[:space:]]*$//' "$MZ/unzip.c"
grep -q "define NOUNCRYPT" "$MZ/unzip.c" && { echo "deps: NOUNCRYPT default still present" >&2; exit 1; }
mkdir -p "$PREFIX/include/minizip"
objs=()
for f in ioapi unzip zip iowin32; do
  x86_64-w64-mingw32-gcc-posix -O2 -w -c "$MZ/$f.c" -I"$MZ" -I/usr/x86_64-w64-mingw32/include -o "$DEPS/src/mz_$f.o"
  objs+=("$DEPS/src/mz_$f.o")
done
rm -f "$PREFIX/lib/libminizip.a"
x86_64-w64-mingw32-gcc-ar-posix rcs "$PREFIX/lib/libminizip.a" "${objs[@]}"
cp "$MZ"/{ioapi.h,unzip.h,zip.h,iowin32.h} "$PREFIX/include/minizip/"
[ -f "$MZ/crypt.h" ] && cp "$MZ/crypt.h" "$PREFIX/include/minizip/"

touch "$STAMP"
