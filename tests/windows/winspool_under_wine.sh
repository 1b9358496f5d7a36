#!/usr/bin/env bash
# The Windows host's spooler code, run for real: winspool_probe.exe (cross-compiled with mingw-w64)
# runs under Wine in the prefix of wine_start.sh, lists the printers Wine takes from the CUPS scheduler
# of cups_start.sh, prints a job of every byte value to the raw queue "brindovel-wine", and this script
# checks that the capture socket received exactly those bytes.
#
# usage: winspool_under_wine.sh CUPS_STATE WINE_STATE PROBE_EXE
set -euo pipefail
cups_state=$1
wine_state=$2
probe=$3
here=$(cd "$(dirname "$0")" && pwd)

capture=$(cat "$cups_state/capture-brindovel-wine")
export CUPS_SERVER
CUPS_SERVER=$(cat "$cups_state/cups-server")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

job=$work/job.bin
for value in $(seq 0 255); do printf "\\x$(printf %02x "$value")"; done > "$job"
before=$(find "$capture" -name 'job-*.bin' | wc -l)

"$here/run_in_wine.sh" "$wine_state" "$probe" brindovel-wine "$job"

# Wine hands the job to the scheduler, which delivers it from its own process.
expected=$capture/job-$((before + 1)).bin
for _ in $(seq 300); do [ -f "$expected" ] && break; sleep 0.1; done
if [ ! -f "$expected" ]; then
  echo "winspool_under_wine: nothing reached the capture socket" >&2
  exit 1
fi
cmp "$job" "$expected"
echo "winspool_under_wine: $(stat -c %s "$expected") bytes arrived unchanged"
