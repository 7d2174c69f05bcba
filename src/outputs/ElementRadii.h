#pragma once

#include <string_view>

namespace orbiscribe {

// The ball-and-stick model of pictures, framed scenes and mesh formats, in
// Angstrom: each atom's ball is half its element's covalent radius, so that
// two bonded balls leave about half of their bond as a stick; the sticks are
// thinner than the smallest ball (hydrogen's, 0.155 Angstrom).
double structureAtomRadius(std::string_view symbol);
inline constexpr double structureBondRadius = 0.08;

} // namespace orbiscribe
