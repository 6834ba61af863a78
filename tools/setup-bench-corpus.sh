#!/bin/bash
# tools/setup-bench-corpus.sh - builds the benchmark corpus from Debian's linux-source-6.1 (the
# package is installed with apt when missing): every .c and .h file of the tree concatenated in
# name order and cut at a line end at 400 MiB ("one.txt"), and the same bytes split at line ends
# into 200 files of about 2 MiB ("files/part-NNN.txt"). Idempotent: a finished corpus is kept.
#   KAVRIN_CORPUS  where the corpus goes (default /var/tmp/kavrin-bench-corpus)
# Prints the corpus folder on its last line.
set -euo pipefail
CORPUS=${KAVRIN_CORPUS:-/var/tmp/kavrin-bench-corpus}
TOTAL=$((400 * 1024 * 1024))
PARTS=200

mkdir -p "$CORPUS"
exec 9>"$CORPUS/.lock"
flock 9
if [ -f "$CORPUS/.done" ]; then
  echo "$CORPUS"
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
tarball=$(ls /usr/src/linux-source-6.1.tar.* 2>/dev/null | head -1 || true)
if [ -z "$tarball" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y --no-install-recommends linux-source-6.1 >/dev/null || {
    $SUDO apt-get update -qq && $SUDO apt-get install -y --no-install-recommends linux-source-6.1 >/dev/null
  }
  tarball=$(ls /usr/src/linux-source-6.1.tar.* | head -1)
fi

work="$CORPUS/.tree"
rm -rf "$work"
mkdir -p "$work"
tar -xf "$tarball" -C "$work" --wildcards '*.c' '*.h'
# Name order in the C locale, so every machine builds the same bytes; head ends the pipe early.
find "$work" -type f \( -name '*.c' -o -name '*.h' \) -print0 | LC_ALL=C sort -z >"$CORPUS/names"
{ xargs -0 cat <"$CORPUS/names" || true; } | head -c "$TOTAL" >"$CORPUS/one.raw"
# Cut at the last line end.
python3 - "$CORPUS" "$PARTS" <<'PY'
import os, sys
corpus, parts = sys.argv[1], int(sys.argv[2])
data = open(os.path.join(corpus, "one.raw"), "rb").read()
data = data[: data.rfind(b"\n") + 1]
with open(os.path.join(corpus, "one.txt"), "wb") as f:
    f.write(data)
folder = os.path.join(corpus, "files")
os.makedirs(folder, exist_ok=True)
for name in os.listdir(folder):
    os.remove(os.path.join(folder, name))
step = len(data) // parts
start = 0
for i in range(parts):
    end = len(data) if i == parts - 1 else data.rfind(b"\n", start, start + step) + 1
    with open(os.path.join(folder, "part-%03d.txt" % i), "wb") as f:
        f.write(data[start:end])
    start = end
print("corpus: %d bytes, %d lines, %d files" % (len(data), data.count(b"\n"), parts), file=sys.stderr)
PY
rm -rf "$work" "$CORPUS/one.raw" "$CORPUS/names"
touch "$CORPUS/.done"
echo "$CORPUS"
