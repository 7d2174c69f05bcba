#include "surface/GridBounds.h"

#include "molecule/Molecule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

namespace {

// Truncation toward zero to a 32-bit integer. Values outside the range (only
// from absurd coordinates) are clamped and NaN gives 0, so that no input can
// make the conversion undefined.
std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

} // namespace

GridBounds computeGridBounds(const Molecule& molecule, std::int32_t scale) {
    // Atom 0 seeds the box even when the count is wrong, so a molecule without
    // atoms gives a small box around the origin rather than garbage.
    float minX = molecule.atomX[0];
    float maxX = minX;
    float minY = molecule.atomY[0];
    float maxY = minY;
    float minZ = molecule.atomZ[0];
    float maxZ = minZ;
    const int count = std::clamp<int>(molecule.atomCount, 0, maxAtoms);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (molecule.atomX[k] > maxX) {
            maxX = molecule.atomX[k];
        }
        if (molecule.atomX[k] < minX) {
            minX = molecule.atomX[k];
        }
        if (molecule.atomY[k] > maxY) {
            maxY = molecule.atomY[k];
        }
        if (molecule.atomY[k] < minY) {
            minY = molecule.atomY[k];
        }
        if (molecule.atomZ[k] > maxZ) {
            maxZ = molecule.atomZ[k];
        }
        if (molecule.atomZ[k] < minZ) {
            minZ = molecule.atomZ[k];
        }
    }
    // 1.5 Angstrom of margin, formed in double from the float coordinate.
    const double margin = 1.5 * scale;
    GridBounds bounds;
    bounds.xLow = truncateToInt32(static_cast<double>(minX) - margin);
    bounds.xHigh = truncateToInt32(static_cast<double>(maxX) + margin);
    bounds.yLow = truncateToInt32(static_cast<double>(minY) - margin);
    bounds.yHigh = truncateToInt32(static_cast<double>(maxY) + margin);
    bounds.zLow = truncateToInt32(static_cast<double>(minZ) - margin);
    bounds.zHigh = truncateToInt32(static_cast<double>(maxZ) + margin);
    return bounds;
}

} // namespace orbiscribe
