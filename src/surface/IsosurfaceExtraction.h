#pragma once

#include "surface/SurfaceSettings.h"
#include "surface/GridBounds.h"
#include "surface/Point3.h"
#include "surface/SurfaceSummary.h"
#include "surface/TriangleConsumer.h"

#include <cstdint>
#include <functional>

namespace orbiscribe {

class OrbitalModel;

// Receives a whole percentage (0 to 100) of the lattice layers done.
using ProgressCallback = std::function<void(int percent)>;

// Forward differences of psi with a step of 0.01 grid units per axis,
// neither divided by the step nor normalised.
Point3 surfaceGradient(const OrbitalModel& molecule, Point3 point);

// Walks every lattice cube of `bounds` (z outermost, then x, then y), finds
// where |psi| crosses settings.threshold on the cube edges, refines each
// crossing by settings.level bisection steps and hands the cube's triangles
// to `consumer`, finished as it asks. Reports progress after every z layer;
// the final 100 is left to the caller, which reports it when its scene part
// is complete. Returns how many triangles were handed on and the largest
// |psi| at the lattice points.
SurfaceSummary extractIsosurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                 const GridBounds& bounds, TriangleConsumer& consumer,
                                 const ProgressCallback& progress);

// The same triangles the way the walk was first written, one thread and one
// crossing at a time: with cachePlanes every lattice point is sampled once
// per plane (the engine before the slab walk), without it every cube samples
// its eight corners afresh (the literal walk). For comparisons and benchmarks.
SurfaceSummary extractIsosurfaceClassic(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                        const GridBounds& bounds, TriangleConsumer& consumer,
                                        const ProgressCallback& progress, bool cachePlanes);

// The number of threads a setting asks for: itself when positive, else one per core.
int walkThreads(std::int32_t requested);

} // namespace orbiscribe
