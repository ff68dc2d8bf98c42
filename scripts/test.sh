#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (with sanitizers), a short run of
# each fuzz target, the 32-bit build (compile only) and the Windows tests under Wine on a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${CI:-}" = "true" ]; then
  # In CI every compiler warning is an error.
  for preset in native win64 win32 fuzz; do cmake --preset "$preset" -DSPOTWRIGHT_WERROR=ON >/dev/null; done
fi
scripts/build.sh native win64
# The 32-bit build: the program, its library and the stand-ins must compile (they cannot run here).
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j"$(nproc)" --target Spotwright PSKReporter standins wintool

echo "== imports of both builds (Windows 7 SP1)"
scripts/check_imports.py build/win64/bin/Spotwright.exe build/win64/bin/PSKReporter.dll \
  build/win32/bin/Spotwright.exe build/win32/bin/PSKReporter.dll

echo "== Python test scripts"
scripts/check_python_names.py $(git ls-files '*.py')

echo "== native tests"
ctest --preset native

echo "== fuzz targets (bounded)"
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" scripts/fuzz.sh

echo "== release packages"
# Both zips from the builds above, then both again from scratch in another folder: the two sets
# must be byte-identical. The Wine test wine_test_package starts the unpacked win64 package.
again="$(mktemp -d)"
scripts/package.sh
scripts/package.sh --build-root "$again/build" --out "$again/release" >/dev/null
scripts/check_package.py build/release "$again/release"
rm -rf "$again"
export SPOTWRIGHT_RELEASE="$PWD/build/release"

echo "== Windows tests under Wine"
# Two lanes, each with its own Wine prefix and virtual display, so the tests that wait on the
# 15 s spot timer overlap. Within a lane the tests run one at a time (they share one desktop).
source scripts/wine_env.sh
if [ "${CI:-}" = "true" ]; then
  export WINEPREFIX="$(mktemp -d)/wine"  # a fresh prefix per CI run
fi
spotwright_prepare_wine
wineserver -k >/dev/null 2>&1 || true  # the prefix is copied at rest
lane_prefix=("$WINEPREFIX" "$WINEPREFIX-lane2")
rm -rf "${lane_prefix[1]}"
cp -a "${lane_prefix[0]}" "${lane_prefix[1]}"
logs="$(mktemp -d)"
xvfb_pids=()
cleanup() {
  for prefix in "${lane_prefix[@]}"; do WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

lane_pids=()
for lane in 1 2; do
  spotwright_start_xvfb
  xvfb_pids+=("$SPOTWRIGHT_XVFB_PID")
  (
    export WINEPREFIX="${lane_prefix[$((lane - 1))]}"
    # Keep one wine server for the lane, and start Wine's own service processes now, detached
    # from CTest's output pipes (a test that started them would otherwise wait for them to end).
    wineserver -p >/dev/null 2>&1 || true
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
    ctest --preset win64 -I "$lane,,2"
  ) >"$logs/lane$lane.log" 2>&1 &
  lane_pids+=($!)
done
status=0
for lane in 1 2; do
  wait "${lane_pids[$((lane - 1))]}" || status=1
  echo "-- lane $lane"
  cat "$logs/lane$lane.log"
done
exit $status
