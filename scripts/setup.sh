#!/usr/bin/env bash
# Installs what building and testing Spotwright needs, from Debian's packages.
# Idempotent and quiet when everything is already there.
set -euo pipefail

# fonts-wine: Wine's own fonts (its Tahoma among them), which a Wine user has and a
# --no-install-recommends install of wine leaves out. git: the release zips take their date from
# the checked-out commit.
packages=(
  git
  openssl  # test certificates for the HTTPS host of the Wine tests
  cmake ninja-build g++ make python3
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  nsis  # makensis, for the setup programs
  wine wine64 fonts-wine xvfb x11-utils x11-apps imagemagick
  googletest libgtest-dev
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
