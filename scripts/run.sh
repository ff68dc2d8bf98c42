#!/usr/bin/env bash
# Runs Spotwright under Wine (building it first if needed). Spots go nowhere real unless asked.
#   scripts/run.sh                   with a display: Spotwright beside the stand-in SSTV program;
#                                    its [Servers] point at local receivers on 127.0.0.1, which
#                                    print what they get
#   scripts/run.sh --live            PSK Reporter's test port (report.pskreporter.info:14739),
#                                    which files nothing; DX Summit, with no test service, stays local
#   scripts/run.sh --live --live     the real PSK Reporter and DX Summit
#   scripts/run.sh --prefix DIR      Spotwright in the Wine prefix DIR, beside the MMSSTV installed
#                                    there (no stand-in); --live as above
#   scripts/run.sh --print-settings  prints the [Servers] section a run would use; starts nothing
#   scripts/run.sh --demo            a short scripted demo on a virtual display, with local
#                                    receivers: prints what they got, saves a screenshot and stops
#                                    by itself (options --screenshot FILE and --callsign CALL go
#                                    to it); also what a run without a display plays
# Wine prefix: $SPOTWRIGHT_WINEPREFIX, else ~/.cache/spotwright/wine (unless --prefix).
# Spotwright's settings for these runs stay in build/run/Spotwright.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
session_args=()
demo_args=()
prefix=""
print_settings=0
demo=0
while [ $# -gt 0 ]; do
  case "$1" in
    --live) session_args+=("$1") ;;
    --print-settings) print_settings=1 ;;
    --demo) demo=1 ;;
    --prefix)
      [ $# -ge 2 ] || { echo "--prefix needs a folder" >&2; exit 2; }
      prefix="$2"; shift ;;
    --prefix=*) prefix="${1#--prefix=}" ;;
    --screenshot|--callsign)
      [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
      demo_args+=("$1" "$2"); shift ;;
    -h|--help) sed -n '2,17p' "$0" | cut -c3-; exit 0 ;;
    *) echo "unknown option: $1 (see scripts/run.sh --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$print_settings" = 1 ]; then
  exec python3 scripts/run_session.py --print-settings "${session_args[@]}"
fi

# With no display to show Spotwright on, the demo plays on a virtual one.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  demo=1
fi
if [ "$demo" = 1 ] && [ -n "$prefix" ]; then
  echo "--prefix needs a display (DISPLAY) to show Spotwright on, and no --demo" >&2
  exit 2
fi

scripts/setup.sh
scripts/build.sh win64 Spotwright PSKReporter standins wintool
bin=build/win64/bin
source scripts/wine_env.sh

if [ "$demo" = 1 ]; then
  spotwright_use_prefix "$(spotwright_default_prefix)"
  spotwright_start_xvfb
  trap 'spotwright_stop_xvfb' EXIT
  python3 scripts/demo.py --bin "$bin" "${demo_args[@]}"
  exit 0
fi

run=build/run
mkdir -p "$run"
cp "$bin/Spotwright.exe" "$bin/PSKReporter.dll" "$bin/MMSSTV.EXE" "$run/"
if [ -n "$prefix" ]; then
  # The operator's own prefix, as it is: Spotwright must share MMSSTV's Wine server to see it.
  [ -f "$prefix/system.reg" ] || { echo "no Wine prefix at $prefix" >&2; exit 2; }
  export WINEPREFIX="$(cd "$prefix" && pwd)"
  python3 scripts/run_session.py --folder "$run" --no-standin "${session_args[@]}"
else
  spotwright_use_prefix "$(spotwright_default_prefix)"
  python3 scripts/run_session.py --folder "$run" "${session_args[@]}"
fi
