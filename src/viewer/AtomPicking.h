#pragma once

#include "orbital/OrbitalModel.h"
#include "viewer/AtomGeometry.h"
#include "viewer/ViewCamera.h"

#include <string>
#include <vector>

namespace orbiscribe {

// The atom under a click at (x, y) in a view of width x height pixels: of
// the atoms whose drawn ball covers the point, the one nearest the camera;
// -1 when the click misses every ball. `scale` is the model's grid points
// per Angstrom (its atoms are in grid units).
int pickAtom(const ViewCamera& camera, const OrbitalModel& molecule, double scale, double width, double height,
             double x, double y);

// An atom's place in Angstrom.
Place3 atomPosition(const OrbitalModel& molecule, double scale, int atom);

// "O1" (the element and the atom's number from 1, as the file lists it).
std::string atomName(const OrbitalModel& molecule, int atom);

// What the picked atoms give, in the order picked: one atom, its element,
// number and coordinates; two, the distance; three, the angle at the middle
// one; four, the dihedral about the middle two. For example
// "O1 - H2  0.957 A" or "H2 - O1 - H3  104.5 deg".
std::string measurementText(const OrbitalModel& molecule, double scale, const std::vector<int>& picked);

} // namespace orbiscribe
