#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the README's picture) by playing the demo on a virtual display,
# and beside it the spot history and the spotting settings dialog (<FILE stem>-history.png,
# <FILE stem>-spotting-settings.png).
#   scripts/screenshot.sh [DPI [FILE]]   e.g. scripts/screenshot.sh 144 docs/screenshot-144dpi.png
# At another DPI than 96 the demo runs in a copy of the Wine prefix whose screen is set to it
# (Wine reads the DPI when its server starts).
# Wine prefix: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine.
set -euo pipefail
cd "$(dirname "$0")/.."
dpi="${1:-96}"
file="${2:-docs/screenshot.png}"
mkdir -p "$(dirname "$file")"

scripts/setup.sh
scripts/build.sh win64 Spotwright PSKReporter standins wintool
source scripts/wine_env.sh
spotwright_use_prefix "$(spotwright_default_prefix)"

copy=""
cleanup() {
  [ -n "$copy" ] && { WINEPREFIX="$copy/wine" wineserver -k >/dev/null 2>&1 || true; rm -rf "$copy"; }
  spotwright_stop_xvfb
}
trap cleanup EXIT
if [ "$dpi" != 96 ]; then
  wineserver -k >/dev/null 2>&1 || true  # the prefix is copied at rest
  copy="$(mktemp -d)"
  cp -a "$WINEPREFIX" "$copy/wine"
  spotwright_use_prefix "$copy/wine"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w || true
fi

spotwright_start_xvfb
python3 scripts/demo.py --bin build/win64/bin --screenshot "$file" --window-screenshots
