#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds
# Orbiscribe and runs it on the bundled examples, writing into out/ only: the
# HOMO of formaldehyde with its ball-and-stick model as a framed picture,
# HOMO-1 to LUMO+1 on one sheet, the HOMO of a larger dye from a MOPAC 22
# run, and the classic scene and LScript.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBISCRIBE_BUILD_TESTS=OFF
cmake --build build/release
mkdir -p out
cli=build/release/src/cli/orbiscribe-cli
"$cli" examples/formaldehyde.mno --mo homo --structure --parameters examples/pm3r.txt \
  -o out/formaldehyde-homo.png --keep-scene
"$cli" examples/formaldehyde.mno --mo homo-1..lumo+1 --structure --parameters examples/pm3r.txt \
  -o 'out/frontier-{label}.png' --sheet out/formaldehyde-frontier.png --quiet
"$cli" examples/azo-dye-pm7.out --mo homo --structure --caption --size 1200x560 \
  -o out/azo-dye-homo.png --quiet
"$cli" examples/formaldehyde.mno -o out/formaldehyde-homo-classic.pov \
  --mo homo --structure --parameters examples/pm3r.txt --quiet
"$cli" examples/formaldehyde.mno -o out/formaldehyde-homo.ls \
  --mo homo --structure --parameters examples/pm3r.txt --quiet
echo "Picture:  out/formaldehyde-homo.png (framed scene: out/formaldehyde-homo.pov)"
echo "Sheet:    out/formaldehyde-frontier.png (its pictures: out/frontier-homo-1.png to out/frontier-lumo+1.png)"
echo "Dye HOMO: out/azo-dye-homo.png"
echo "Scene:    out/formaldehyde-homo-classic.pov"
echo "LScript:  out/formaldehyde-homo.ls"
echo "To run the programs from the build: export PATH=\"$PWD/build/release/src/cli:$PWD/build/release/src/gui:\$PATH\""
