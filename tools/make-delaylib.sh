#!/bin/bash
# tools/make-delaylib.sh OUT DLL NM DLLTOOL IMPORTLIB - a delay-import library for DLL with every
# function of its import library: a program linked against it loads the DLL at its first call.
set -euo pipefail
out=$1 dll=$2 nm=$3 dlltool=$4 importlib=$5
def="$out.def"
{
  echo "LIBRARY $dll.dll"
  echo "EXPORTS"
  "$nm" "$importlib" 2>/dev/null | sed -n 's/^[0-9a-f]* I __imp_\(.*\)$/\1/p' | sort -u
} >"$def"
"$dlltool" -d "$def" -D "$dll.dll" -y "$out"
