#!/usr/bin/env bash
# The game in a browser (WebAssembly).
#   scripts/web.sh build         builds the libraries from Debian's sources (cached) and the game into build/web/
#   scripts/web.sh serve [PORT]  builds, then serves build/web/ on http://localhost:PORT/ (default 8080)
#   scripts/web.sh test          builds, then runs the browser tests (tests/web/): headless Chromium, beside
#                                it Chromium, Firefox ESR and WebKitGTK (engines_test.mjs) and the phone as
#                                served (phone_test.mjs)
#   scripts/web.sh measure       builds, then times three first visits of a phone on a slow network,
#                                takes the longest main-thread tasks of three starts at 4x slowdown,
#                                audits the page three times (Lighthouse, mobile defaults), and counts the
#                                makeup's frames at 1x, 4x and 6x slowdown and a photo's frame at 1x and 4x
#   scripts/web.sh libs          builds only the libraries and prints the folder they are in
# The libraries (zlib, SDL2, freetype, pugixml, SDL2_ttf) are built by
# scripts/weblibs.py with Debian's emscripten from Debian's source packages into
# ${XDG_CACHE_HOME:-$HOME/.cache}/vantaris-web, in a folder keyed by every input of their build, so a
# second build and every CI run on the machine reuse them; builds started together on one cache wait
# for each other.
#   VANTARIS_JOBS=N           at most N jobs at once (default 6)
#   VANTARIS_WEB_SHOTS=DIR    test: write the page's screenshots into DIR (docs/screenshots for the README)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VANTARIS_JOBS:-6}

# Links at -O1 and above run emscripten's JavaScript optimiser under node, which needs the node
# modules Debian installs (acorn).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

log() { echo "== web: $*" >&2; }

# The libraries (cached; scripts/weblibs.py says how), their folder into $prefix.
build_libs() {
  scripts/deps.sh --web
  prefix=$(python3 scripts/weblibs.py --jobs "$jobs")
}

# The game into build/web/ (the CMake build itself in build/web-cmake/).
build_game() {
  build_libs
  local start=$SECONDS
  emcmake cmake -S "$root" -B "$root/build/web-cmake" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DVANTARIS_WEB_PREFIX="$prefix" -DVANTARIS_WEB_OUT="$root/build/web" -DVANTARIS_WERROR=OFF \
    -DVANTARIS_TESTS=OFF -DVANTARIS_BENCH=OFF -DVANTARIS_JNI=OFF >/dev/null
  cmake --build "$root/build/web-cmake" -j"$jobs" --target web_site
  log "game built into build/web/ in $((SECONDS - start)) s ($(du -sh "$root/build/web" | cut -f1))"
}

# The test's node modules from the lock file. No browser download: the tests drive Debian's Chromium.
test_modules() {
  if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ] || [ ! -d "$root/tests/web/node_modules/selenium-webdriver" ] ||
    [ "$root/tests/web/package-lock.json" -nt "$root/tests/web/node_modules/.package-lock.json" ]; then
    # No browser or driver download: the tests drive Debian's Chromium, Firefox ESR and WebKitGTK.
    (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
  fi
}

# The browser test: puppeteer-core from the lock file, Debian's Chromium, the native program for the
# trace parity (built with the ci preset when it is not there yet).
browser_test() {
  build_game
  local start=$SECONDS native="$root/build/ci/host/vantaris"
  if [ ! -x "$native" ]; then
    cmake --preset ci >/dev/null
    cmake --build --preset ci -j"$jobs" --target vantaris
  fi
  test_modules
  # The three engines and the phone as served by web/serve.py (screen shapes, one slow phone, one page
  # audit, offline play) beside the Chromium run, each with its own browsers, pages and servers.
  node "$root/tests/web/engines_test.mjs" --web "$root/build/web" ${VANTARIS_WEB_SHOTS:+--shots "$VANTARIS_WEB_SHOTS"} &
  local engines=$! status=0
  # The phone's checks in three groups of about the same length, each with its own browser and server:
  # one after the other they were the longest of the browser tests.
  local phones=() group pid
  for group in faults shapes,packs storage,update,offline,slow,longtasks,lighthouse; do
    node "$root/tests/web/phone_test.mjs" --web "$root/build/web" --runs 1 --only "$group" &
    phones+=($!)
  done
  node "$root/tests/web/browser_test.mjs" --web "$root/build/web" --native "$native" ${VANTARIS_WEB_SHOTS:+--shots "$VANTARIS_WEB_SHOTS"} || status=1
  wait "$engines" || status=1
  for pid in "${phones[@]}"; do
    wait "$pid" || status=1
  done
  log "browser tests: $((SECONDS - start)) s"
  return $status
}

# The slow phone and the page audit measured as the README gives them: three runs each, medians.
measure() {
  build_game
  test_modules
  node "$root/tests/web/phone_test.mjs" --web "$root/build/web" --only slow,longtasks,lighthouse,pacing --runs 3
}

serve() {
  local port=${1:-8080}
  # Brotli or gzip forms with Content-Encoding, the wasm type, long lifetimes for hashed names (web/serve.py).
  exec /usr/bin/python3 "$root/web/serve.py" "$root/build/web" --port "$port"
}

case "${1:-build}" in
  libs)
    build_libs
    echo "$prefix"
    ;;
  build)
    build_game
    ;;
  serve)
    build_game
    serve "${2:-8080}"
    ;;
  test)
    browser_test
    ;;
  measure)
    measure
    ;;
  *)
    echo "usage: scripts/web.sh build | serve [PORT] | test | measure | libs" >&2
    exit 2
    ;;
esac
