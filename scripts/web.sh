#!/usr/bin/env bash
# The game in a browser (WebAssembly).
#   scripts/web.sh build         builds the libraries from Debian's sources (cached) and the game into build/web/
#   scripts/web.sh serve [PORT]  builds, then serves build/web/ on http://localhost:PORT/ (default 8080)
#   scripts/web.sh test          builds, then runs the browser test (tests/web/) in headless Chromium
#   scripts/web.sh measure       builds, then times three first visits of a phone on a slow network and
#                                audits the page three times (Lighthouse, mobile defaults)
# The libraries (zlib, libpng, SDL2, freetype, pugixml, SDL2_ttf, SDL2_mixer) are built with Debian's
# emscripten from Debian's source packages into ${XDG_CACHE_HOME:-$HOME/.cache}/vantaris-web, in a folder
# keyed by the source versions and the flags, so a second build and every CI run on the machine reuse them.
#   VANTARIS_JOBS=N           at most N jobs at once (default 6)
#   VANTARIS_WEB_SHOTS=DIR    test: write the page's screenshots into DIR (docs/screenshots for the README)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VANTARIS_JOBS:-6}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vantaris-web

# Versions of the bookworm archive itself: the sources of the security updates (zlib +deb12u1, libpng
# +deb12u6) cannot be fetched from the security archive here.
sources=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libsdl2=2.26.5+dfsg-1
  freetype=2.12.1+dfsg-5+deb12u4
  pugixml=1.13-0.2
  libsdl2-ttf=2.20.1+dfsg-2
  libsdl2-mixer=2.6.2+dfsg-2
)
lib_cflags="-O2"

# Links at -O1 and above run emscripten's JavaScript optimiser under node, which needs the node
# modules Debian installs (acorn).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

log() { echo "== web: $*" >&2; }

install_packages() {
  local packages=(emscripten nodejs chromium dpkg-dev cmake make xz-utils bzip2 python3 python3-pil python3-brotli optipng)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm comes with some builds of nodejs; Debian's own nodejs needs the npm package beside it.
  command -v npm >/dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src lines: one per Debian archive entry already configured for binaries.
add_source_lines() {
  if grep -rqsE '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && (/debian-archive-keyring/ || !/Signed-By/) {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    log "adding deb-src entries (/etc/apt/sources.list.d/vantaris-deb-src.sources)"
    $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/vantaris-deb-src.sources
  fi
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^deb([[:space:]].*)$/deb-src\1/p' /etc/apt/sources.list >"$tmp"
    log "adding deb-src lines (/etc/apt/sources.list.d/vantaris-deb-src.list)"
    $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/vantaris-deb-src.list
  fi
  rm -f "$tmp"
  $sudo apt-get update -qq
}

# Unpacks each source package once into $cache/src/NAME_VERSION (apt-get source checks the signed
# index's hashes and dpkg-source the signature of the .dsc).
fetch_sources() {
  mkdir -p "$cache/src"
  local pin name version dir need=()
  for pin in "${sources[@]}"; do
    name=${pin%%=*}
    version=${pin#*=}
    dir="$cache/src/${name}_${version#*:}"
    [ -f "$dir/.unpacked" ] || need+=("$pin")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  add_source_lines
  local tmp
  tmp=$(mktemp -d "$cache/src/fetch.XXXXXX")
  (cd "$tmp" && apt-get source -qq "${need[@]}")
  for pin in "${need[@]}"; do
    name=${pin%%=*}
    version=${pin#*=}
    upstream=${version#*:}
    upstream=${upstream%-*}
    dir="$cache/src/${name}_${version#*:}"
    rm -rf "$dir"
    mv "$tmp/$name-${upstream}" "$dir"
    touch "$dir/.unpacked"
  done
  rm -rf "$tmp"
}

srcdir() {
  local pin
  for pin in "${sources[@]}"; do
    if [ "${pin%%=*}" = "$1" ]; then
      local version=${pin#*=}
      echo "$cache/src/${1}_${version#*:}"
      return
    fi
  done
  return 1
}

# One CMake project from a source package into the prefix.
cmake_lib() {
  local name=$1
  shift
  local build="$work/$name"
  emcmake cmake -S "$(srcdir "$name")" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$lib_cflags" -DCMAKE_CXX_FLAGS="$lib_cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; return 1; }
  cmake --build "$build" -j"$jobs" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; return 1; }
  cmake --install "$build" >>"$work/$name.log" 2>&1
}

build_libs() {
  local key
  key=$( (printf '%s\n' "${sources[@]}" "$lib_cflags" "$(emcc --version | head -1)" && sed -n '/^build_libs()/,/^}/p' "$0") |
    sha256sum | cut -c1-16)
  prefix="$cache/libs-$key"
  [ -f "$prefix/.done" ] && return 0
  fetch_sources
  log "building the libraries into $prefix (a few minutes, once)"
  local start=$SECONDS
  work="$cache/work-$key"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  local zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
  local sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
  # zlib's own configure (its CMake project names Windows files that the Debian source leaves out).
  cp -a "$(srcdir zlib)" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="$lib_cflags" emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j"$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 || { tail -40 "$work/zlib.log"; return 1; }
  cmake_lib libpng1.6 "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  cmake_lib freetype "${zlib[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_lib pugixml -DPUGIXML_BUILD_TESTS=OFF
  cmake_lib libsdl2-ttf "${sdl[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  cmake_lib libsdl2-mixer "${sdl[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
  touch "$prefix/.done"
  rm -rf "$work"
  log "libraries built in $((SECONDS - start)) s"
}

# The game into build/web/ (the CMake build itself in build/web-cmake/).
build_game() {
  install_packages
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
  if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ] ||
    [ "$root/tests/web/package-lock.json" -nt "$root/tests/web/node_modules/.package-lock.json" ]; then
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
  node "$root/tests/web/browser_test.mjs" --web "$root/build/web" --native "$native" ${VANTARIS_WEB_SHOTS:+--shots "$VANTARIS_WEB_SHOTS"}
  # The phone as served by web/serve.py: screen shapes, one slow phone, one page audit, offline play.
  node "$root/tests/web/phone_test.mjs" --web "$root/build/web" --runs 1
  log "browser test: $((SECONDS - start)) s"
}

# The slow phone and the page audit measured as the README gives them: three runs each, medians.
measure() {
  build_game
  test_modules
  node "$root/tests/web/phone_test.mjs" --web "$root/build/web" --only slow,lighthouse --runs 3
}

serve() {
  local port=${1:-8080}
  # Brotli or gzip forms with Content-Encoding, the wasm type, long lifetimes for hashed names (web/serve.py).
  exec /usr/bin/python3 "$root/web/serve.py" "$root/build/web" --port "$port"
}

case "${1:-build}" in
  libs)
    install_packages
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
    echo "usage: scripts/web.sh build | serve [PORT] | test | measure" >&2
    exit 2
    ;;
esac
