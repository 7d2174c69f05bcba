#include "orbital/DensityModel.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

float densityValueAt(const OrbitalModel& density, const std::int32_t* atomIndices, std::size_t count, float x,
                     float y, float z)
{
    double rho = 0.0;
    for (std::size_t k = 0; k < density.densityParts.size(); ++k) {
        const OrbitalModel& part = density.densityParts[k];
        const double psi = atomIndices ? part.valueFromAtoms(atomIndices, count, x, y, z) : part.valueAt(x, y, z);
        rho += density.densityWeights[k] * psi * psi;
    }
    return static_cast<float>(rho);
}

OrbitalBoxBound densityBoxBound(const OrbitalModel& density, const double low[3], const double high[3],
                                std::vector<std::int32_t>& reachingAtoms, std::vector<double>* atomParts)
{
    reachingAtoms.clear();
    OrbitalBoxBound result{0.0, 0.0, 0.0};
    std::vector<std::int32_t> partAtoms;
    for (std::size_t k = 0; k < density.densityParts.size(); ++k) {
        const OrbitalBoxBound part = orbitalBoxBound(density.densityParts[k], low, high, partAtoms);
        const double weight = std::fabs(density.densityWeights[k]);
        result.magnitude += weight * part.magnitude * part.magnitude;
        result.slope += 2.0 * weight * part.magnitude * part.slope;
        result.jump += 2.0 * weight * part.magnitude * part.jump;
        std::vector<std::int32_t> joined;
        std::set_union(reachingAtoms.begin(), reachingAtoms.end(), partAtoms.begin(), partAtoms.end(),
                       std::back_inserter(joined));
        reachingAtoms.swap(joined);
    }
    const double widen = 1.0 + 0x1p-20;
    constexpr double tiny = std::numeric_limits<float>::denorm_min();
    result.magnitude = result.magnitude * widen + tiny;
    // The rounding of both values (each within a relative 2^-20 of its exact
    // sum, which is below the magnitude bound) joins the jump.
    result.jump = result.jump * widen + 0x1p-19 * result.magnitude + 2.0 * tiny;
    result.slope *= widen;
    // A NaN anywhere says nothing.
    if (!(result.magnitude < std::numeric_limits<double>::infinity()))
        result = OrbitalBoxBound{};
    if (atomParts != nullptr)
        atomParts->assign(reachingAtoms.size(), result.magnitude);
    return result;
}

} // namespace orbiscribe
