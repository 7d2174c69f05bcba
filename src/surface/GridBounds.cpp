#include "surface/GridBounds.h"

#include "orbital/OrbitalModel.h"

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

GridBounds computeGridBounds(const OrbitalModel& molecule, std::int32_t scale) {
    // A molecule without atoms gives a small box around the origin.
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    if (!molecule.atoms.empty()) {
        minX = maxX = molecule.atoms.front().x;
        minY = maxY = molecule.atoms.front().y;
        minZ = maxZ = molecule.atoms.front().z;
    }
    for (const OrbitalModel::Atom& atom : molecule.atoms) {
        maxX = atom.x > maxX ? atom.x : maxX;
        minX = atom.x < minX ? atom.x : minX;
        maxY = atom.y > maxY ? atom.y : maxY;
        minY = atom.y < minY ? atom.y : minY;
        maxZ = atom.z > maxZ ? atom.z : maxZ;
        minZ = atom.z < minZ ? atom.z : minZ;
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
