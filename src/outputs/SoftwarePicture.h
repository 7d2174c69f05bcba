#pragma once

#include "outputs/OutputSettings.h"
#include "surface/LobeMesh.h"

#include <string>

namespace orbiscribe {

class OrbitalModel;

// A light rendering of the framed picture without POV-Ray, as PNG bytes:
// the same camera (settings.picture.camera, or the orbital's own framing),
// size and colours, the lobes' triangles and the atoms' balls painted far to
// near (Cairo), each facet lit by a light above and left of the camera, the
// bonds as lines. Flat-shaded and without highlights, it stands in where the
// picture cannot be rendered. Empty when Cairo fails.
std::string softwarePicturePng(const OrbitalModel& molecule, const OrbitalSurface& surface,
                               const OutputSettings& settings);

} // namespace orbiscribe
