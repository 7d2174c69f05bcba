#pragma once

#include <cstdint>

namespace orbiscribe {

class OrbitalModel;

// The lattice to walk, in grid units. A cube is named by its lower corner
// (x, y, z) with xLow <= x < xHigh, and likewise for y and z.
struct GridBounds {
    std::int32_t xLow = 0;
    std::int32_t xHigh = 0;
    std::int32_t yLow = 0;
    std::int32_t yHigh = 0;
    std::int32_t zLow = 0;
    std::int32_t zHigh = 0;

    friend bool operator==(const GridBounds&, const GridBounds&) = default;
};

// The atoms' bounding box grown by 1.5 Angstrom on every side, truncated
// toward zero. The molecule must hold at least one atom and be scaled.
GridBounds computeGridBounds(const OrbitalModel& molecule, std::int32_t scale);

} // namespace orbiscribe
