#!/usr/bin/env bash
# Configures and builds one CMake preset: the one place the scripts configure CMake.
#   scripts/build.sh [options] PRESET [TARGET...]
#     PRESET              native, win64, win32 or fuzz (CMakePresets.json)
#     TARGET...           only these targets (default: the preset's default targets)
#     --werror            every compiler warning is an error (CI); without it a folder keeps
#                         the choice it was configured with (a new one: warnings stay warnings)
#     --build-dir DIR     build in DIR instead of the preset's build/PRESET
#     --jobs N            compile N files at a time (default: the number of cores)
#     --configure-only    configure the folder (as a build would) and build nothing
set -euo pipefail
cd "$(dirname "$0")/.."
werror=""
build_dir=""
jobs="$(nproc)"
configure_only=false
while [ $# -gt 0 ]; do
  case "$1" in
    --werror) werror=ON ;;
    --build-dir) build_dir="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --configure-only) configure_only=true ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 1 ] || { echo "usage: scripts/build.sh [--werror] [--build-dir DIR] [--jobs N] [--configure-only] PRESET [TARGET...]" >&2; exit 2; }
preset="$1"
shift
build_dir="${build_dir:-build/$preset}"

configured_werror="$(sed -n 's/^SPOTWRIGHT_WERROR:BOOL=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)"
if $configure_only || [ ! -f "$build_dir/build.ninja" ] ||
  { [ -n "$werror" ] && [ "$configured_werror" != "$werror" ]; }; then
  cmake --preset "$preset" -B "$build_dir" -DSPOTWRIGHT_WERROR="${werror:-${configured_werror:-OFF}}" >/dev/null
fi
$configure_only && exit 0
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" -j"$jobs" --target "$@"
else
  cmake --build "$build_dir" -j"$jobs"
fi
