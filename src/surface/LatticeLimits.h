#pragma once

// Checks that refuse a lattice before it is walked. A coordinate far from
// the others (1e6 Angstrom, a number with twenty digits) would otherwise make
// the lattice astronomically large, or overflow its 32-bit integers, and the
// job would run for hours without a word. The checks see atoms as plain
// positions, so they serve every kind of input.

#include "surface/GridBounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// An atom as the lattice sees it.
struct LatticeAtom {
    std::string name; // "Atom 3 (C)"
    double x = 0.0;   // grid units (Angstrom x scale)
    double y = 0.0;
    double z = 0.0;
};

// The atoms of a scaled orbital model, numbered from 1.
std::vector<LatticeAtom> latticeAtoms(const OrbitalModel& molecule);

// Points of the lattice of `bounds`, corners included (each axis has
// high - low + 1); 0 for an empty axis, and the largest 64-bit value when
// the product does not fit.
std::uint64_t latticePointCount(const GridBounds& bounds);

// Empty when every grid coordinate, grown by the 1.5 Angstrom margin, is
// finite and fits the lattice's 32-bit integers; otherwise a message that
// names the first atom that does not.
std::string checkGridCoordinates(const std::vector<LatticeAtom>& atoms, std::int32_t scale);

// Empty when the lattice of `bounds` has at most `maxPoints` points;
// otherwise a message with its dimensions, the scale, the limit, and the atom
// farthest from its nearest neighbour, the likely cause.
std::string checkLatticeSize(const std::vector<LatticeAtom>& atoms, const GridBounds& bounds,
                             std::int32_t scale, std::uint64_t maxPoints);

} // namespace orbiscribe
