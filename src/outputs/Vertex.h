#pragma once

#include <cstdint>

namespace orbiscribe {

// The float nearest to 0.001 grid units.
inline constexpr float vertexTolerance = 0.001f;

// A welded surface point with its number in the script (from 1).
struct vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t number = 0;

    // Tolerant ordering, coordinate by coordinate in the order x, y, z: a
    // coordinate decides only when the two differ by more than vertexTolerance.
    // Points within the tolerance on every axis are equivalent; that relation
    // is not transitive, so which stored point a corner welds to depends on
    // the order of insertion. `number` takes no part.
    bool operator<(const vertex& other) const;
};

} // namespace orbiscribe
