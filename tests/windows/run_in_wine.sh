#!/usr/bin/env bash
# Runs a Windows test program in the Wine prefix and on the display that wine_start.sh STATE prepared.
# usage: run_in_wine.sh STATE PROGRAM [ARGUMENT...]
set -euo pipefail
state=$1
shift
# shellcheck disable=SC1091
source "$state/env"
unset WAYLAND_DISPLAY
exec "$WINE" "$@"
