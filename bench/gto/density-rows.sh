#!/bin/sh
# Times a total density's cube at orbiscribe-cli's default lattice (16 points
# per Angstrom), row by row from shared radial rows against every value
# exact, process against process, one thread, processor time, in one run:
#   bench/gto/density-rows.sh BUILD_DIR [REPEATS] [MOLDEN...]
# Without Molden files: water cc-pVTZ (tests/data) and ferrocene def2-SVP
# (/tmp/fc/run/ferrocene.molden, made by psi4-ferrocene.py) where present.
# Prints the medians, their ratio and the largest difference over the
# largest rho (compare-cubes.py).
set -eu
build=$1
repeats=${2:-3}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -eq 0 ]; then
    set -- "$root/tests/data/gto/psi4/water-tz-pure/water-tz-pure.molden"
    [ -f /tmp/fc/run/ferrocene.molden ] && set -- "$@" /tmp/fc/run/ferrocene.molden
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf '%-22s %9s %10s %10s %7s %s\n' input points rows_s exact_s ratio difference_over_largest
for input in "$@"; do
    name=$(basename "$input" .molden)
    # The CLI's own lattice for the density cube: its header gives the points.
    "$build/src/cli/orbiscribe-cli" "$input" --density total --threads 1 -o "$work/grid.cube" >/dev/null
    : >"$work/rows.t"
    : >"$work/exact.t"
    n=0
    while [ $n -lt "$repeats" ]; do
        /usr/bin/python3 "$here/process-seconds.py" - "$build/bench/gaussian_cube_process" "$input" total "$work/grid.cube" "$work/rows.cube" >>"$work/rows.t"
        /usr/bin/python3 "$here/process-seconds.py" - "$build/bench/gaussian_cube_process" "$input" total "$work/grid.cube" "$work/exact.cube" exact >>"$work/exact.t"
        n=$((n + 1))
    done
    rows=$(median <"$work/rows.t")
    exact=$(median <"$work/exact.t")
    points=$(awk 'NR >= 4 && NR <= 6 {p = (NR == 4 ? $1 : p * $1)} END {print p}' "$work/grid.cube")
    difference=$(/usr/bin/python3 "$here/compare-cubes.py" "$work/exact.cube" "$work/rows.cube" | awk '{print $6}')
    printf '%-22s %9s %10s %10s %7.3f %s\n' "$name" "$points" "$rows" "$exact" "$(echo "$rows / $exact" | bc -l)" "$difference"
done
echo "($(uptime | sed 's/.*load/load/'); $(date -u '+%Y-%m-%d %H:%M UTC'))"
