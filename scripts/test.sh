#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (with sanitizers), a short run of
# each fuzz target, the 32-bit build (compile only) and the Windows tests under Wine on a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh native win64 win32

echo "== native tests"
ctest --preset native

echo "== fuzz targets (bounded)"
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" scripts/fuzz.sh

echo "== Windows tests under Wine"
source scripts/wine_env.sh
if [ "${CI:-}" = "true" ]; then
  export WINEPREFIX="$(mktemp -d)/wine"  # a fresh prefix per CI run
fi
spotwright_prepare_wine
spotwright_start_xvfb
trap 'wineserver -k >/dev/null 2>&1 || true; spotwright_stop_xvfb' EXIT
# Keep one wine server for the whole run, and start Wine's own service processes now, detached
# from CTest's output pipes (a test that started them would otherwise wait for them to end).
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
ctest --preset win64
