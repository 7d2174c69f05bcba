#pragma once

#include "conversion/ConversionSettings.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LobeMesh.h"

namespace orbiscribe {

class OrbitalModel;

// The classic walk's triangles gathered into the two lobes (by the sign of
// psi at each triangle's first corner), three vertices of their own per
// triangle, wound and with normals turned outward. For outputs that take an
// OrbitalSurface but were asked for the classic surface.
OrbitalSurface collectClassicSurface(const OrbitalModel& molecule, const ConversionSettings& settings,
                                     const GridBounds& bounds, const ProgressCallback& progress);

} // namespace orbiscribe
