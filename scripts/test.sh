#!/usr/bin/env bash
# Sets up, builds and runs every test: the Windows tests under Wine on virtual displays (the
# 64-bit build's in lanes of their own, the 32-bit build's and the 64-bit Spotwright's beside
# the 32-bit stand-ins in 32-bit lanes), and beside them the native unit tests (with
# sanitizers), a short run of each fuzz target, the 32-bit build, the import check and the
# release zips built twice. Where this machine cannot run 32-bit programs, the 32-bit build is
# compiled and checked only, and the run says in one line that the 32-bit tests did not run.
#   CI=true scripts/test.sh   (what .ci/run does) a fresh Wine prefix, and every compiler
#                             warning is an error
# Wine prefix otherwise: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine (the lanes beside
# it are copies of it).
set -euo pipefail
cd "$(dirname "$0")/.."
# Three lanes: a Wine test mostly waits on Spotwright's timers, so three of them share two cores
# well; the longest tests go first, each to whichever lane is free (scripts/wine_lanes.py).
# Two more for the 32-bit tests, which start once the 32-bit build is there.
lane_count=3
lane32_count=2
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

run_32bit=true
not_run_32bit="$(scripts/check_32bit.sh wine)" || run_32bit=false
if $run_32bit; then
  # Configured now, so that the 32-bit lanes know their tests; built beside the lanes.
  scripts/build.sh "${werror[@]}" --configure-only win32
else
  lane32_count=0
fi

say "Windows tests under Wine: $lane_count lanes (64-bit) and $lane32_count lanes (32-bit), each with its own Wine prefix and display"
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
lane32_args=()
lanes_pid=""
lanes32_pid=""
cleanup() {
  [ -n "$lanes_pid" ] && kill "$lanes_pid" 2>/dev/null && wait "$lanes_pid" 2>/dev/null || true
  [ -n "$lanes32_pid" ] && kill "$lanes32_pid" 2>/dev/null && wait "$lanes32_pid" 2>/dev/null || true
  for prefix in "${lane_prefixes[@]}"; do WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for lane in $(seq "$((lane_count + lane32_count))"); do
  prefix="$WINEPREFIX"
  if [ "$lane" -gt 1 ]; then
    prefix="$WINEPREFIX-lane$lane"
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
  fi
  spotwright_start_xvfb
  xvfb_pids+=("$SPOTWRIGHT_XVFB_PID")
  lane_prefixes+=("$prefix")
  if [ "$lane" -le "$lane_count" ]; then
    lane_args+=(--lane "$DISPLAY=$prefix")
    (export WINEPREFIX="$prefix"; spotwright_warm_wine) &
  else
    lane32_args+=(--lane "$DISPLAY=$prefix")
    (export WINEPREFIX="$prefix"; spotwright_warm_wine; spotwright_warm_wine32) &
  fi
  warm_pids+=($!)
done
wait "${warm_pids[@]}"
# The package and setup tests start once the release packages are made beside the lanes (or fails unrun).
release_state="$work/release-state"
win32_state="$work/win32-state"  # the 32-bit tests start once the 32-bit build is there
export SPOTWRIGHT_RELEASE="$PWD/build/release"  # which the package test must then find
python3 scripts/wine_lanes.py --build-dir build/win64 "${lane_args[@]}" \
  --hold "wine_test_package=$release_state" --hold "wine_test_installer=$release_state" &
lanes_pid=$!
if $run_32bit; then
  python3 scripts/wine_lanes.py --build-dir build/win32 --label wine32 "${lane32_args[@]}" \
    --hold "*=$win32_state" --hold "wine32_package=$release_state" \
    --hold "wine32_installer=$release_state" &
  lanes32_pid=$!
fi

# Beside the lanes, at a lower CPU priority so the timed Wine tests keep theirs, in two chains
# that keep both cores busy: the 32-bit build and the packages, and the native code. Each
# chain stops at its first failure; the run goes on to the lanes' end and fails at the end.
side() { nice -n 10 "$@"; }

packages_chain() {
  if $run_32bit; then
    say "32-bit Windows build (the program, its library, the stand-ins, wintool, the tests)"
    side scripts/build.sh "${werror[@]}" win32 Spotwright PSKReporter standins wintool \
      spotwright_win_tests pskreporter_loopback_test &&
      echo ok >"$win32_state" || { echo failed >"$win32_state"; echo failed >"$release_state"; return 1; }
  else
    say "32-bit Windows build (compile only: the program, its library, the stand-ins, wintool)"
    side scripts/build.sh "${werror[@]}" win32 Spotwright PSKReporter standins wintool ||
      { echo failed >"$release_state"; return 1; }
  fi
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
if $run_32bit; then
  wait "$lanes32_pid" || status=1
  lanes32_pid=""
else
  echo "== the 32-bit tests did NOT run: $not_run_32bit"
fi
say "done"
exit $status
