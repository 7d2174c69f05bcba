#!/usr/bin/env bash
# Makes the MOPAC runs under tests/data/mopac22/views/ that the tests of the
# pictures' default view use: small molecules whose pi orbitals a picture
# must show from the side (ethylene, formaldehyde, N2, CO, formamide,
# acetone) and ring systems it must keep seeing from above (benzene,
# adenosine). The inputs are in scripts/view-fixtures/ (geometries from Open
# Babel's --gen3d, optimised by MOPAC with PM7; every orbital printed except
# for adenosine, whose window around the HOMO is enough).
#
#   scripts/make-view-fixtures.sh [OUTDIR]     (default: tests/data/mopac22/views)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/tests/data/mopac22/views}
command -v mopac >/dev/null || { echo "make-view-fixtures.sh: mopac is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for input in "$root"/scripts/view-fixtures/*.mop; do
    name=$(basename "$input" .mop)
    cp "$input" "$work/$name.mop"
    (cd "$work" && mopac "$name.mop" >/dev/null 2>&1)
    cp "$work/$name.mop" "$work/$name.out" "$out/"
    echo "$out/$name.out"
done
