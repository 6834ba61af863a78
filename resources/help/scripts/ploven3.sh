#!/bin/sh
# Ploven build server: unpacks a job and hands it to the target server.
# usage: ploven-server.sh job target kavrin-host:port [--clean] [--quiet]
set -e
job="$1"; target="$2"; kavrin="$3"; shift 3
[ -n "$job" ] && [ -n "$target" ] && [ -n "$kavrin" ] || { echo "usage: $0 job target kavrin" >&2; exit 9; }
pack=/tmp/ploven-$job.tgz
[ -f "$pack" ] || pack=/tmp/ploven-$job.zip
scp -q "$pack" "$target:/tmp/" && rm -f "$pack"
exec ssh "$target" ploven-target.sh "$job" "$(basename "$pack")" "$kavrin" "$@"
