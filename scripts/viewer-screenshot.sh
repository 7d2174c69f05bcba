#!/usr/bin/env bash
# Takes docs/viewer.png: the viewer (orbiscribe-view's window) on the HOMO of
# the push-pull dye (examples/azo-dye-pm7.out), on a virtual X screen (Xvfb)
# with Mesa's software renderer, grabbed by Qt once the first surface shows.
#
# Usage: scripts/viewer-screenshot.sh [output.png]
# Installs what it needs from Debian when it runs as root.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$repo/docs/viewer.png}"
build="$repo/build-screenshot"

packages=(cmake ninja-build g++ libcli11-dev libcairo2-dev libtinygltf-dev qt6-base-dev libqt6opengl6-dev
          fonts-liberation2 xvfb xauth libgl1-mesa-dri libgtest-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$repo" -B "$build" -G Ninja -DORBISCRIBE_BUILD_GUI=ON -DORBISCRIBE_BUILD_TESTS=ON \
  -DORBISCRIBE_BUILD_MANPAGES=OFF
cmake --build "$build" --target viewer-screenshot

mkdir -p "$(dirname "$output")"
LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" \
  "$build/tests/gui/viewer-screenshot" "$repo/examples/azo-dye-pm7.out" "$output" 1180x640
