#!/usr/bin/env bash
# Measures how light Spotwright is under Wine (CPU, poll tick, responsiveness, footprint with the
# sizes of the 64- and 32-bit programs, PSK Reporter traffic) and prints every figure with how it
# was measured; the table also goes to build/bench/figures.md. Figures, not tests: nothing fails
# on a time.
# Extra arguments go to bench/figures.py (e.g. --idle-seconds 30).
# Wine prefix: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine; a private virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The Windows programs a run needs, and the native tools that print the PSK Reporter library's
# datagram sizes and send rate.
scripts/build.sh win64 Spotwright PSKReporter standin_mmsstv standin_logbook wintool poll_tick_bench
# The 32-bit pair, only for its size.
scripts/build.sh win32 Spotwright PSKReporter
scripts/build.sh native pskreporter_datagram_sizes psk_send_rate_bench
source scripts/wine_env.sh
spotwright_use_prefix "$(spotwright_default_prefix)"
spotwright_start_xvfb
trap 'wineserver -k >/dev/null 2>&1 || true; spotwright_stop_xvfb' EXIT
spotwright_warm_wine
python3 bench/figures.py --native-build build/native "$@"
