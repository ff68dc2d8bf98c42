#!/usr/bin/env bash
# Tells whether this machine runs 32-bit Windows programs under Wine, which the 32-bit tests need.
#   scripts/check_32bit.sh kernel   exit 0 when the kernel runs 32-bit x86 code
#   scripts/check_32bit.sh wine     exit 0 when it does and the 32-bit Wine is installed
# Otherwise it prints the reason on one line and exits 1.
#
# The kernel is asked by running a 32-bit program, since its name does not tell: an x86_64
# kernel may be built without IA32 emulation, or have it switched off (ia32_emulation=0), and
# a container may run on either. The program is the smallest there is: a 96-byte static ELF
# whose only instructions call exit(42) through int 0x80.
set -uo pipefail

runs_32bit_code() {
  local program status
  program="$(mktemp "${TMPDIR:-/tmp}/spotwright-exit42.XXXXXX")" || return 2
  # ELF header (52 bytes): 32-bit, little-endian, an executable for i386, entry 0x08048054.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$program"
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$program"
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' >>"$program"
  # One program header (32 bytes): load the whole 96-byte file at 0x08048000, readable and
  # executable.
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$program"
  printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$program"
  # The code (12 bytes): mov eax, 1 (exit); mov ebx, 42; int 0x80.
  printf '\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >>"$program"
  chmod +x "$program"
  "$program" 2>/dev/null
  status=$?
  rm -f "$program"
  [ "$status" -eq 42 ]
}

case "${1:-}" in
  kernel)
    runs_32bit_code && exit 0
    echo "this machine's kernel does not run 32-bit programs (a 32-bit test program could not run: no IA32 emulation)"
    exit 1 ;;
  wine)
    runs_32bit_code || {
      echo "this machine's kernel does not run 32-bit programs (a 32-bit test program could not run: no IA32 emulation)"
      exit 1
    }
    dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed" || {
      echo "the 32-bit Wine (wine32:i386) is not installed (scripts/setup.sh installs it)"
      exit 1
    }
    exit 0 ;;
  *)
    echo "usage: scripts/check_32bit.sh kernel|wine" >&2
    exit 2 ;;
esac
