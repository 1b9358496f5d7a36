#!/usr/bin/env bash
# The Windows till's sizes and start-up, under Wine: the installer's size and the installed folder's,
# then the time from starting the installed brindovel.exe to its window on screen, beside the same for a
# bare Qt window (bare_window.exe, same libraries, same folder), in alternate runs of one session. The
# till shows its window only once its first frame is drawn; the bare window shows it at once.
#
#   bench/windows/startup.sh [RUNS]        after scripts/windows-till; RUNS of each (default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-7}
build=build-windows
installer=$(find "$build" -maxdepth 1 -name 'brindovel-setup-*.exe' | head -1)
[ -n "$installer" ] && [ -f "$build/bin/bare_window.exe" ] || {
  echo "startup: build the Windows till first (scripts/windows-till)" >&2; exit 1; }

state=$(mktemp -d /tmp/brindovel-bench-wine.XXXXXX)
trap 'tests/windows/wine_stop.sh "$state/wine"' EXIT
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
tests/windows/wine_start.sh "$state/wine" "$wine64" > /dev/null
# shellcheck disable=SC1091
source "$state/wine/env"
unset WAYLAND_DISPLAY

"$WINE" "$installer" /S
installed=$("$WINE" winepath -u "$("$WINE" cmd /c echo %LOCALAPPDATA% | tr -d '\r')\\Programs\\Brindovel POS")
cp "$build/bin/bare_window.exe" "$installed/"
echo "installer: $(stat -c %s "$installer") bytes ($(du -h "$installer" | cut -f1))"
echo "installed folder: $(du -sb "$installed" | cut -f1) bytes ($(du -sh "$installed" | cut -f1)), $(find "$installed" -type f | wc -l) files"

# Milliseconds from the start of PROGRAM to its window TITLE on screen; the program is then ended.
time_to_window() {
  local program=$1 title=$2 begin end pid
  begin=$(date +%s%N)
  "$WINE" "$program" > /dev/null 2>&1 &
  pid=$!
  until xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | grep -vq ' 1x1+'; do
    kill -0 "$pid" 2>/dev/null || { echo "startup: $program ended before showing its window" >&2; return 1; }
    sleep 0.01
  done
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  echo $(((end - begin) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One start of each first, not counted: the files come into the system's cache.
time_to_window "$installed/brindovel.exe" brindovel > /dev/null
time_to_window "$installed/bare_window.exe" bare-window > /dev/null
: > "$state/till"; : > "$state/floor"
for _ in $(seq "$runs"); do
  time_to_window "$installed/brindovel.exe" brindovel >> "$state/till"
  time_to_window "$installed/bare_window.exe" bare-window >> "$state/floor"
done
till=$(median < "$state/till")
floor=$(median < "$state/floor")
echo "start to window, median of $runs (min-max): till $till ms ($(sort -n "$state/till" | head -1)-$(sort -n "$state/till" | tail -1)), bare Qt window $floor ms ($(sort -n "$state/floor" | head -1)-$(sort -n "$state/floor" | tail -1))"
echo "ratio till / bare window: $(awk -v a="$till" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')"
