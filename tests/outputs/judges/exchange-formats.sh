#!/usr/bin/env bash
# Exports every fixture's HOMO (with the structure) to .glb, .obj, .ply and
# .cube and lets outside programs judge the files:
# - the Khronos glTF validator: 0 errors and 0 warnings;
# - assimp: the OBJ's meshes by name with the triangle counts the OBJ lists,
#   and the PLY's face total from its header;
# - Open Babel: the cube's atoms match its reading of the MOPAC output, and
#   the cube it writes back holds our grid and every value unchanged.
# Usage: exchange-formats.sh ORBISCRIBE_CLI VALIDATOR_NODE_MODULES
set -euo pipefail
cli=$1
validator=$2
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../../data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Classic files (with the PM3 parameter file) and MOPAC 2016+ .aux files
# (their own exponents); Open Babel reads the atoms of each from the classic
# file itself or from the .out the same run wrote, where there is one.
for input in "$data"/*.mno "$data"/mopac22/*.aux; do
  name=$(basename "$input")
  name=${name%.*}
  options=()
  reference=$input
  if [ "${input##*.}" = mno ]; then
    options=(--parameters "$data/pm3r.txt")
  else
    reference=${input%.aux}.out
  fi
  for ending in glb obj ply cube; do
    "$cli" "$input" --mo homo --structure "${options[@]}" -q -o "$work/$name.$ending" ||
      fail "$name.$ending was not written"
  done

  # glTF: the validator's verdict.
  node "$here/validate-gltf.js" "$validator" "$work/$name.glb" || fail "$name.glb: validator"

  # OBJ: every group the file lists comes back from assimp as a mesh of that
  # name with the same number of triangles.
  expected=$(awk '/^g /{group=$2} /^f /{count[group]++} END{for (g in count) print g, count[g]}' "$work/$name.obj" | sort)
  found=$(assimp info "$work/$name.obj" -r 2>&1 |
          sed -n 's/^ *[0-9]* (\([^)]*\)): \[[0-9]* \/ [0-9]* \/ \([0-9]*\) | triangle\]$/\1 \2/p' | sort)
  [ -n "$expected" ] && [ "$expected" = "$found" ] ||
    fail "$name.obj: assimp meshes differ"$'\n'"expected:"$'\n'"$expected"$'\n'"found:"$'\n'"$found"
  # An object (o) per part, so that Blender imports each as its own object.
  [ "$(grep -c '^o ' "$work/$name.obj")" = "$(grep -c '^g ' "$work/$name.obj")" ] ||
    fail "$name.obj: not an object per part"
  grep -qx 'positive [0-9]*' <<<"$found" && grep -qx 'negative [0-9]*' <<<"$found" ||
    fail "$name.obj: a lobe is missing"

  # PLY: the faces the header announces, read by assimp.
  faces=$(sed -n 's/^element face \([0-9]*\)\r\{0,1\}$/\1/p' "$work/$name.ply")
  plyFaces=$(assimp info "$work/$name.ply" -r 2>&1 | sed -n 's/^Faces: *\([0-9]*\)$/\1/p')
  [ -n "$faces" ] && [ "$faces" = "$plyFaces" ] || fail "$name.ply: assimp read $plyFaces faces of $faces"

  # Cube: atoms as Open Babel reads them from the cube and from the MOPAC
  # output (Angstrom; its Bohr radius differs from ours in the sixth digit).
  obabel -icube "$work/$name.cube" -oxyz -O "$work/$name-cube.xyz" 2>/dev/null
  [ -f "$reference" ] || reference=
  if [ -n "$reference" ]; then
  obabel -imopout "$reference" -oxyz -O "$work/$name-mopac.xyz" 2>/dev/null
  paste <(tail -n +3 "$work/$name-cube.xyz") <(tail -n +3 "$work/$name-mopac.xyz") |
    awk -v name="$name" '
      { if ($1 != $5) { print name ": element " $1 " vs " $5; bad = 1 }
        for (k = 2; k <= 4; k++) { d = $k - $(k + 4); if (d < 0) d = -d; if (d > 1e-3) { print name ": coordinate " $k " vs " $(k + 4); bad = 1 } } }
      END { if (NR == 0) { print name ": no atoms"; bad = 1 } exit bad }' || fail "$name.cube: atoms"
  [ "$(head -1 "$work/$name-cube.xyz")" = "$(head -1 "$work/$name-mopac.xyz")" ] || fail "$name.cube: atom count"
  fi

  # The cube Open Babel writes from ours: the same axes, atoms and values,
  # value by value (it drops the orbital number, so the origin and orbital
  # lines are skipped, and runs the values on without a new line per z row).
  obabel -icube "$work/$name.cube" -ocube -O "$work/$name-back.cube" 2>/dev/null
  natoms=$(awk 'NR == 3 { print ($1 < 0 ? -$1 : $1) }' "$work/$name.cube")
  header=$((6 + natoms))
  cmp -s <(sed -n "4,${header}p" "$work/$name.cube") <(sed -n "4,${header}p" "$work/$name-back.cube") ||
    fail "$name.cube: Open Babel's axes or atoms differ"
  values() { tail -n +$((header + 2)) "$1" | tr -s ' \n' '\n\n' | awk 'NF'; }
  cmp -s <(values "$work/$name.cube") <(values "$work/$name-back.cube") ||
    fail "$name.cube: Open Babel's values differ"
  points=$(awk 'NR >= 4 && NR <= 6 { n = (NR == 4 ? $1 : n * $1) } END { print n }' "$work/$name.cube")
  [ "$(values "$work/$name.cube" | wc -l)" -eq "$points" ] || fail "$name.cube: not one value per grid point"
done

# Blended lobes in other colours, without the structure.
"$cli" "$data/water.mno" --mo homo --opacity 0.5 --colors '#ff8000,purple' --parameters "$data/pm3r.txt" -q \
  -o "$work/blended.glb" || fail "blended.glb was not written"
node "$here/validate-gltf.js" "$validator" "$work/blended.glb" || fail "blended.glb: validator"

[ "$failures" -eq 0 ] && echo "every format accepted" || exit 1
