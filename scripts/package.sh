#!/usr/bin/env bash
# Builds Spotwright for 64- and 32-bit Windows and writes the release packages:
#   build/release/Spotwright-<version>-win64.zip, ...-win32.zip, the setup programs
#   Spotwright-<version>-setup.exe (64-bit) and ...-win32-setup.exe, and SHA256SUMS.
# The version is the one in CMakeLists.txt. The same commit always gives byte-identical zips:
# the binaries carry no build time, and every zip entry carries one date, the first of
#   1. $SOURCE_DATE_EPOCH, when set;
#   2. the time of the checked-out commit, in a git checkout;
#   3. the commit's time that `git archive` wrote into packaging/commit-time, in a source archive.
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
# A git checkout is this folder itself, not a folder that merely lies inside another checkout.
in_git_checkout=0
[ -e .git ] && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ] && in_git_checkout=1
epoch="${SOURCE_DATE_EPOCH:-}"
if [ -z "$epoch" ] && [ "$in_git_checkout" = 1 ]; then
  epoch="$(git log -1 --format=%ct)"
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: the working tree has uncommitted changes; the packages hold them" >&2
  fi
fi
if [ -z "$epoch" ]; then
  epoch="$(tail -n 1 packaging/commit-time)"
  if ! [[ "$epoch" =~ ^[0-9]+$ ]]; then
    echo "neither a git checkout nor a source archive made by git archive: set SOURCE_DATE_EPOCH" \
      "to the time the packages should carry" >&2
    exit 2
  fi
fi

builds=()
for arch in win64 win32; do
  dir="${build_root:+$build_root/$arch}"
  dir="${dir:-build/$arch}"
  scripts/build.sh --build-dir "$dir" "$arch" Spotwright PSKReporter
  builds+=("$arch=$dir/bin")
done
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "${builds[0]#*=}/../CMakeCache.txt")"
python3 scripts/make_package.py --version "$version" --epoch "$epoch" --out "$out" \
  "${builds[@]}"
# The setup programs hold the zips' files; SHA256SUMS is written again to list them too.
python3 scripts/make_setup.py --out "$out" \
  "$out/Spotwright-$version-win64.zip" "$out/Spotwright-$version-win32.zip"
