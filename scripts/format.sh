#!/usr/bin/env bash
# Formats the C++ sources with .clang-format (Debian's clang-format).
#   scripts/format.sh          rewrites the files in place
#   scripts/format.sh --check  changes nothing; lists the files that are not formatted, fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src pskreporter common standins tools tests fuzz bench -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}" 2>&1 | grep -o '^[^:]*\.\(cpp\|h\)' | sort -u | sed 's/^/not formatted: /' || true
  clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1
else
  clang-format -i "${files[@]}"
fi
