#!/usr/bin/env bash
# Builds the Debian package of the game (release build, CPack):
#   scripts/package.sh                  -> build/package/vantaris_<version>_amd64.deb
#   scripts/package.sh --check [DIR]    ... and installs it on a clean Debian bookworm (a minimal
#                                        debootstrap tree in DIR, /tmp/vantaris-clean-bookworm by default;
#                                        root only) with dpkg -i, lets apt bring what it depends on,
#                                        and plays a minute of the game headless there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --package
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVANTARIS_TESTS=OFF -DVANTARIS_BENCH=OFF >/dev/null
cmake --build build/package -j"${VANTARIS_JOBS:-$(nproc)}" --target vantaris
(cd build/package && cpack --config CPackConfig.cmake)
version=$(sed -n 's/^project(vantaris VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="build/package/vantaris_${version}_amd64.deb"
dpkg-deb --field "$deb" Package Version Depends
[ "${1:-}" = "--check" ] || exit 0

root="${2:-/tmp/vantaris-clean-bookworm}"
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "making a clean Debian bookworm in $root" >&2
  debootstrap --variant=minbase bookworm "$root" >/dev/null
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
echo "+ dpkg -i $(basename "$deb")" >&2
in_root dpkg -i "/tmp/$(basename "$deb")" || true  # stops at the dependencies a clean system lacks
echo "+ apt-get -f install" >&2
in_root sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq --no-install-recommends >/dev/null'
in_root dpkg -s vantaris | grep -E '^(Status|Version)'
printf 'wait 11\ntap-node play_button\nwait 1\nscreenshot /tmp/levels.png\n' >"$root/tmp/play.vts"
echo "+ vantaris --version; vantaris --headless --script play.vts" >&2
in_root vantaris --version
in_root sh -c 'cd /tmp && rm -rf data && vantaris --headless --script play.vts --data-dir data --trace trace.jsonl'
grep -E '"type":"scene"' "$root/tmp/trace.jsonl"
echo "played on the clean system; its last screen: $root/tmp/levels.png"
