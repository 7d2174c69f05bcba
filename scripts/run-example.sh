#!/usr/bin/env bash
# Installs, builds and runs Orbiscribe on the bundled example: the HOMO of
# formaldehyde with its ball-and-stick model, as a POV-Ray scene rendered to PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBISCRIBE_BUILD_TESTS=OFF
cmake --build build/release
mkdir -p out
build/release/src/cli/orbiscribe-cli examples/formaldehyde.mno -o out/formaldehyde-homo.pov \
  --mo homo --structure --parameters examples/pm3r.txt
build/release/src/cli/orbiscribe-cli examples/formaldehyde.mno -o out/formaldehyde-homo.ls \
  --mo homo --structure --parameters examples/pm3r.txt --quiet
(cd out && povray +Iformaldehyde-homo.pov +Oformaldehyde-homo.png +W800 +H600 +A0.1 -D -V +FN 2>povray.log) \
  || { cat out/povray.log; exit 1; }
echo "Scene:    out/formaldehyde-homo.pov"
echo "LScript:  out/formaldehyde-homo.ls"
echo "Picture:  out/formaldehyde-homo.png"
