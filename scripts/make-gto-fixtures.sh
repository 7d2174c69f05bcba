#!/usr/bin/env bash
# Makes the Gaussian-orbital fixtures under tests/data/gto/ with real quantum
# chemistry programs as Debian packages them (Psi4 1.3.2, xtb 6.5.1,
# NWChem 7.0.2), installing them with apt-get when missing (as root).
#
#   scripts/make-gto-fixtures.sh [OUTDIR]      (default: tests/data/gto)
#
# The inputs are in scripts/gto-fixtures/. What each program writes:
#
# psi4/<run>/   psi4-fixtures.py: SCF runs of water (cc-pVTZ: s to f), HF
#               (cc-pVQZ on F: s to g) and the OH radical (UHF, cc-pVTZ), each
#               with spherical (puream true) or Cartesian (puream false)
#               functions. Per run: <run>.molden (psi4.molden), <run>.fchk
#               (psi4.fchk), orbital cubes Psi_a_N_N-A.cube / Psi_b_N_N-A.cube
#               (psi4.cubeprop, CUBEPROP_TASKS ['ORBITALS']) of the HOMO, the
#               LUMO and the orbital richest in the highest angular momentum,
#               facts.txt (electron counts, HOMO/LUMO numbers and energies as
#               Psi4 has them) and Psi4's printout <run>.out, trimmed to the
#               orbital energies and occupations.
#               no2-631g-uhf (NO2 doublet, UHF/6-31G): instead of orbital
#               cubes, Psi4's total and spin density cubes Dt.cube and Ds.cube
#               (CUBEPROP_TASKS ['DENSITY']). water-dz-c2v (RHF/cc-pVDZ in
#               Psi4's standard frame and point group C2v): no cubes; its
#               orbitals carry their symmetry labels (Sym= A1, B1, B2).
# xtb/          molden.input of `xtb mol.xyz --molden` (GFN2-xTB, methanethiol:
#               a d shell on S) and xtb.out, xtb's printout trimmed to the
#               orbital energies with its (HOMO) and (LUMO) marks.
# nwchem/       water.molden (RHF, spherical cc-pVDZ) and oh.molden (UHF
#               doublet, Cartesian 6-31G*) from the property block's
#               moldenfile directive, and each run's printout trimmed to the
#               final orbital energies and occupations.
#
# Where these programs depart from the formats (a reader that follows the
# format alone draws a different orbital than the program computed):
# - Psi4, Molden, Cartesian shells: the coefficients belong to functions
#   normalised as x^l, every Cartesian component with the axial component's
#   normalisation (xy-type components are off by sqrt(3) and more).
# - Psi4, Molden: the contraction coefficients are the basis set's raw values
#   (the primitives are not normalised into them).
# - Psi4, .fchk: the contraction coefficients are already normalised; d and f
#   follow Gaussian's order, but Cartesian g is in Molden's g order.
# - Psi4, Molden: writes [5D] and [9G] for spherical runs (no [7F]: [5D]
#   stands for 5D7F), nothing for Cartesian ones.
# - Psi4, cubes: six significant digits ("%12.5E"), coordinates in bohr, one
#   orbital per file (positive atom count), the nuclear charge column 0.
# - xtb: `[Atoms] AU` without parentheses; no [5D] flag, so its d shells are
#   six Cartesians although xtb works with five, and then it lists one orbital
#   fewer per d shell than there are functions (17 orbitals for 18 here); its
#   contraction coefficients already hold the primitives' normalisation.
#   `--uhf N` still writes one spin set.
# - NWChem: the moldenfile directive aborts unless molden_norm is given
#   (janpa works); its shell lines have 0 where the format has the exponent
#   scale factor (1.00). Its printed HOMO/LUMO lines belong to the initial
#   guess; the final ones are the "Vector N Occ= E=" lines.
# - Psi4's Python module is outside python3's path under Debian
#   (/usr/lib/x86_64-linux-gnu/psi4): the script runs /usr/bin/python3 with
#   PYTHONPATH, since the psi4 program would preprocess it as Psithon.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
inputs=$root/scripts/gto-fixtures
out=${1:-$root/tests/data/gto}

missing=()
command -v psi4 >/dev/null || missing+=(psi4)
command -v xtb >/dev/null || missing+=(xtb)
command -v nwchem >/dev/null || missing+=(nwchem)
if ((${#missing[@]})); then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS=1

# Psi4
mkdir -p "$work/psi4"
PYTHONPATH=/usr/lib/x86_64-linux-gnu${PYTHONPATH:+:$PYTHONPATH} \
    /usr/bin/python3 "$inputs/psi4-fixtures.py" "$work/psi4" >"$work/psi4.log"
/usr/bin/python3 "$inputs/convert-conventions.py" "$work/psi4"
# A ghost atom (counterpoise runs): psi4-ghost/he-ghost.molden and .fchk.
PYTHONPATH=/usr/lib/x86_64-linux-gnu${PYTHONPATH:+:$PYTHONPATH} \
    /usr/bin/python3 "$inputs/psi4-ghost.py" "$work/psi4-ghost" >>"$work/psi4.log"
find "$work/psi4-ghost" \( -name timer.dat -o -name 'psi.*.clean' \) -delete
find "$work/psi4" \( -name timer.dat -o -name geom.xyz -o -name 'psi.*.clean' \) -delete
# Psi4's printout from the orbital energies to the final energy.
for full in "$work"/psi4/*/*.out; do
    awk '/Orbital Energies/ {on = 1} on {print} on && /Final Energy/ {exit}' "$full" >"$full.trimmed"
    mv "$full.trimmed" "$full"
done

# xtb: the printout from the orbital energy table to the Fermi level.
mkdir -p "$work/xtb"
cp "$inputs/xtb-ch3sh.xyz" "$work/xtb/ch3sh.xyz"
(cd "$work/xtb" && xtb ch3sh.xyz --molden >full.out 2>xtb.err)
awk '/#    Occupation/ {on = 1} on {print} on && /Fermi-level/ {exit}' "$work/xtb/full.out" >"$work/xtb/xtb.out"
grep -q '(HOMO)' "$work/xtb/xtb.out"

# NWChem: the printout from the final results to the end of the orbital analysis.
mkdir -p "$work/nwchem"
for run in water oh; do
    cp "$inputs/nwchem-$run.nw" "$work/nwchem/$run.nw"
    (cd "$work/nwchem" && nwchem "$run.nw" >"$run.full.out" 2>"$run.err")
    awk '/Final [RU]HF  results/ {on = 1} /center of mass/ {exit} on {print}' \
        "$work/nwchem/$run.full.out" >"$work/nwchem/$run.out"
    grep -q 'Vector' "$work/nwchem/$run.out"
done

mkdir -p "$out/psi4" "$out/psi4-ghost" "$out/xtb" "$out/nwchem"
cp "$work/psi4-ghost/he-ghost.molden" "$work/psi4-ghost/he-ghost.fchk" "$out/psi4-ghost/"
cp -r "$work/psi4/." "$out/psi4/"
cp "$work/xtb/molden.input" "$work/xtb/xtb.out" "$work/xtb/ch3sh.xyz" "$out/xtb/"
for run in water oh; do
    cp "$work/nwchem/$run.molden" "$work/nwchem/$run.out" "$work/nwchem/$run.nw" "$out/nwchem/"
done
du -sh "$out"
