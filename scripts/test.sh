#!/usr/bin/env bash
# Checks that every C and C++ file is formatted as .clang-format says, builds everything with warnings
# as errors and runs every test in parallel (the ci preset), then the whole suite again under the
# address and undefined-behaviour sanitizers (with the soak test's million monkey events), then the
# browser build in headless Chromium, then the fuzz targets side by side for a short while.
#   VANTARIS_JOBS=N        at most N jobs at once (default: one per processor)
#   VANTARIS_ASAN=0        skip the sanitizer run
#   VANTARIS_WEB=0         skip the browser build and its test in headless Chromium (scripts/web.sh)
#   VANTARIS_FUZZ=SECONDS  seconds per fuzz target, all run at once (default 45; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=${VANTARIS_JOBS:-$(nproc)}
start=$SECONDS
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
  find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
fi
echo "== formatting: every C and C++ file as .clang-format says"
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"
echo "== ci build and tests: $((SECONDS - start)) s"
if [ "${VANTARIS_ASAN:-1}" != "0" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs"
  echo "== sanitizer build and tests: $((SECONDS - start)) s"
fi
if [ "${VANTARIS_WEB:-1}" != "0" ]; then
  VANTARIS_JOBS=$jobs scripts/web.sh test
  echo "== browser build and test: $((SECONDS - start)) s"
fi
if [ "${VANTARIS_FUZZ:-45}" != "0" ]; then
  VANTARIS_JOBS=$jobs scripts/fuzz.sh "${VANTARIS_FUZZ:-45}"
  echo "== fuzzing: $((SECONDS - start)) s"
fi
