#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need (only the missing ones).
#   scripts/deps.sh [--package] [--test] [--assets] [--web] [--lint]    the game's, and each named set's
# --web also adds the archive's deb-src entries, from which the browser build's libraries are built.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpng-dev zlib1g-dev libpugixml-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri
  xfonts-base  # the X11 exit dialog ("Exit the game?") draws its text with the X server's core fonts
)
sources=0
for set in "$@"; do
  case "$set" in
    --package)  # dpkg-shlibdeps for CPack; a clean Debian to install on
      packages+=(dpkg-dev fakeroot debootstrap) ;;
    --test)
      packages+=(libgtest-dev googletest libgmock-dev libbenchmark-dev default-jdk-headless python3 clang
                 libclang-rt-14-dev clang-format)
      packages+=(mpg123 sox pocketsphinx pocketsphinx-en-us)  # the sound check listens to the voices and loops
      packages+=(python3-pil python3-numpy)                   # the asset layer check composes the girl's images
      # The window tests: a virtual screen, a window manager (full screen needs one) and a mouse driver.
      packages+=(xvfb xauth xdotool openbox) ;;
    --assets)  # what tools/assets/generate.py draws, speaks and copies with
      packages+=(python3 python3-cairo python3-pil python3-numpy festival festvox-us-slt-hts sox lame
                 fonts-leckerli-one fonts-dejavu-core fonts-open-sans pngquant zopfli) ;;
    --web)  # scripts/web.sh: emscripten, the tools its libraries build with, the browser its test drives
      packages+=(emscripten nodejs chromium dpkg-dev cmake make xz-utils bzip2 python3)
      packages+=(python3-pil python3-brotli optipng)  # the site: lossless PNGs, brotli beside each file
      packages+=(node-terser)                         # the game's script minified (web/minify.mjs)
      packages+=(python3-numpy pngquant zopfli)       # the page's icons in their smallest good form
      # The browser test's other engines: Firefox ESR (with a sound server of its own) and WebKitGTK
      # (MiniBrowser under a virtual screen).
      packages+=(firefox-esr webkit2gtk-driver pulseaudio xvfb xauth)
      sources=1 ;;
    --lint)  # scripts/lint.sh; prettier and eslint come from npm (tools/lint/package-lock.json)
      packages+=(clang-format black flake8 shellcheck nodejs) ;;
    *)
      echo "usage: scripts/deps.sh [--package] [--test] [--assets] [--web] [--lint]" >&2
      exit 2 ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs; Debian's own nodejs needs the npm package beside it.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# apt-get source needs deb-src entries: one for each Debian archive entry already there for binaries.
if [ "$sources" = 1 ] &&
  ! grep -rqsE '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && (/debian-archive-keyring/ || !/Signed-By/) {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    echo "Adding deb-src entries (/etc/apt/sources.list.d/vantaris-deb-src.sources)" >&2
    $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/vantaris-deb-src.sources
  fi
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^deb([[:space:]].*)$/deb-src\1/p' /etc/apt/sources.list >"$tmp"
    echo "Adding deb-src lines (/etc/apt/sources.list.d/vantaris-deb-src.list)" >&2
    $sudo install -m 644 "$tmp" /etc/apt/sources.list.d/vantaris-deb-src.list
  fi
  rm -f "$tmp"
  $sudo apt-get update -qq
fi
