/*
 * Maps index coordinates of a lattice to points in space, and gradients back the other way, from
 * an origin, three step vectors and their inverse. The inverse and determinant are computed once
 * in assign, so they match the stored steps.
 */
#include "surface/LatticeFrame.h"

#include "orbital/AxesInverse.h"
#include "orbital/SampledGrid.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

bool LatticeFrame::assign(const std::array<double, 3>& origin, const std::array<std::array<double, 3>, 3>& steps,
                          const std::array<std::int32_t, 3>& counts)
{
    for (const std::int32_t count : counts)
        if (count < 1)
            return false;
    // Members are written only after both checks have passed, so a refused call leaves the frame
    // as it was.
    const std::optional<AxesInverse> inverse = invertAxes(steps);
    if (!inverse)
        return false;
    inverse_ = inverse->rows;
    origin_ = origin;
    steps_ = steps;
    counts_ = counts;
    determinant_ = inverse->determinant;
    return true;
}

LatticeFrame LatticeFrame::ofSamples(const SampledGrid& grid, double unitsPerBohr)
{
    std::array<double, 3> origin = grid.origin();
    std::array<std::array<double, 3>, 3> steps = grid.axes();
    // Origin and steps are scaled before assign, because the inverse must belong to the scaled
    // steps.
    for (double& c : origin)
        c *= unitsPerBohr;
    for (auto& step : steps)
        for (double& c : step)
            c *= unitsPerBohr;
    LatticeFrame frame;
    // A grid that holds values spans space (SampledGrid::assign refuses others).
    frame.assign(origin, steps, grid.counts());
    return frame;
}

std::array<double, 3> LatticeFrame::at(double i, double j, double k) const
{
    std::array<double, 3> p{};
    for (std::size_t c = 0; c < 3; ++c)
        p[c] = origin_[c] + i * steps_[0][c] + j * steps_[1][c] + k * steps_[2][c];
    return p;
}

std::array<double, 3> LatticeFrame::spatialGradient(const std::array<double, 3>& g) const
{
    std::array<double, 3> result{};
    // Row a of the inverse holds the spatial derivatives of index a, so this is the chain rule:
    // with a step of 2 along x alone, an index derivative of 4 becomes 2.
    for (std::size_t c = 0; c < 3; ++c)
        result[c] = inverse_[0][c] * g[0] + inverse_[1][c] * g[1] + inverse_[2][c] * g[2];
    return result;
}

} // namespace orbiscribe
