#!/usr/bin/env bash
# A bounded soak under Wine: Spotwright beside the SSTV stand-in, a new station every 20 s, both
# destinations on local receivers; checks every spot arrived exactly once at each and that
# memory, descriptors and threads stay flat, and prints the samples (also written to
# build/bench/soak.md). Not part of scripts/test.sh.
#   scripts/soak.sh [--minutes N]   the length of the run (default 20)
# Wine prefix: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine; a private virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh win64 Spotwright PSKReporter standin_mmsstv wintool
source scripts/wine_env.sh
spotwright_use_prefix "$(spotwright_default_prefix)"
spotwright_start_xvfb
trap 'wineserver -k >/dev/null 2>&1 || true; spotwright_stop_xvfb' EXIT
spotwright_warm_wine
python3 bench/soak.py "$@"
