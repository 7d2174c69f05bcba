#pragma once

#include <cstdint>
#include <vector>

namespace orbiscribe {

class Molecule;

// An upper bound of |molecule.valueAt(x, y, z)|, as valueAt computes it with
// every rounding, over all points of the box [low, high] (grid units, ends
// included). `reachingAtoms` receives, ascending, every atom that may lie
// within the cutoff of some point of the box; the others add nothing there.
//
// Each atom's terms are bounded separately and the bounds added: the radial
// factor r^k exp(-zeta r) over the atom's distance range to the box (its
// largest value is at an end of the range or at r = k / zeta inside it), the
// p functions' |c . d| by the largest magnitude of that linear form over the
// box. The distance range is widened by a relative 1e-6 for the float
// rounding of the differences, the squared distance and the distance; the
// sum is widened by two float ulps per addition for the running float sum.
// Returns infinity when the molecule holds numbers it cannot bound.
double orbitalMagnitudeBound(const Molecule& molecule, const double low[3], const double high[3],
                             std::vector<std::int32_t>& reachingAtoms);

} // namespace orbiscribe
