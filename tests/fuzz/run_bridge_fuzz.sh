#!/usr/bin/env bash
# A bounded fuzz run of the print bridge's HTTP session and routes: 100,000 inputs grown from the seed
# requests, under AddressSanitizer and LeakSanitizer. New inputs go to a throw-away folder.
#
# usage: run_bridge_fuzz.sh FUZZER SEEDS [RUNS]
set -euo pipefail
fuzzer=$1
seeds=$2
runs=${3:-100000}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Fixed seed: a failure found here is found again by the next run.
"$fuzzer" -runs="$runs" -seed=1 -max_len=4096 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 "$corpus" "$seeds"
