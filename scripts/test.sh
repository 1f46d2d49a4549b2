#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the tests: the normal build, then the
# address + undefined-behaviour sanitizer build. Set VANTARIS_SKIP_ASAN=1 to run only the first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"
if [ "${VANTARIS_SKIP_ASAN:-0}" != "1" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs"
fi
