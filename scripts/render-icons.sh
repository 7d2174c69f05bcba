#!/usr/bin/env bash
# Makes the icon's PNGs (48 and 256 pixels) from data/icons/orbiscribe.svg
# with rsvg-convert (Debian librsvg2-bin). Run it after changing the SVG and
# commit the PNGs with it; the build installs them as they are.
set -euo pipefail
icons="$(cd "$(dirname "$0")/../data/icons" && pwd)"
for size in 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "$icons/orbiscribe-$size.png" \
    "$icons/orbiscribe.svg"
done
echo "Wrote $icons/orbiscribe-48.png and $icons/orbiscribe-256.png"
