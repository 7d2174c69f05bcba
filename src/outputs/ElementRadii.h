#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace orbiscribe {

// The ball-and-stick model of pictures, framed scenes and mesh formats, in
// Angstrom: each atom's ball is half its element's covalent radius, so that
// two bonded balls leave about half of their bond as a stick; the sticks are
// thinner than the smallest ball (hydrogen's, 0.155 Angstrom).
double structureAtomRadius(std::string_view symbol);
inline constexpr double structureBondRadius = 0.08;

class OrbitalModel;

// The bonds of that model, pairs of atom indices (first < second, in pair
// order) for a model scaled by `scale` grid units per Angstrom: atoms at
// most the sum of their covalent radii plus 0.45 Angstrom apart (and more
// than 0.4 Angstrom), the rule Open Babel uses to find bonds. So C-Br
// (1.9 Angstrom) is a bond and the hydrogens of water (1.5) are not.
std::vector<std::pair<int, int>> structureBonds(const OrbitalModel& molecule, double scale);

} // namespace orbiscribe
