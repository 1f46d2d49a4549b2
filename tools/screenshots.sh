#!/usr/bin/env bash
# Remakes every screenshot in docs/screenshots/ with the headless driver, each screen's script from a fresh
# data directory (see tests/*/screenshots.vts).   tools/screenshots.sh [path/to/vantaris]
set -euo pipefail
cd "$(dirname "$0")/.."
vantaris=${1:-build/ci/host/vantaris}
shoot() {  # start screen ('' for the launch), script
  local d
  d=$(mktemp -d)
  if [ -n "$1" ]; then
    "$vantaris" --headless --start "$1" --script "$2" --data-dir "$d" --trace /dev/null
  else
    "$vantaris" --headless --script "$2" --data-dir "$d" --trace /dev/null
  fi
  if [ -f "$d/Image_Save.png" ]; then cp "$d/Image_Save.png" docs/screenshots/photo_saved_picture.png; fi
  rm -rf "$d"
}
shoot "" tests/menus/screenshots.vts
shoot spa tests/spa/screenshots.vts
shoot makeup tests/makeup/screenshots.vts
shoot dressup tests/dressup/screenshots.vts
shoot levels tests/photo/screenshots.vts
echo "screenshots written to docs/screenshots/"
