#!/usr/bin/env bash
# Prepares what every Windows test of one CTest run shares: a throw-away Wine prefix (its first start
# takes about 15 s, paid once) and a private X server for the tests that open windows, since Wine
# creates no window without a display. STATE then holds:
#   env        the variables run_in_wine.sh exports (WINE, WINESERVER, WINEPREFIX, DISPLAY)
#   xvfb.pid   the X server, for wine_stop.sh
# wine_stop.sh STATE stops both and removes the prefix.
#
# usage: wine_start.sh STATE WINE64
set -euo pipefail
state=$1
wine64=$2
here=$(cd "$(dirname "$0")" && pwd)

"$here/wine_stop.sh" "$state" # what an interrupted run left behind
mkdir -p "$state"
prefix=$(mktemp -d /tmp/brindovel-wine.XXXXXX)
wineserver=$(dirname "$wine64")/wineserver

# A display large enough for a 1920 x 1080 window (1280 x 720 at 150 %).
displayfile=$state/display
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3> "$displayfile" > "$state/xvfb.log" 2>&1 &
echo $! > "$state/xvfb.pid"
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
if [ ! -s "$displayfile" ]; then
  echo "wine_start: the X server did not start" >&2
  cat "$state/xvfb.log" >&2
  exit 1
fi

cat > "$state/env" <<ENV
export WINE=$wine64
export WINESERVER=$wineserver
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export DISPLAY=:$(cat "$displayfile")
ENV
# shellcheck disable=SC1091
source "$state/env"
unset WAYLAND_DISPLAY
# wineboot fills the prefix; a 64-bit-only Wine complains about its 32-bit half, which no test uses.
"$WINE" wineboot --init > "$state/wineboot.log" 2>&1 || true
if [ ! -d "$prefix/drive_c/windows/system32" ]; then
  echo "wine_start: the Wine prefix was not created" >&2
  cat "$state/wineboot.log" >&2
  exit 1
fi
echo "wine_start: prefix $prefix, display $DISPLAY"
