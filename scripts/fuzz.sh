#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one for a short, bounded time,
# starting from a copy of its seed corpus in fuzz/corpus/ so the repository's corpus never grows.
# Fails when any target crashes or breaks one of its properties; the input that did it is kept
# under build/fuzz/artifacts/.
#   scripts/fuzz.sh [--seconds N] [--werror] [TARGET...]
#     --seconds N   time per target in seconds (default 20)
#     --werror      build with every compiler warning as an error (CI)
#     TARGET...     the targets to run (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
build_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --werror) build_options+=(--werror) ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(psk_record ipfix_encoder settings_values number_format web_requests
                                  journal_tail outbox_reader cluster_node)

scripts/build.sh "${build_options[@]}" fuzz fuzzers

artifacts="$PWD/build/fuzz/artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  fuzzer="build/fuzz/fuzz/${target}_fuzzer"
  [ -x "$fuzzer" ] || { echo "no fuzz target named $target" >&2; exit 2; }
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  # Records beyond the library's 4096-unit bound take more than libFuzzer's default 4096 bytes.
  [ "$target" = psk_record ] && options+=(-max_len=10000)

  log="$work/$target.log"
  if "$fuzzer" "${options[@]}" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $target: ${runs:-?} runs in ${seconds} s (${speed:-?} exec/s), no crash"
  else
    echo "fuzz $target: FAILED" >&2
    grep -E "property failed|ERROR: |SUMMARY|Test unit written|^    #[0-9]+ " "$log" | head -40 >&2 || tail -40 "$log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
