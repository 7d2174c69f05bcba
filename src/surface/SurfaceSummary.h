#pragma once

#include <cstdint>

namespace orbiscribe {

// What one extraction found, for the job to judge the result: no triangle
// means an empty mesh, which POV-Ray refuses to render.
struct SurfaceSummary {
    std::uint64_t triangleCount = 0;
    // The largest |value| at a lattice point. The slab walk finds it only for
    // an empty surface (the one case the job reads it) and leaves 0 otherwise.
    float largestMagnitude = 0.0f;
};

} // namespace orbiscribe
