#!/usr/bin/env bash
# Runs a Windows test executable under Wine in a throw-away prefix: run_under_wine.sh WINE EXE
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
WINEPREFIX=$prefix WINEDEBUG=-all "$1" "$2"
