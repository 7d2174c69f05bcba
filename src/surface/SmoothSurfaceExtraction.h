#pragma once

#include "surface/SurfaceSettings.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LobeMesh.h"
#include "surface/SurfaceSummary.h"

namespace orbiscribe {

class OrbitalModel;

// The smooth surface of the orbital (see SmoothLatticeWalk.h): the lobes
// psi = +threshold and psi = -threshold as two closed meshes, on the lattice
// of `bounds`, with the settings' threshold and bisection level; a cube read
// in, on its own points where drawsOnOwnSamples says so (bounds unused; see
// SampledSurfaceExtraction.h). Progress is
// reported after every layer; the final 100 is left to the caller.
// `summary`, when given, receives the triangle count and the largest |psi|
// at a lattice point.
OrbitalSurface extractSmoothSurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                    const GridBounds& bounds, const ProgressCallback& progress,
                                    SurfaceSummary* summary = nullptr);

} // namespace orbiscribe
