#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test in parallel (the ci preset).
#   VANTARIS_JOBS=N   at most N jobs at once (default: one per processor)
#   VANTARIS_ASAN=1   then the whole suite again under the address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=${VANTARIS_JOBS:-$(nproc)}
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"
if [ "${VANTARIS_ASAN:-0}" = "1" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs"
fi
