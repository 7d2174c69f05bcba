#!/usr/bin/env bash
# Retakes docs/formaldehyde-page.png, the README's picture of the .html
# output: formaldehyde's HOMO-1 to LUMO+1 on one page, as headless chromium
# shows it (tests/outputs/judges/browser/judge-web-page.js, playwright-core
# installed by npm into the build folder).
# Usage: scripts/screenshot-web-page.sh [BUILD_FOLDER]   (default build/tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tests}
cmake --build "$build" --target orbiscribe-cli
modules=$build/npm-browser-judge
[ -d "$modules/node_modules/playwright-core" ] ||
  scripts/npm-ci.sh tests/outputs/judges/browser "$modules" "The browser judge (playwright-core)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$OLDPWD/$build/src/cli/orbiscribe-cli" "$OLDPWD/examples/formaldehyde.mno" \
  --parameters "$OLDPWD/examples/pm3r.txt" --mo homo-1..lumo+1 --structure --quiet -o formaldehyde.html)
ls -l "$work/formaldehyde.html"
NODE_PATH=$modules/node_modules node tests/outputs/judges/browser/judge-web-page.js screenshot \
  "$work/formaldehyde.html" docs/formaldehyde-page.png
echo "docs/formaldehyde-page.png"
