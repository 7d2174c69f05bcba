#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// An upper bound of |model.valueAt(x, y, z)|, as valueAt computes it with
// every rounding, over all points of the box [low, high] (grid units, ends
// included). `reachingAtoms` receives, ascending, every atom that may lie
// within the cutoff, and within its own reach (Atom::reachSquared), of some
// point of the box; the others add nothing there. Below, "the cutoff" of an
// atom is the smaller of the two, the one its evaluation tests against.
//
// Each term is bounded by its radial factor times its angular factor and the
// bounds are added:
//  - the radial factor r^k exp(-zeta r) over the atom's distance range to
//    the box: it rises then falls (or only falls), so its largest value is
//    at an end of the range or at r = k / zeta inside it;
//  - p functions: |cx dx + cy dy + cz dz|, the largest magnitude of that
//    linear form over the box (at a corner of the box of differences);
//  - d functions: |d^T M d| <= rho(M) r^2 for the symmetric matrix M of the
//    five real harmonics' coefficients, rho(M) taken as its largest absolute
//    row sum, and never above the five terms' maxima on the unit sphere added.
//  - Gaussian shells P(d) sum_k c_k exp(-alpha_k r^2): |P| <= A r^l with A
//    the sum of its monomials' |coefficients|, each r^l exp(-alpha r^2) at
//    its largest over the distance range cut at the shell's reach; a shell
//    whose reach falls inside the range may switch on or off in the box and
//    counts toward `jump`;
//  - sampled values (SampledGrid.h): the largest |sample| of the cells the
//    box touches; `slope` and `jump` are then left infinite.
// The distance range is widened by a relative 1e-6 for the float rounding of
// the differences, the squared distance and the distance; the sum is widened
// by two float ulps of the terms taken one by one per addition, for the
// running float sum, and by 2^-149 per addition for sums among the float
// subnormals. Returns infinity when the model holds numbers it cannot bound
// (NaN, infinities, a damaged shell); returns infinity and lists every atom
// where the proof's premises fail: a cutoff whose square is not a finite
// float, or a box reaching 2^23 grid units, beyond which the floats the walk
// samples at are no longer the box's whole and half-integer points.
// The magnitude bound above and what gives a lower bound: for points p and
// p0 of the box, |valueAt(p)| >= |valueAt(p0)| - slope |p - p0| - jump.
// `slope` bounds the exact gradient of the atoms that lie within the cutoff
// everywhere in the box; `jump` covers the atoms that the cutoff may switch
// on or off inside it (twice their magnitude) and the roundings of both
// values. Infinite where the model cannot be bounded.
struct OrbitalBoxBound {
    double magnitude = std::numeric_limits<double>::infinity();
    double slope = std::numeric_limits<double>::infinity();
    double jump = std::numeric_limits<double>::infinity();
};

// `atomParts`, when given, receives for each reaching atom a bound of the
// sum of its terms' magnitudes over the box, as computed (0 for an atom the
// cutoff leaves out everywhere in it).
OrbitalBoxBound orbitalBoxBound(const OrbitalModel& model, const double low[3], const double high[3],
                                std::vector<std::int32_t>& reachingAtoms, std::vector<double>* atomParts = nullptr);

double orbitalMagnitudeBound(const OrbitalModel& model, const double low[3], const double high[3],
                             std::vector<std::int32_t>& reachingAtoms);

} // namespace orbiscribe
