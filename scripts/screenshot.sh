#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the README's picture) by playing the demo on a virtual display.
#   scripts/screenshot.sh [DPI [FILE]]   e.g. scripts/screenshot.sh 144 docs/screenshot-144dpi.png
# At another DPI than 96 the demo runs in a copy of the Wine prefix whose screen is set to it
# (Wine reads the DPI when its server starts).
set -euo pipefail
cd "$(dirname "$0")/.."
dpi="${1:-96}"
file="${2:-docs/screenshot.png}"
mkdir -p "$(dirname "$file")"
case "$file" in /*) ;; *) file="$PWD/$file" ;; esac
if [ "$dpi" != 96 ]; then
  source scripts/wine_env.sh
  spotwright_prepare_wine
  wineserver -k >/dev/null 2>&1 || true
  copy="$(mktemp -d)"
  trap 'WINEPREFIX="$copy/wine" wineserver -k >/dev/null 2>&1 || true; rm -rf "$copy"' EXIT
  cp -a "$WINEPREFIX" "$copy/wine"
  WINEPREFIX="$copy/wine" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX="$copy/wine" wineserver -w || true
  export SPOTWRIGHT_WINEPREFIX="$copy/wine"
fi
SPOTWRIGHT_DEMO=1 scripts/run.sh --screenshot "$file"
