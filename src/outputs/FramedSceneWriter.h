#pragma once

#include "outputs/OutputSettings.h"
#include "outputs/ViewFrame.h"
#include "surface/LobeMesh.h"

#include <ostream>
#include <string>

namespace orbiscribe {

class OrbitalModel;

// Ball radius of an atom in a framed scene, grid units (structureAtomRadius).
double framedAtomRadius(const OrbitalModel& molecule, int atom, double scale);

// The view of a picture of this orbital alone (frameView).
ViewFrame frameOwnView(const OrbitalModel& molecule, const OrbitalSurface& surface, const OutputSettings& settings);

// The lobes' opacity of a picture whose lobes would hide most of the
// structure asked for: a chemist lowers it until the atoms show through.
inline constexpr float seeThroughOpacity = 0.5f;
// With --structure and no opacity chosen, lowers `settings.opacity` to
// seeThroughOpacity where more than half the atoms lie behind a lobe seen
// from the picture's camera (its own frame without one), and returns the
// warning that says so; else changes nothing and returns empty.
std::string keepStructureInView(const OrbitalModel& molecule, const OrbitalSurface& surface, OutputSettings& settings);


// A POV-Ray 3.7 scene of the orbital, framed for a picture of
// settings.picture's size: the lobes as two mesh2 objects with vertex normals,
// in the lobe colours (translucent below opacity 1), the structure in CPK
// colours when settings.showStructure, the camera of settings.picture (or,
// without one, frameOwnView's), two lights, objects that cast no shadow and a soft
// finish. Colours are written as linear light (the scene's assumed_gamma 1). Coordinates are grid units, right-handed.
void writeFramedScene(std::ostream& out, const OrbitalModel& molecule, const OrbitalSurface& surface,
                      const OutputSettings& settings);

} // namespace orbiscribe
