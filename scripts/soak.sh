#!/usr/bin/env bash
# The long monkey soak: EVENTS monkey events over every screen and every frame of the frame table,
# under the address and undefined-behaviour sanitizers (the asan preset), in runs of one process each
# (VANTARIS_SOAK_CHUNK events, default 25,000), JOBS at a time, each run with its own seed. Runs
# 0-39 are the CI's 40 chunks; later runs go on with new seeds. Prints the summed figures.
#
#     scripts/soak.sh 10000000 6          # ten million events, six runs at once
#     VANTARIS_SOAK_PRESET=ci scripts/soak.sh 200000 4     # without the sanitizers
#
# A failing run's output is kept in build/soak/run-<n>.log (its seed and last commands are in it);
# replay it alone with
#     VANTARIS_SOAK_RUN=<n> VANTARIS_SOAK_EVENTS=<events> build/asan/tests/test_soak --gtest_filter='*Chunk/0'
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ] || ! [[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/soak.sh EVENTS JOBS" >&2
  exit 2
fi
events=$1
jobs=$2
chunk=${VANTARIS_SOAK_CHUNK:-25000}
preset=${VANTARIS_SOAK_PRESET:-asan}
scripts/deps.sh --test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs" --target test_soak
runs=$(((events + chunk - 1) / chunk))
out=build/soak
rm -rf "$out"
mkdir -p "$out"
# As the asan test preset runs it: leak-checked, undefined behaviour fatal.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LP_NUM_THREADS=0
# The runs use a copy, so the build can go on while they run.
cp "build/$preset/tests/test_soak" "$out/test_soak"
export SOAK_BIN="$out/test_soak" SOAK_OUT=$out SOAK_CHUNK=$chunk SOAK_EVENTS=$events
echo "soak: $events events in $runs runs of up to $chunk, $jobs at once ($preset build)"
start=$SECONDS
# One run: the last one takes what is left of EVENTS.
run_one() {
  local n=$1 left=$((SOAK_EVENTS - $1 * SOAK_CHUNK))
  local count=$((left < SOAK_CHUNK ? left : SOAK_CHUNK))
  if VANTARIS_SOAK_RUN=$n VANTARIS_SOAK_EVENTS=$count "$SOAK_BIN" --gtest_filter='Monkey/Soak.Chunk/0' \
    >"$SOAK_OUT/run-$n.log" 2>&1; then
    grep '^soak chunk' "$SOAK_OUT/run-$n.log"
    rm -f "$SOAK_OUT/run-$n.log"
  else
    echo "FAILED run $n (seed and commands in $SOAK_OUT/run-$n.log)"
  fi
}
export -f run_one
seq 0 $((runs - 1)) | xargs -P "$jobs" -I{} bash -c 'run_one {}' | tee "$out/summary.txt" |
  awk -v total="$runs" '{ if (++n % 20 == 0) printf "  %d of %d runs done\n", n, total > "/dev/stderr" }'
elapsed=$((SECONDS - start))
awk -v secs="$elapsed" '
  /^soak chunk/ { runs++; ev += $4; fr += $6; lines += $8; off = ($15 > off ? $15 : off) }
  /^FAILED/ { failed++; print }
  END {
    printf "soak: %d runs passed, %d failed; %d events, %d frames, %d trace lines; input off at most %d frames (%.2f s); %d s\n",
      runs, failed, ev, fr, lines, off, off / 60, secs
    exit failed > 0 || runs == 0
  }' "$out/summary.txt"
