#pragma once

#include "surface/LobeMesh.h"

#include <array>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// The atoms a lobe hides from an eye at `eye` (grid units, as the model's
// atoms and the lobes after setScale): those whose centre the segment from
// the eye meets a triangle of either lobe before reaching. An atom inside a
// lobe is hidden; an atom with only its edge behind a lobe is not.
// Ascending atom indices.
std::vector<int> hiddenAtoms(const OrbitalModel& molecule, const OrbitalSurface& surface,
                             const std::array<double, 3>& eye);

} // namespace orbiscribe
