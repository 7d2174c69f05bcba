#!/usr/bin/env bash
# MOPAC 2016+ output against the same numbers in the classic layout: every
# PM3 run in tests/data/mopac22 that prints all its orbitals is converted
# from its .out and from its copy in classic/ (made by classicize.py
# --keep-digits, coordinates copied digit for digit), for several orbitals
# and settings, to .pov and .ls; the scenes must be the same bytes. Then the
# orbitals of a run that prints only a window of them must give the same
# scenes as the run of the same molecule that prints them all.
#
#   modern-corpus.sh CLI
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../data/mopac22"
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

settings=(
  "--mo homo"
  "--mo lumo --structure"
  "--mo 1 --scale 3 --accuracy 1"
  "--mo homo-1 --scale 6 --threshold 0.02 --structure --bond-length 1.2"
  "--mo homo --scale 5 --threshold -0.05 --cutoff 2"
  "--mo lumo+1 --scale 4 --parameters $here/../data/pm3r.txt"
)
compared=0
failures=0
convert() { # input output settings...
  local input="$1" output="$2"; shift 2
  # shellcheck disable=SC2068
  "$cli" "$input" -o "$output" --quiet $@ || { echo "FAILED to run: $input $*"; return 1; }
}
same() { # a b what
  if cmp -s "$1" "$2"; then compared=$((compared + 1)); else echo "DIFFERENT: $3"; failures=$((failures + 1)); fi
}

for name in water-allvec formaldehyde-allvec formaldehyde-zmatrix water formaldehyde benzene glycine; do
  for s in "${settings[@]}"; do
    for kind in pov ls; do
      convert "$data/$name.out" "$work/modern.$kind" $s || { failures=$((failures + 1)); continue; }
      convert "$data/classic/$name.mno" "$work/classic.$kind" $s || { failures=$((failures + 1)); continue; }
      same "$work/modern.$kind" "$work/classic.$kind" "$name.out against classic/$name.mno, $s, .$kind"
    done
  done
done

for mo in 7 12 15 16 22; do
  for kind in pov ls; do
    convert "$data/benzene-window.out" "$work/window.$kind" --mo $mo --structure || { failures=$((failures + 1)); continue; }
    convert "$data/benzene.out" "$work/allvec.$kind" --mo $mo --structure || { failures=$((failures + 1)); continue; }
    same "$work/window.$kind" "$work/allvec.$kind" "benzene-window.out against benzene.out, orbital $mo, .$kind"
  done
done

if ((failures)); then
  echo "modern corpus: $failures differences or failures, $compared scenes identical"
  exit 1
fi
echo "modern corpus: $compared scenes identical"
