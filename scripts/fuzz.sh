#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + address/undefined sanitizers) and runs each for a
# bounded time on a scratch copy of its committed seed corpus.
#
#     scripts/fuzz.sh [SECONDS_PER_TARGET]      default 20
#
# A crash stops the script with the target's report; the input that caused it is written as
# crash-* in the current directory and can be replayed with `build/fuzz/<target> crash-...`.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/deps.sh --test
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"${VANTARIS_JOBS:-$(nproc)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in particle_list store png script; do
  mkdir -p "$work/$target"
  echo "fuzz_$target: ${seconds} s"
  build/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    "$work/$target" "fuzz/corpus/$target" 2>"$work/$target.log" || {
      tail -60 "$work/$target.log"; echo "fuzz_$target found a fault" >&2; exit 1; }
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$target.log" | sed 's/^/  /'
done
echo "no faults found"
