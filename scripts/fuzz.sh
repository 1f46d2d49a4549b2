#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + address/undefined sanitizers) and runs them side by
# side (VANTARIS_JOBS at once, default one per processor), each for a bounded time on a scratch copy of
# its committed seed corpus, and prints each target's number of runs.
#
#     scripts/fuzz.sh [SECONDS_PER_TARGET]      default 20
#     scripts/fuzz.sh 300                       the longer run: every reader past a million runs
#     VANTARIS_FUZZ_MERGE=1 scripts/fuzz.sh 60  ...and fold what was found into fuzz/corpus/, minimised
#
# A crash stops the script with the target's report; the input that caused it is written as
# crash-* in the current directory and can be replayed with `build/fuzz/<target> crash-...`.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${VANTARIS_JOBS:-$(nproc)}
scripts/deps.sh --test
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# target and the longest input worth trying (a store file or a script is short; a particle list
# may carry its texture, a PNG its pixels)
targets=(particle_list:65536 store:512 store_write:512 png:65536 script:1024)
export FUZZ_WORK=$work FUZZ_SECONDS=$seconds
fuzz_one() {
  local target=${1%%:*} max_len=${1##*:}
  mkdir -p "$FUZZ_WORK/$target"
  if "build/fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -max_len="$max_len" -print_final_stats=1 \
    "$FUZZ_WORK/$target" "fuzz/corpus/$target" >"$FUZZ_WORK/$target.log" 2>&1; then
    echo "fuzz_$target: $(grep -oP 'stat::number_of_executed_units: *\K[0-9]+' "$FUZZ_WORK/$target.log") runs" \
      "in ${FUZZ_SECONDS} s, peak $(grep -oP 'stat::peak_rss_mb: *\K[0-9]+' "$FUZZ_WORK/$target.log") MB"
  else
    tail -60 "$FUZZ_WORK/$target.log"
    echo "fuzz_$target found a fault"
    return 255  # stops xargs
  fi
}
export -f fuzz_one
echo "fuzzing ${seconds} s per target, $jobs at once"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}' || {
  echo "a fuzz target found a fault" >&2
  exit 1
}
if [ "${VANTARIS_FUZZ_MERGE:-0}" = "1" ]; then
  for entry in "${targets[@]}"; do
    target=${entry%%:*}
    mkdir -p "$work/$target.min"
    "build/fuzz/fuzz_$target" -merge=1 -max_len="${entry##*:}" "$work/$target.min" "fuzz/corpus/$target" "$work/$target" \
      >"$work/$target.merge.log" 2>&1
    rm -rf "fuzz/corpus/$target"
    mv "$work/$target.min" "fuzz/corpus/$target"
    echo "fuzz/corpus/$target: $(find "fuzz/corpus/$target" -type f | wc -l) inputs, $(du -sh "fuzz/corpus/$target" | cut -f1)"
  done
fi
echo "no faults found"
