#!/bin/sh
# Ploven compile command for Linux and Mac: the same as ploven.bat.
# usage: ploven.sh [target] [--clean] [--quiet]
# Settings from the environment: PLOVEN_SERVER, PLOVEN_USER, PLOVEN_KAVRIN
# (host:port of the Kavrin that shows the output), PLOVEN_SRC, PLOVEN_TARGET.
set -e
target="${PLOVEN_TARGET:-}"
options=""
for arg in "$@"; do
  case "$arg" in
    --clean|--quiet) options="$options $arg" ;;
    *) target="$arg" ;;
  esac
done
if [ -z "${PLOVEN_SERVER:-}" ]; then
  echo "error: set PLOVEN_SERVER to the name of the build server." >&2
  exit 9
fi
if [ -z "$target" ]; then
  echo "error: no target server given, and PLOVEN_TARGET is not set." >&2
  exit 9
fi
user="${PLOVEN_USER:-$(id -un)}"
kavrin="${PLOVEN_KAVRIN:-$(hostname):21323}"
src="${PLOVEN_SRC:-$PWD}"
job="$user-$(date +%Y%m%d-%H%M%S)"
echo "ploven: job $job for target $target"
pack="$(mktemp /tmp/ploven-XXXXXX.tgz)"
trap 'rm -f "$pack"' EXIT
tar -C "$src" --exclude=build --exclude=.git --exclude=.svn -czf "$pack" .
scp -q "$pack" "$user@$PLOVEN_SERVER:/tmp/ploven-$job.tgz"
if ssh "$user@$PLOVEN_SERVER" ploven-server.sh "$job" "$target" "$kavrin" $options; then
  echo "ploven: job $job done."
else
  code=$?
  echo "ploven: job $job failed with $code, see the network text in Kavrin."
  exit $code
fi
