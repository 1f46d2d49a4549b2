#!/usr/bin/env bash
# The long monkey soak: EVENTS monkey events over every screen and every frame of the frame table,
# under the address and undefined-behaviour sanitizers (the asan preset), in runs of one process each
# (VANTARIS_SOAK_CHUNK events, default 25,000), JOBS at a time, each run with its own seed. Runs
# 0-39 are the CI's 40 chunks; later runs go on with new seeds. Prints the summed figures as one JSON line.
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
    grep '^{"soak_chunk"' "$SOAK_OUT/run-$n.log"
    rm -f "$SOAK_OUT/run-$n.log"
  else
    echo "FAILED run $n (seed and commands in $SOAK_OUT/run-$n.log)"
  fi
}
export -f run_one
seq 0 $((runs - 1)) | xargs -P "$jobs" -I{} bash -c 'run_one {}' | tee "$out/summary.txt" |
  awk -v total="$runs" '{ if (++n % 20 == 0) printf "  %d of %d runs done\n", n, total > "/dev/stderr" }'
elapsed=$((SECONDS - start))
# The runs' JSON lines added up into one, the failed runs named before it.
python3 - "$out/summary.txt" "$elapsed" <<'EOF'
import json
import sys

runs = failed = events = frames = lines = off = 0
for line in open(sys.argv[1]):
    if line.startswith("FAILED"):
        failed += 1
        print(line, end="")
    elif line.startswith("{"):
        chunk = json.loads(line)
        runs += 1
        events += chunk["events"]
        frames += chunk["frames"]
        lines += chunk["trace_lines"]
        off = max(off, chunk["input_off_frames"])
totals = {"runs_passed": runs, "runs_failed": failed, "events": events, "frames": frames, "trace_lines": lines}
totals |= {"input_off_max_frames": off, "input_off_max_seconds": round(off / 60, 2), "seconds": int(sys.argv[2])}
print(json.dumps(totals))
sys.exit(1 if failed or not runs else 0)
EOF
