#!/usr/bin/env bash
# Installs what building and testing Spotwright needs, from Debian's packages, and what the
# Windows programs need at run time under Wine. Idempotent and quiet when everything is
# already there.
set -euo pipefail
cd "$(dirname "$0")/.."

# The packages are installed with --no-install-recommends, so what Wine only recommends but the
# programs need at run time is named here: fonts-wine (Wine's own fonts, its Tahoma among them),
# libgnutls30 (Wine's TLS: without it WinHTTP makes no HTTPS connection), and the X libraries
# Wine's display driver loads (rendering, screen and cursor). git: the release zips take their
# date from the checked-out commit.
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
wine_run_time=(libgnutls30 libxrender1 libxrandr2 libxcursor1 libxi6 libxinerama1 libxcomposite1
  libxfixes3)
packages+=("${wine_run_time[@]}")

# The 32-bit Wine, beside the 64-bit one in the same prefixes, only where the kernel runs 32-bit
# code (scripts/check_32bit.sh asks it by running a 32-bit program); elsewhere the 32-bit tests
# cannot run, and scripts/test.sh says so.
with_32bit=false
if scripts/check_32bit.sh kernel >/dev/null; then
  with_32bit=true
  packages+=(wine32:i386)
  for p in "${wine_run_time[@]}"; do packages+=("$p:i386"); done
fi

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

# The HTTPS tests reach their local host by the name its certificate carries, localhost. A
# Debian install lists it in /etc/hosts; a root made by debootstrap, or a container, may have no
# /etc/hosts at all, and then the name resolves nowhere (nothing answers for it but that file).
if ! getent hosts localhost >/dev/null 2>&1; then
  echo "localhost does not resolve here: adding Debian's usual lines for it to /etc/hosts"
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' |
    $sudo_cmd tee -a /etc/hosts >/dev/null
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if $with_32bit && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
fi
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
