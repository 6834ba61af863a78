#!/bin/bash
# tools/setup.sh - installs every Debian package the build, the tests and the program need.
# Idempotent: quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64
  xvfb xdotool xclip imagemagick x11-utils
  fonts-liberation fonts-dejavu-core fonts-wine
  nasm cmake ninja-build googletest python3 universal-ctags dpkg-dev locales procps patch xz-utils xxd unzip
  python3-pyftpdlib python3-docx python3-openpyxl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# deb-src entries are needed to fetch the dependency sources with apt-get source
need_src=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
  need_src=1
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  elif [ -f /etc/apt/sources.list ]; then
    $SUDO sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee -a /etc/apt/sources.list >/dev/null
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  echo "setup: installing ${missing[*]:-(source lists only)}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# wine takes the Windows code pages from the locale and decodes arguments and file names with it:
# the locales the tests pin (1252 and 1250) must exist on the host.
if ! locale -a 2>/dev/null | grep -qx 'en_US.utf8' || ! locale -a 2>/dev/null | grep -qx 'pl_PL.utf8'; then
  echo "setup: generating locales en_US.UTF-8 and pl_PL.UTF-8"
  $SUDO sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/; s/^# *\(pl_PL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  grep -qx 'pl_PL.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
