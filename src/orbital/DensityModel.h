#pragma once

#include "orbital/OrbitalBound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// A density drawn like an orbital: rho = sum_k w_k psi_k^2 over the parts of
// a model (OrbitalModel::densityParts), each part one orbital (or one
// eigenvector of a density matrix) with its weight: its occupation for a
// total density, plus or minus for a spin density (alpha minus beta).

// rho at (x, y, z) in grid units, e/bohr^3, from the listed atoms only
// (ascending; null: every atom). Each part's value is the float its own
// valueAt (or valueFromAtoms) gives; the squares are added in double.
float densityValueAt(const OrbitalModel& density, const std::int32_t* atomIndices, std::size_t count, float x,
                     float y, float z);

// An upper bound of |rho| over the box, with slope and jump, from the parts'
// own bounds (OrbitalBound.h). With m_k, s_k, j_k a part's magnitude, slope
// and jump, for any points p, p0 of the box
//     |psi_k(p) - psi_k(p0)| <= s_k |p - p0| + j_k
// (its gradient bounds the exact difference, its jump the cutoff's switches
// and both roundings), so that
//     |psi_k(p)^2 - psi_k(p0)^2| = |psi_k(p) - psi_k(p0)| |psi_k(p) + psi_k(p0)|
//                                <= 2 m_k (s_k |p - p0| + j_k),
// and, weighted and added: |rho| <= sum |w_k| m_k^2, slope sum 2 |w_k| m_k s_k,
// jump sum 2 |w_k| m_k j_k, each widened by a relative 2^-20 for the double
// sum and the final float rounding (and 2^-149 for a float subnormal).
// The reaching atoms are those of any part.
OrbitalBoxBound densityBoxBound(const OrbitalModel& density, const double low[3], const double high[3],
                                std::vector<std::int32_t>& reachingAtoms, std::vector<double>* atomParts);

} // namespace orbiscribe
