#pragma once

#include "surface/LobeMesh.h"

#include <array>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// Which atoms a reader cannot see behind the orbital's lobes: an atom is
// hidden when the straight line from the eye to its centre crosses a
// triangle of either lobe (so an atom inside a lobe counts as hidden, and
// one behind another atom's ball does not). Points in grid units, like the
// lobes'. One flag per centre, in order. Brute force over the triangles
// (each triangle's box tested against the segment's first): fine for the
// few dozen atoms and the few candidate views of one picture.
std::vector<bool> atomsHiddenByLobes(const OrbitalSurface& surface, const std::vector<std::array<double, 3>>& centres,
                                     const std::array<double, 3>& eye);

// The same for the model's atoms (grid units, as after setScale): the
// indices of the hidden ones, ascending.
std::vector<int> hiddenAtoms(const OrbitalModel& molecule, const OrbitalSurface& surface,
                             const std::array<double, 3>& eye);

} // namespace orbiscribe
