#!/usr/bin/env bash
# Regenerates docs/screenshot.png (the README's picture) by playing the demo on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs
SPOTWRIGHT_DEMO=1 scripts/run.sh --screenshot "$PWD/docs/screenshot.png"
