#!/usr/bin/env bash
# Stops what wine_start.sh STATE started: the Wine server of its prefix, its X server, and removes the
# prefix. Only the processes named in STATE are stopped.
set -uo pipefail
state=$1
[ -d "$state" ] || exit 0
if [ -f "$state/env" ]; then
  # shellcheck disable=SC1091
  source "$state/env"
  "$WINESERVER" -k 2> /dev/null || true
  "$WINESERVER" -w 2> /dev/null || true
  case "$WINEPREFIX" in
    /tmp/brindovel-wine.*) rm -rf "$WINEPREFIX" ;;
  esac
fi
if [ -f "$state/xvfb.pid" ]; then
  pid=$(cat "$state/xvfb.pid")
  if tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null | grep -q '^Xvfb -displayfd'; then
    kill "$pid" 2> /dev/null || true
  fi
fi
rm -rf "$state"
