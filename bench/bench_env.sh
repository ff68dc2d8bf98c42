# Sourced by scripts/bench.sh and scripts/soak.sh (from the repository's root): builds what the
# measurements run and prepares Wine and a virtual display for them.
#   SPOTWRIGHT_BENCH_BUILD    Windows build folder (default build/bench-win64)
#   SPOTWRIGHT_BENCH_NATIVE   native build folder (default build/bench-native)
#   SPOTWRIGHT_BENCH_DISPLAY  an X display number for a private Xvfb (default: the first free
#                             one scripts/wine_env.sh finds)
SPOTWRIGHT_BENCH_BUILD="${SPOTWRIGHT_BENCH_BUILD:-build/bench-win64}"
SPOTWRIGHT_BENCH_NATIVE="${SPOTWRIGHT_BENCH_NATIVE:-build/bench-native}"

# The Windows programs a run needs: Spotwright and its DLL, the stand-ins, wintool, the tick bench.
spotwright_bench_build() {
  [ -f "$SPOTWRIGHT_BENCH_BUILD/build.ninja" ] || cmake --preset win64 -B "$SPOTWRIGHT_BENCH_BUILD" >/dev/null
  cmake --build "$SPOTWRIGHT_BENCH_BUILD" -j2 --target Spotwright PSKReporter standin_mmsstv \
    standin_logbook wintool poll_tick_bench
  export SPOTWRIGHT_BIN="$PWD/$SPOTWRIGHT_BENCH_BUILD/bin"
}

# The native tools that print the PSK Reporter library's datagram sizes and send rate.
spotwright_bench_native_build() {
  [ -f "$SPOTWRIGHT_BENCH_NATIVE/build.ninja" ] || cmake --preset native -B "$SPOTWRIGHT_BENCH_NATIVE" >/dev/null
  cmake --build "$SPOTWRIGHT_BENCH_NATIVE" -j2 --target pskreporter_datagram_sizes psk_send_rate_bench
}

# Wine's prefix, a virtual display, and one wine server kept for the whole run; all of it
# ends when the calling script exits.
spotwright_bench_wine() {
  source scripts/wine_env.sh
  spotwright_prepare_wine
  if [ -n "${SPOTWRIGHT_BENCH_DISPLAY:-}" ]; then
    Xvfb ":$SPOTWRIGHT_BENCH_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    SPOTWRIGHT_XVFB_PID=$!
    export DISPLAY=":$SPOTWRIGHT_BENCH_DISPLAY"
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$SPOTWRIGHT_BENCH_DISPLAY" ] && break
      sleep 0.1
    done
  else
    spotwright_start_xvfb
  fi
  trap 'wineserver -k >/dev/null 2>&1 || true; spotwright_stop_xvfb' EXIT
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}
