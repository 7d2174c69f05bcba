#!/usr/bin/env bash
# Takes docs/window.png: the real `orbiscribe` window on a virtual X screen
# (Xvfb), captured from the screen with ImageMagick's `import`, after a
# conversion driven with xdotool: the window starts with the example as its
# input, "Out File..." gets the name t7.ls typed into its dialog, Calculate
# runs, and the status line names the file written.
#
# Usage: scripts/screenshot.sh [output.png]
# Installs what it needs from Debian when it runs as root.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$repo/docs/window.png}"
build="$repo/build-screenshot"

packages=(cmake ninja-build g++ libcli11-dev qt6-base-dev fonts-liberation2 xvfb xauth imagemagick xdotool)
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

cmake -S "$repo" -B "$build" -G Ninja -DORBISCRIBE_BUILD_GUI=ON -DORBISCRIBE_BUILD_TESTS=OFF
cmake --build "$build" --target orbiscribe

mkdir -p "$(dirname "$output")"
# The window sits at the top left corner of the screen with a client area of
# 267 x 314 pixels; a bare Xvfb has no window manager, so there is no frame,
# and the keyboard goes to the window under the mouse.
# ImageMagick's own `import` (not any `convert` wrapper earlier on the PATH).
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$repo/examples/pm3r.txt" "$scratch/"
xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
  bash -c '
    cd "$3"
    "$1" "$4" & pid=$!
    sleep 3
    xdotool mousemove 132 270 click 1            # Out File...
    sleep 2
    xdotool mousemove 300 200                    # over the save dialog
    xdotool type --delay 20 "$3/t7.ls"
    xdotool key Return
    sleep 1
    xdotool mousemove 221 270 click 1            # Calculate
    sleep 4
    xdotool mousemove 500 500                    # no tool tip in the picture
    sleep 1
    /usr/bin/import -window root -crop 267x314+0+0 +repage "$2"
    kill "$pid"
    wait "$pid" || true
  ' screenshot "$build/src/gui/orbiscribe" "$output" "$scratch" "$repo/examples/formaldehyde.mno"
test -s "$scratch/t7.ls" || { echo "The window wrote no t7.ls" >&2; exit 1; }
echo "Wrote $output"
