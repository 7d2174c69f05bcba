#pragma once

#include <cstdint>

namespace orbiscribe {

// What one extraction found, for the job to judge the result: no triangle
// means an empty mesh, which POV-Ray refuses to render.
struct SurfaceSummary {
    std::uint64_t triangleCount = 0;
    float largestMagnitude = 0.0f; // the largest |value| sampled at a lattice point
};

} // namespace orbiscribe
