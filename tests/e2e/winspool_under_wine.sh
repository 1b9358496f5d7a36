#!/usr/bin/env bash
# The Windows host's spooler code, run for real: winspool_probe.exe (cross-compiled with mingw-w64)
# runs under Wine in a throw-away prefix, lists the printers Wine takes from the CUPS scheduler of
# cups_start.sh, prints a job of every byte value to the raw queue "brindovel-wine", and this script
# checks that the capture socket received exactly those bytes.
#
# usage: winspool_under_wine.sh STATE PROBE_EXE WINE64
set -euo pipefail
state=$1
probe=$2
wine64=$3

capture=$(cat "$state/capture-brindovel-wine")
export CUPS_SERVER
CUPS_SERVER=$(cat "$state/cups-server")
export WINEDEBUG=-all
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/brindovel-wine.XXXXXX)
unset DISPLAY WAYLAND_DISPLAY
wineserver=$(dirname "$wine64")/wineserver
cleanup() {
  # Only the Wine server of this prefix, which this script started.
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

job=$WINEPREFIX/job.bin
for value in $(seq 0 255); do printf "\\x$(printf %02x "$value")"; done > "$job"
before=$(find "$capture" -name 'job-*.bin' | wc -l)

"$wine64" "$probe" brindovel-wine "$job"

# Wine hands the job to the scheduler, which delivers it from its own process.
expected=$capture/job-$((before + 1)).bin
for _ in $(seq 300); do [ -f "$expected" ] && break; sleep 0.1; done
if [ ! -f "$expected" ]; then
  echo "winspool_under_wine: nothing reached the capture socket" >&2
  exit 1
fi
cmp "$job" "$expected"
echo "winspool_under_wine: $(stat -c %s "$expected") bytes arrived unchanged"
