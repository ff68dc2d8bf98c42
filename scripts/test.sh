#!/usr/bin/env bash
# Sets up, builds and runs every test: the Windows tests under Wine on virtual displays, and
# beside them the native unit tests (with sanitizers), a short run of each fuzz target, the
# 32-bit build (compile only), the import check and the release zips built twice.
#   CI=true scripts/test.sh   (what .ci/run does) a fresh Wine prefix, and every compiler
#                             warning is an error
# Wine prefix otherwise: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine (the lanes beside
# it are copies of it).
set -euo pipefail
cd "$(dirname "$0")/.."
# Three lanes: a Wine test mostly waits on Spotwright's timers, so three of them share two cores
# well; the longest tests go first, each to whichever lane is free (scripts/wine_lanes.py).
lane_count=3
werror=()
[ "${CI:-}" = "true" ] && werror=(--werror)
started=$SECONDS
say() { echo "== [$((SECONDS - started)) s] $*"; }

scripts/setup.sh

say "C++ format (.clang-format)"
scripts/format.sh --check

say "Python scripts"
scripts/check_python_names.py $(find . -name '*.py' -not -path './build/*' -not -path './.*')

say "64-bit Windows build"
scripts/build.sh "${werror[@]}" win64

say "Windows tests under Wine: $lane_count lanes, each with its own Wine prefix and display"
source scripts/wine_env.sh
work="$(mktemp -d)"
if [ "${CI:-}" = "true" ]; then
  spotwright_use_prefix "$work/wine"  # a fresh prefix per CI run
else
  spotwright_use_prefix "$(spotwright_default_prefix)"
fi
wineserver -k >/dev/null 2>&1 || true  # the prefix is copied at rest
lane_prefixes=()
lane_args=()
xvfb_pids=()
warm_pids=()
lanes_pid=""
cleanup() {
  [ -n "$lanes_pid" ] && kill "$lanes_pid" 2>/dev/null && wait "$lanes_pid" 2>/dev/null || true
  for prefix in "${lane_prefixes[@]}"; do WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for lane in $(seq "$lane_count"); do
  prefix="$WINEPREFIX"
  if [ "$lane" -gt 1 ]; then
    prefix="$WINEPREFIX-lane$lane"
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
  fi
  spotwright_start_xvfb
  xvfb_pids+=("$SPOTWRIGHT_XVFB_PID")
  lane_prefixes+=("$prefix")
  lane_args+=(--lane "$DISPLAY=$prefix")
  (export WINEPREFIX="$prefix"; spotwright_warm_wine) &
  warm_pids+=($!)
done
wait "${warm_pids[@]}"
# The package and setup tests start once the release packages are made beside the lanes (or fails unrun).
release_state="$work/release-state"
export SPOTWRIGHT_RELEASE="$PWD/build/release"  # which the package test must then find
python3 scripts/wine_lanes.py --build-dir build/win64 "${lane_args[@]}" \
  --hold "wine_test_package=$release_state" --hold "wine_test_installer=$release_state" &
lanes_pid=$!

# Beside the lanes, at a lower CPU priority so the timed Wine tests keep theirs, in two chains
# that keep both cores busy: the 32-bit build and the packages, and the native code. Each
# chain stops at its first failure; the run goes on to the lanes' end and fails at the end.
side() { nice -n 10 "$@"; }

packages_chain() {
  say "32-bit Windows build (compile only: the program, its library, the stand-ins, wintool)"
  side scripts/build.sh "${werror[@]}" win32 Spotwright PSKReporter standins wintool &&
  say "release packages" &&
  side scripts/package.sh &&
  echo ok >"$release_state" || { echo failed >"$release_state"; return 1; }
  say "imports of both builds (Windows 7 SP1)"
  scripts/check_imports.py build/win64/bin/Spotwright.exe build/win64/bin/PSKReporter.dll \
    build/win32/bin/Spotwright.exe build/win32/bin/PSKReporter.dll || return 1
  say "release packages again, from scratch in another folder: byte for byte the same"
  side scripts/package.sh --build-root "$work/again/build" --out "$work/again/release" \
    >/dev/null &&
  scripts/check_package.py build/release "$work/again/release"
}

native_chain() {
  say "native build and tests"
  side scripts/build.sh "${werror[@]}" native && side ctest --preset native &&
  say "fuzz targets (bounded)" &&
  side scripts/fuzz.sh "${werror[@]}" --seconds 10
}

packages_chain >"$work/packages.log" 2>&1 &
packages_pid=$!
native_chain >"$work/native.log" 2>&1 &
native_pid=$!
status=0
for chain in packages native; do
  pid_name="${chain}_pid"
  chain_status=0
  wait "${!pid_name}" || chain_status=$?
  cat "$work/$chain.log"
  [ "$chain_status" -eq 0 ] || { echo "== the $chain steps FAILED"; status=1; }
done

say "waiting for the Wine lanes"
wait "$lanes_pid" || status=1
lanes_pid=""
say "done"
exit $status
