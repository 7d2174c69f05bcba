#pragma once

#include "outputs/OutputSettings.h"
#include "outputs/ViewFrame.h"
#include "surface/LobeMesh.h"

#include <ostream>

namespace orbiscribe {

class OrbitalModel;

// Ball radius of the structure in a framed scene, grid units: 0.25 Angstrom
// (hydrogen 0.18), and the bond radius, 0.08 Angstrom.
double framedAtomRadius(const OrbitalModel& molecule, int atom, double scale);

// A POV-Ray 3.7 scene of the orbital, framed for a picture of
// settings.picture's size: the lobes as two mesh2 objects with vertex normals,
// in the lobe colours (translucent below opacity 1), the structure in CPK
// colours when settings.showStructure, a camera on the view frame whose
// bounding sphere fills the picture's shorter side, two lights and a soft
// finish. Coordinates are grid units, right-handed.
void writeFramedScene(std::ostream& out, const OrbitalModel& molecule, const OrbitalSurface& surface,
                      const OutputSettings& settings);

} // namespace orbiscribe
