#!/usr/bin/env bash
# Checks the formatting of every C, C++, Python, JavaScript and shell file and what their linters find
# (scripts/lint.sh), builds everything with warnings as errors and runs every test in parallel (the ci
# preset) and the scripts' own tests, then the whole suite again under the address and
# undefined-behaviour sanitizers (with the soak test's million monkey events), then the browser build in
# headless Chromium, then the fuzz targets side by side for a short while.
#   VANTARIS_JOBS=N        at most N jobs at once (default: one per processor)
#   VANTARIS_ASAN=0        skip the sanitizer run
#   VANTARIS_WEB=0         skip the browser build and its test in headless Chromium (scripts/web.sh)
#   VANTARIS_FUZZ=SECONDS  seconds per fuzz target, all run at once (default 45; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=${VANTARIS_JOBS:-$(nproc)}
start=$SECONDS
scripts/lint.sh
echo "== lint: $((SECONDS - start)) s"
# The scripts' own tests (the linters on samples, the browser libraries' build against stand-ins of its
# tools) run beside the ci build.
mkdir -p build
(scripts/lint_test.sh && python3 scripts/weblibs_test.py) >build/script_tests.log 2>&1 &
script_tests=$!
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"
status=0
wait "$script_tests" || status=$?
cat build/script_tests.log
[ "$status" -eq 0 ] || { echo "== the scripts' own tests failed" >&2; exit 1; }
echo "== ci build and tests, the scripts' own tests: $((SECONDS - start)) s"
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
