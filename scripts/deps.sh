#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need (only the missing ones).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpng-dev zlib1g-dev libpugixml-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri
  xfonts-base  # the X11 exit dialog ("Exit the game?") draws its text with the X server's core fonts
)
case "${1:-}" in
  --package)  # dpkg-shlibdeps for CPack; a clean Debian to install on
    packages+=(dpkg-dev fakeroot debootstrap) ;;
  --test)
    packages+=(libgtest-dev googletest libgmock-dev libbenchmark-dev default-jdk-headless python3 clang
               libclang-rt-14-dev clang-format)
    packages+=(mpg123 sox pocketsphinx pocketsphinx-en-us)  # the sound check listens to the voices and loops
    packages+=(python3-pil python3-numpy)                   # the asset layer check composes the girl's images
    # The window tests: a virtual screen, a window manager (full screen needs one) and a mouse driver.
    packages+=(xvfb xauth xdotool openbox)
    # The browser build's engines besides Chromium (scripts/web.sh test).
    packages+=(firefox-esr webkit2gtk-driver pulseaudio) ;;
  --assets)  # what tools/assets/generate.py draws, speaks and copies with
    packages+=(python3 python3-cairo python3-pil espeak-ng sox lame fonts-leckerli-one fonts-dejavu-core
               fonts-kristi) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
