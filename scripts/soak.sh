#!/usr/bin/env bash
# A bounded soak under Wine: Spotwright beside the SSTV stand-in for SOAK_MINUTES (default 20)
# minutes, a new station every 20 s, both destinations on local receivers; checks every spot
# arrived exactly once at each and that memory, descriptors and threads stay flat, and prints
# the samples (also written to build/bench/soak.md). Not part of scripts/test.sh.
# Build folder and display: see bench/bench_env.sh; Wine prefix: scripts/wine_env.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_env.sh
spotwright_bench_build
spotwright_bench_wine
python3 tests/wine/soak.py "$@"
