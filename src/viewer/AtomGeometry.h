#pragma once

#include <array>
#include <optional>

namespace orbiscribe {

// Internal coordinates of picked atoms, in the units of the positions given
// (the viewer passes Angstrom) and degrees.
using Place3 = std::array<double, 3>; // x, y, z

double distanceBetween(const Place3& a, const Place3& b);

// The angle a-b-c at b, 0 to 180 degrees; empty when a or c sits on b.
std::optional<double> bondAngle(const Place3& a, const Place3& b, const Place3& c);

// The dihedral a-b-c-d about the b-c axis, -180 to 180 degrees with the
// IUPAC sign (positive when, looking along b->c, a turns clockwise onto d);
// empty when three of the atoms are in a line.
std::optional<double> dihedralAngle(const Place3& a, const Place3& b, const Place3& c, const Place3& d);

} // namespace orbiscribe
