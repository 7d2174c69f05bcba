#!/usr/bin/env bash
# Opens .html pages in Debian's chromium (headless, software WebGL, driven by
# playwright-core: browser/judge-web-page.js) and judges what it shows:
# - water's HOMO-1 to LUMO+1 on one page: both lobe colours drawn where the
#   HOMO's picture (rendered by POV-Ray from the same camera) draws them;
#   another orbital from the list changes the picture; a drag turns it and
#   Reset view brings the first view back; no request but the page itself,
#   and nothing its Content-Security-Policy refuses;
# - the threshold slider: labelled, its value shown, moved by the keyboard;
#   a step above the opening threshold the page's own surface is the
#   written one's size, at the end of the scale it shrinks, and its middle
#   draws the written lobes again;
# - a title holding markup and a script: shown as text, no dialog; its page
#   at --opacity 0.6 shows the far lobe through the near one.
# Usage: web-page.sh ORBISCRIBE_CLI JUDGE_NODE_MODULES
set -euo pipefail
cli=$1
modules=$2
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../../data/mopac22
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x /usr/bin/chromium ] || { echo "FAIL: /usr/bin/chromium is missing (Debian package chromium)"; exit 1; }

# The judge tells the lobes apart by pure red and pure blue pixels.
"$cli" "$data/water.out" --mo homo-1..lumo+1 --structure --size 800x600 --colors red,blue --quiet -o "$work/water.html"
"$cli" "$data/water.out" --mo homo-1..lumo+1 --structure --size 800x600 --colors red,blue --quiet -o "$work/water-{label}.png"

title='water </script><script>alert(1)</script> & <b>"bold"</b>'
escaped=$(printf '%s' "$title" | sed 's/[&/\]/\\&/g')
sed "s/^ water\$/ $escaped/" "$data/water.out" >"$work/hostile.out"
grep -qF "$title" "$work/hostile.out"
# The hostile page also shows translucent lobes without atoms, seen through.
"$cli" "$work/hostile.out" --mo homo,lumo --opacity 0.6 --colors red,blue --quiet -o "$work/hostile.html"

NODE_PATH=$modules node "$here/browser/judge-web-page.js" check \
  "$work/water.html" "$work/water-homo.png" "$work/hostile.html" "$title"
