#!/usr/bin/env bash
# Stops what cups_start.sh STATE started and removes its folders. Only processes whose pid file is in
# STATE and whose command line is still the one started there are stopped.
set -uo pipefail
state=$1
[ -d "$state" ] || exit 0
root=$(cat "$state/root" 2>/dev/null || true)

# Running, and not merely a finished process waiting for its parent to collect it.
running() {
  local status
  status=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)
  [ -n "$status" ] && [ "$status" != Z ]
}

stop() {
  local pid=$1 expected=$2
  running "$pid" || return 0
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q -- "$expected" || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do running "$pid" || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

for pidfile in "$state"/*.pid; do
  [ -f "$pidfile" ] || continue
  if [ -n "$root" ]; then stop "$(cat "$pidfile")" "$root"; fi
  rm -f "$pidfile"
done
case "$root" in
  /tmp/brindovel-cups.*) rm -rf "$root" ;;
esac
rm -rf "$state"
