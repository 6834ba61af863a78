#!/bin/sh
# Ploven target server: builds a job and sends every output line to Kavrin.
# usage: ploven-target.sh job pack kavrin-host:port [--clean] [--quiet]
job="$1"; pack="/tmp/$2"; host="${3%:*}"; port="${3##*:}"; shift 3
dir="$HOME/ploven/$job"
case " $* " in *" --clean "*) rm -rf "$HOME/ploven"/* ;; esac
mkdir -p "$dir" && cd "$dir" || exit 9
case "$pack" in *.zip) unzip -q "$pack" ;; *) tar -xzf "$pack" ;; esac
rm -f "$pack"
make 2>&1 | while IFS= read -r line; do
  printf '%s\n' "$line" | nc -u -w0 "$host" "$port"
done
