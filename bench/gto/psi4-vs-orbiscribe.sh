#!/usr/bin/env bash
# One orbital's cube, Psi4's cubeprop against this program, process against
# process, processor time (user + system) on one thread, in one run:
#
#   bench/gto/psi4-vs-orbiscribe.sh BUILD_DIR [REPEATS]
#
# BUILD_DIR holds bench/gaussian_cube_process (configure with
# -DORBISCRIBE_BUILD_BENCHMARKS=ON, Release or RelWithDebInfo). For each of
# water (RHF/cc-pVTZ, psi4-cubeprop-timing.py) and ferrocene (RHF/def2-SVP,
# 21 atoms, Fe d and f shells, psi4-ferrocene.py), the HOMO on Psi4's grid at
# 0.1 Angstrom spacing (10 points per Angstrom, 4 bohr around the atoms):
# - Psi4's whole process (Python's and Psi4's start-up, SCF, Molden file,
#   REPEATS cubeprop runs), timed from outside (process-seconds.py) and given
#   as if it had written one cube (less the other cubeprop runs), and each
#   cubeprop alone, timed inside that process (time.process_time());
# - gaussian_cube_process (reads the Molden file Psi4 wrote, writes the cube
#   on the same points) REPEATS times, each a whole process: with the per-axis factors (as orbiscribe-cli writes cubes)
#   and with every value exact ("exact", the writer's way before);
# - the largest difference of this program's cube from Psi4's and from the
#   exact values, over the largest |psi|.
# Medians of the repeats. Prints a Markdown table. The Molden files are made
# here, not kept (ferrocene's is 1.4 MB).
set -euo pipefail
build=$(cd "$1" && pwd)
repeats=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
tool=$build/bench/gaussian_cube_process
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS=1 MKL_NUM_THREADS=1
py=(env PYTHONPATH=/usr/lib/x86_64-linux-gnu /usr/bin/python3)
seconds() { /usr/bin/python3 "$here/process-seconds.py" - "$@"; } # processor time of one process
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
spacing=$(awk 'BEGIN {printf "%.12f", 0.1 / 0.52917721067}')

# Psi4's whole process, its printout (the cube's and the Molden file's
# names, each cubeprop's time) in NAME.log, its processor time in NAME.time.
for name in water ferrocene; do
    if [[ $name == water ]]; then
        args=("$here/psi4-cubeprop-timing.py" "$work/water" "$spacing" "$repeats")
    else
        args=("$here/psi4-ferrocene.py" "$work/ferrocene" "$repeats")
    fi
    env PYTHONPATH=/usr/lib/x86_64-linux-gnu /usr/bin/python3 "$here/process-seconds.py" "$work/$name.log" \
        /usr/bin/python3 "${args[@]}" >"$work/$name.time" 2>"$work/$name.err"
done

echo "| molecule, HOMO | points | Psi4 cubeprop alone, s | Psi4 whole process, s | this program, s | every value exact, s | this / cubeprop alone | this / Psi4 process | difference from Psi4 / largest | from exact / largest |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for name in water ferrocene; do
    log=$work/$name.log
    homo=$(awk '$1 == "homo" {print $2}' "$log")
    cube=$(awk '$1 == "cube" {print $2}' "$log")
    molden=$(ls "$work/$name"/*.molden)
    cubeprop=$(awk '$1 == "seconds" || $1 == "cubeprop_seconds" {$1 = ""; print}' "$log" | median)
    # The whole process as if it wrote one cube: less the other cubeprop runs.
    psi4=$(awk '$1 == "seconds" || $1 == "cubeprop_seconds" {for (k = 2; k <= NF; ++k) s += $k} END {print s}' "$log" |
        awk -v whole="$(cat "$work/$name.time")" -v one="$cubeprop" '{print whole - $1 + one}')
    ours=()
    exact=()
    for ((r = 0; r < repeats; ++r)); do
        ours+=("$(seconds "$tool" "$molden" "$homo" "$cube" "$work/ours.cube")")
        exact+=("$(seconds "$tool" "$molden" "$homo" "$cube" "$work/exact.cube" exact)")
    done
    mine=$(echo "${ours[*]}" | median)
    before=$(echo "${exact[*]}" | median)
    points=$(awk 'NR >= 4 && NR <= 6 {n = (NR == 4 ? 1 : n) * $1} END {print n}' "$cube")
    fromPsi4=$("${py[@]}" "$here/compare-cubes.py" "$cube" "$work/ours.cube" | awk '{print $NF}')
    fromExact=$("${py[@]}" "$here/compare-cubes.py" "$work/exact.cube" "$work/ours.cube" | awk '{print $NF}')
    awk -v n="$name" -v p="$points" -v c="$cubeprop" -v w="$psi4" -v m="$mine" -v b="$before" -v d1="$fromPsi4" -v d2="$fromExact" \
        'BEGIN {printf "| %s | %d | %.3f | %.2f | %.4f | %.3f | %.3f | %.4f | %s | %s |\n", n, p, c, w, m, b, m / c, m / w, d1, d2}'
done
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC'); $(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2}')"
