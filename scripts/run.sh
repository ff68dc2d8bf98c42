#!/usr/bin/env bash
# Runs Spotwright under Wine beside the stand-in SSTV program (building first if needed).
#   With a usable display: both programs start and stay until you close Spotwright.
#   Without one (or with SPOTWRIGHT_DEMO=1): a short scripted demo on a virtual display that
#   prints what the local receivers got and saves a screenshot, then stops by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh win64
source scripts/wine_env.sh
spotwright_prepare_wine
bin=build/win64/bin
export SPOTWRIGHT_BIN="$PWD/$bin"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 && [ "${SPOTWRIGHT_DEMO:-}" != "1" ]; then
  # The operator's own run: settings are kept in build/run/Spotwright.ini between runs.
  run=build/run
  mkdir -p "$run"
  cp "$bin/Spotwright.exe" "$bin/PSKReporter.dll" "$bin/MMSSTV.EXE" "$run/"
  wine "$run/MMSSTV.EXE" --freq 14.230 --rst 595 >/dev/null 2>&1 &
  standin=$!
  sleep 1
  wine "$run/Spotwright.exe" >/dev/null 2>&1 || true
  kill "$standin" 2>/dev/null || true
else
  spotwright_start_xvfb
  trap 'spotwright_stop_xvfb' EXIT
  python3 scripts/demo.py "$@"
fi
