#!/usr/bin/env bash
# Builds Spotwright for 64- and 32-bit Windows and writes the release packages:
#   build/release/Spotwright-<version>-win64.zip, ...-win32.zip, the setup programs
#   Spotwright-<version>-setup.exe (64-bit) and ...-win32-setup.exe, and SHA256SUMS.
# The version is the one in CMakeLists.txt. The same commit always gives byte-identical zips:
# the entries carry the commit's time (or $SOURCE_DATE_EPOCH), the binaries no build time.
#   --build-root DIR   build in DIR/win64 and DIR/win32 (default: the presets' build/win64, build/win32)
#   --out DIR          write the packages into DIR (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build_root=""
out=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --build-root) build_root="$2"; shift ;;
    --out) out="$2"; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

scripts/setup.sh
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || true)"
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "not a git checkout: set SOURCE_DATE_EPOCH to the time the packages should carry" >&2
    exit 2
  fi
fi
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "note: the working tree has uncommitted changes; the packages hold them" >&2
fi

declare -A toolchain=([win64]=cmake/mingw-x86_64.cmake [win32]=cmake/mingw-i686.cmake)
builds=()
for arch in win64 win32; do
  if [ -z "$build_root" ]; then
    dir="build/$arch"
    cmake --preset "$arch" >/dev/null
  else
    dir="$build_root/$arch"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/${toolchain[$arch]}" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$dir" -j"$(nproc)" --target Spotwright PSKReporter
  builds+=("$arch=$dir/bin")
done
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${builds[0]#*=}/../CMakeCache.txt")"
python3 scripts/make_package.py --version "$version" --epoch "$SOURCE_DATE_EPOCH" --out "$out" \
  "${builds[@]}"
# The setup programs hold the zips' files; SHA256SUMS is written again to list them too.
python3 scripts/make_setup.py --out "$out" \
  "$out/Spotwright-$version-win64.zip" "$out/Spotwright-$version-win32.zip"
