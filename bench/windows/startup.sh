#!/usr/bin/env bash
# The Windows till's sizes and start-up, under Wine: the installer's size and the installed folder's,
# then the time from starting the installed brindovel.exe to its first frame on screen, beside the same
# for a bare Qt window (bare_window.exe, same libraries, same folder), in alternate runs of one session.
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
echo "installer: $(stat -c %s "$installer") bytes ($(du -h "$installer" | cut -f1))"
echo "installed folder: $(du -sb "$installed" | cut -f1) bytes ($(du -sh "$installed" | cut -f1)), $(find "$installed" -type f | wc -l) files"
cp "$build/bin/bare_window.exe" "$installed/"

# The X window of that title once its content is drawn: before its first frame the window is one flat
# colour (the till shows it cloaked, which Wine does not do), after it the picture holds text.
drawn_window() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | grep -v ' 1x1+' | awk '{ print $1 }' | head -1)
  [ -n "$id" ] || return 1
  [ "$(xwd -id "$id" -silent 2>/dev/null | xwdtopnm 2>/dev/null | ppmhist -noheader 2>/dev/null | wc -l)" -gt 8 ]
}

# Milliseconds from the start of PROGRAM to the first look at its window TITLE that shows it drawn (one
# look takes about 50 ms); the program is then ended and Wine with it, so that every start is a cold
# one. Fails when the program ends first or shows nothing within 60 s.
one_start() {
  local program=$1 title=$2 begin end pid
  begin=$(date +%s%N)
  "$WINE" "$program" > "$state/run.log" 2>&1 &
  pid=$!
  while true; do
    end=$(date +%s%N)
    drawn_window "$title" && break
    if ! kill -0 "$pid" 2>/dev/null || [ $(((end - begin) / 1000000000)) -ge 60 ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      "$WINESERVER" -k 2>/dev/null || true
      return 1
    fi
    sleep 0.01
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  echo $(((end - begin) / 1000000))
}

# One timed start; a start that Wine leaves hanging or ends is counted and tried again (up to 3 times).
time_to_window() {
  local attempt
  for attempt in 1 2 3; do
    one_start "$@" && return 0
    echo "$1" >> "$state/failed-starts"
    echo "startup: $1 showed no window (attempt $attempt); its output:" >&2
    tail -3 "$state/run.log" >&2
  done
  return 1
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
[ ! -s "$state/failed-starts" ] || echo "starts Wine left without a window, tried again: $(wc -l < "$state/failed-starts")"
