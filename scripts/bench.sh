#!/usr/bin/env bash
# Measures how light Spotwright is under Wine (CPU, poll tick, responsiveness, footprint, PSK
# Reporter traffic) and prints every figure with how it was measured; the table also goes to
# build/bench/figures.md. Figures, not tests: nothing fails on a time.
# Build folders and display: see bench/bench_env.sh; Wine prefix: scripts/wine_env.sh.
# Extra arguments go to bench/figures.py (e.g. --idle-seconds 30).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_env.sh
spotwright_bench_build
spotwright_bench_native_build
spotwright_bench_wine
python3 bench/figures.py --native-build "$SPOTWRIGHT_BENCH_NATIVE" "$@"
