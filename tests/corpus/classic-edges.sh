#!/usr/bin/env bash
# The classic scenes at the edges of the engine's proofs: inputs where a bound
# or an estimate cannot hold as it does elsewhere. Each is converted by the
# default engine and with --no-block-skipping (every lattice point evaluated,
# the judge), to .pov and .ls, and the two scenes must be the same bytes with
# the triangle count the classic walk gives (counted by an independent walk).
#
#   classic-edges.sh CLI [EXTRA ARGS...]   (extra arguments go to every run)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../data"
examples="$here/../../examples"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; shift
extra=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Atoms beyond 2^24 grid units: whole numbers stop being exact floats there.
awk 'NR>=206 && NR<=209 {$5 = sprintf("%.4f", $5 + 4200000)} {print}' "$examples/formaldehyde.mno" > "$work/far.mno"
# A Slater exponent so large that the normalisation overflows: NaN values.
sed 's/^H .*/H 3e38 1/' "$examples/pm3r.txt" > "$work/huge-zeta.txt"
# Every coefficient scaled into the float subnormals.
awk '/EIGENVECTORS/ {vectors = 1} /NET ATOMIC CHARGES/ {vectors = 0}
     vectors && $1 ~ /^(S|PX|PY|PZ)$/ {
       row = sprintf("  %-4s %-3s %-3s", $1, $2, $3)
       for (i = 4; i <= NF; i++) row = row sprintf(" %11.4e", $i * 3e-44)
       $0 = row
     }
     {print}' "$data/water.mno" > "$work/subnormal.mno"
cp "$data/water.mno" "$work/water.mno"
cp "$examples/formaldehyde.mno" "$work/formaldehyde.mno"

failures=0
# name | triangles | arguments
while IFS='|' read -r name triangles arguments; do
  [[ -z "$name" ]] && continue
  for kind in pov ls; do
    for engine in default exact; do
      flags=()
      [[ "$engine" == exact ]] && flags=(--no-block-skipping)
      # shellcheck disable=SC2086
      (cd "$work" && "$cli" $arguments -o "$work/$name-$engine.$kind" --quiet "${flags[@]}" "${extra[@]}") \
        || { echo "FAILED to run: $arguments ${flags[*]} ${extra[*]}"; failures=$((failures + 1)); continue 2; }
    done
    if ! cmp -s "$work/$name-default.$kind" "$work/$name-exact.$kind"; then
      echo "$name.$kind: the default engine differs from --no-block-skipping ($arguments)"
      failures=$((failures + 1))
    fi
  done
  counted=$( (grep -o 'smooth_triangle{' "$work/$name-exact.pov" 2>/dev/null || true) | wc -l)
  if [[ "$counted" != "$triangles" ]]; then
    echo "$name: $counted triangles, the classic walk gives $triangles ($arguments)"
    failures=$((failures + 1))
  fi
done <<'CASES'
huge-cutoff|676|water.mno --mo 4 --cutoff 5e18
far-atoms|734|far.mno --mo 1 --cutoff 1.25
nan-negative-threshold|204|formaldehyde.mno --mo 6 --parameters huge-zeta.txt --threshold -0.05
subnormal|2346|subnormal.mno --mo 4 --scale 8 --threshold 1.4e-45
CASES

if ((failures)); then
  echo "classic edges: $failures differences (extra arguments: ${extra[*]:-none})"
  exit 1
fi
echo "classic edges: every case identical to --no-block-skipping (extra arguments: ${extra[*]:-none})"
