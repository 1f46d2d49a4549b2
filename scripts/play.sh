#!/usr/bin/env bash
# Builds the game (release) and opens it in a window. Extra arguments go to the program, e.g.
#   scripts/play.sh --frame 1080x1920 --zoom 0.5
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target vantaris
exec build/release/host/vantaris --resources "$PWD/resources" "$@"
