# tests/peers/peers.sh - starts and stops the network test peers; source it.
# start_peer NAME SCRIPT ARGS... : starts SCRIPT (PORTFILE is $work/NAME.port, passed as the
# script's port argument where ARGS holds the word PORTFILE), waits for its port, and sets
# the variable port_NAME. Every peer is stopped by its PID at exit.
PEER_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
peer_pids=()

# Keeps the status it was called with, so that it can stand first in an EXIT trap.
stop_peers() {
  local status=$?
  for pid in "${peer_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${peer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  peer_pids=()
  return $status
}

start_peer() {
  local name=$1 script=$2
  shift 2
  local portfile="$work/$name.port" args=()
  for a in "$@"; do
    if [ "$a" = PORTFILE ]; then args+=("$portfile"); else args+=("$a"); fi
  done
  rm -f "$portfile"
  /usr/bin/python3 "$PEER_DIR/$script" "${args[@]}" >"$work/$name.out" 2>&1 &
  peer_pids+=($!)
  # A minute: python starts slowly on a busy machine.
  for _ in $(seq 1 600); do
    [ -s "$portfile" ] && break
    kill -0 "${peer_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$portfile" ]; then
    echo "peer $name did not start:"; cat "$work/$name.out"
    return 1
  fi
  printf -v "port_$name" '%s' "$(cat "$portfile")"
}
