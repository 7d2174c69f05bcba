#pragma once

// The lattice box that holds the whole surface. The classic box (the atoms'
// box plus 1.5 Angstrom, truncated toward zero) can be closer to a lobe than
// the lobe reaches, and the smooth surface is then capped flat at the box.
// Here each face of the box is moved outward, in whole grid units, until an
// upper bound of |psi| over the whole face (OrbitalBound.h: every rounding of
// the evaluation included) lies below the level. No lattice point on the
// faces then reaches the level, so no lobe of that level meets them.

#include "surface/GridBounds.h"

#include <cstdint>

namespace orbiscribe {

class OrbitalModel;

struct HoldingBox {
    GridBounds bounds;
    // False when the faces could not all be proven below the level within
    // the point limit (or with numbers the bound cannot handle): each face
    // the limit stopped then lies as far out as the limit allowed it, and
    // the others where the bound holds.
    bool proven = false;
};

// Grows `start` (a box that fits `maxPoints`) until |psi| < level on all six
// faces, never beyond `maxPoints` lattice points. A level that is not above
// 0 has no surface to hold: `start` is returned as proven.
HoldingBox growToHoldLevel(const OrbitalModel& molecule, const GridBounds& start, double level,
                           std::uint64_t maxPoints);

// Whether an upper bound of |psi| over the face plane of the box lies below
// the level; `axis` 0, 1, 2 for x, y, z and `high` for the upper face.
bool faceBelowLevel(const OrbitalModel& molecule, const GridBounds& box, int axis, bool high, double level);

} // namespace orbiscribe
