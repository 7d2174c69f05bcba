#!/usr/bin/env bash
# Every MOPAC 2016+ run in tests/data/mopac22 that holds vectors converts,
# from its .out and from its .aux, to .pov and .ls, and POV-Ray renders each
# scene; the runs without usable vectors get their messages, exit 1, and
# leave no scene behind.
#
#   modern-fixtures.sh CLI
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../data/mopac22"
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
converted=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# file, then the arguments of the orbital to draw
cases=(
  "water-allvec.out --mo homo"
  "formaldehyde-allvec.out --mo lumo"
  "benzene-window.out --mo homo"
  "benzene-aux.aux --mo homo"
  "formaldehyde-zmatrix.out --mo homo"
  "formaldehyde-zmatrix.aux --mo homo-1"
  "disilane-pm6.out --mo homo"
  "disilane-pm6.aux --mo lumo"
  "halo-pm6.out --mo homo"
  "halo-pm6.aux --mo homo"
  "benzyl-rhf.out --mo homo"
  "benzyl-rhf.aux --mo homo"
  "benzyl-uhf.out --mo homo"
  "benzyl-uhf.out --mo homo --spin beta"
  "benzyl-uhf.aux --mo lumo --spin beta"
  "water-debug.out --mo homo"
  "water-uhf-mos3.aux --mo homo"
)
for c in "${cases[@]}"; do
  read -r file args <<< "$c"
  for kind in pov ls; do
    # shellcheck disable=SC2086
    if ! "$cli" "$data/$file" -o "$work/scene.$kind" --quiet --structure $args 2> "$work/err"; then
      fail "$file $args .$kind: $(cat "$work/err")"; continue
    fi
    converted=$((converted + 1))
  done
  grep -q "smooth_triangle" "$work/scene.pov" || fail "$file $args: no triangle"
  (cd "$work" && povray +Iscene.pov +Oscene.png +W64 +H48 -D -V +FN > povray.log 2>&1) \
    || fail "$file $args: POV-Ray refused the scene: $(tail -3 "$work/povray.log")"
  rm -f "$work/scene.pov" "$work/scene.ls" "$work/scene.png"
done

# file, orbital, the message expected (a fixed part of it)
refusals=(
  "water-pm7-default.out|homo|no eigenvectors in this file; rerun MOPAC with the keywords VECTORS ALLVEC, or open the .aux file of a run with AUX(MOS=99999)."
  "benzene-aux.out|homo|no eigenvectors in this file; rerun MOPAC with the keywords VECTORS ALLVEC, or open the .aux file of a run with AUX(MOS=99999)."
  "benzene-window.out|3|orbital 3 is not in $data/benzene-window.out, which prints orbitals 7 to 22; rerun MOPAC with VECTORS ALLVEC"
  "benzene-aux.aux|2|which prints orbitals 6 to 25; rerun MOPAC with AUX(MOS=99999)"
  "water-allvec.out|7|orbital 7 is not in"
  "water-mozyme.out|homo|MOZYME"
  "water-output.out|homo|OUTPUT"
  "water-allvec.out|homo --spin beta|no separate spin sets"
)
for r in "${refusals[@]}"; do
  IFS='|' read -r file mo expected <<< "$r"
  # shellcheck disable=SC2086
  if "$cli" "$data/$file" -o "$work/refused.pov" --quiet --mo $mo 2> "$work/err"; then
    fail "$file --mo $mo was converted"
  elif ! grep -qF -- "$expected" "$work/err"; then
    fail "$file --mo $mo said: $(cat "$work/err") (expected: $expected)"
  fi
  [[ -e "$work/refused.pov" ]] && fail "$file --mo $mo left a scene"
  rm -f "$work/refused.pov"
done

if ((failures)); then echo "modern fixtures: $failures failures"; exit 1; fi
echo "modern fixtures: $converted scenes written and rendered, ${#refusals[@]} refusals as expected"
