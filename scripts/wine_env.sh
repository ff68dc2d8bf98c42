# Sourced by the other scripts: a Wine prefix of Spotwright's own, made ready once.
#   SPOTWRIGHT_WINEPREFIX  where the prefix lives (default ~/.cache/spotwright/wine)
export WINEPREFIX="${SPOTWRIGHT_WINEPREFIX:-$HOME/.cache/spotwright/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

spotwright_prepare_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    # Without a window manager Wine otherwise waits ~2 s in every DestroyWindow of a
    # captioned window.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}

# Starts a private Xvfb when there is no display; sets DISPLAY and SPOTWRIGHT_XVFB_PID.
spotwright_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    SPOTWRIGHT_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && return 0
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

spotwright_stop_xvfb() {
  [ -n "${SPOTWRIGHT_XVFB_PID:-}" ] && kill "$SPOTWRIGHT_XVFB_PID" 2>/dev/null || true
}
