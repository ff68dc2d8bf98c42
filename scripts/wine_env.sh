# Sourced by the scripts that run Spotwright under Wine: Wine's quiet settings and the functions
# below. Nothing is started or chosen by sourcing it.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Spotwright's own Wine prefix unless you name another: $SPOTWRIGHT_WINEPREFIX, else
# ~/.cache/spotwright/wine.
spotwright_default_prefix() {
  echo "${SPOTWRIGHT_WINEPREFIX:-$HOME/.cache/spotwright/wine}"
}

# Uses the Wine prefix DIR (exports WINEPREFIX) and makes it ready once: wineboot, and no
# window-manager delay on close.
spotwright_use_prefix() {
  export WINEPREFIX="$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    # Without a window manager Wine otherwise waits ~2 s in every DestroyWindow of a
    # captioned window.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  spotwright_add_wine_fonts
}

# Debian's Wine 8 looks for its own fonts in /usr/share/fonts (its built-in font folder is
# "../fonts" from /usr/share/wine), while fonts-wine puts them in /usr/share/wine/fonts: Wine
# then has no Marlett, and draws the title bar's buttons as the letters "0 1 r", and no Tahoma
# of its own (DejaVu Sans stands in). Copied into the prefix's C:\windows\Fonts, which Wine
# reads first, they are used as on any other Wine. Files already there are kept.
spotwright_add_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ] || return 0
  cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
}

# Keeps one wine server for the prefix and starts Wine's own service processes now, detached
# from the caller's output (a program that started them would otherwise wait for them to end).
spotwright_warm_wine() {
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# Starts the prefix's 32-bit side once (its first 32-bit program takes longest), where the 32-bit
# Wine is installed.
spotwright_warm_wine32() {
  wine 'C:\windows\syswow64\cmd.exe' /c exit >/dev/null 2>&1 </dev/null || true
}

# Starts a private Xvfb on the first free display; sets DISPLAY and SPOTWRIGHT_XVFB_PID.
# An Xvfb that ends at once lost the display to another one started at the same moment: the
# next number is tried.
spotwright_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    SPOTWRIGHT_XVFB_PID=$!
    for _ in $(seq 50); do
      kill -0 "$SPOTWRIGHT_XVFB_PID" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$SPOTWRIGHT_XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

spotwright_stop_xvfb() {
  [ -n "${SPOTWRIGHT_XVFB_PID:-}" ] && kill "$SPOTWRIGHT_XVFB_PID" 2>/dev/null || true
}
