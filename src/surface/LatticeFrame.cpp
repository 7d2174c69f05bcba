#include "surface/LatticeFrame.h"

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
    // m has the steps as its columns; inverse_ is m^-1 by cofactors, so that
    // row k of it gives index coordinate k of a displacement.
    const auto& s = steps;
    const double m[3][3] = {{s[0][0], s[1][0], s[2][0]}, {s[0][1], s[1][1], s[2][1]}, {s[0][2], s[1][2], s[2][2]}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double longest = 0.0;
    for (const auto& step : steps)
        longest = std::max(longest, std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]));
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * longest * longest * longest))
        return false;
    inverse_[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
                   (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    inverse_[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
                   (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    inverse_[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
                   (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    origin_ = origin;
    steps_ = steps;
    counts_ = counts;
    determinant_ = det;
    return true;
}

LatticeFrame LatticeFrame::ofSamples(const SampledGrid& grid, double unitsPerBohr)
{
    std::array<double, 3> origin = grid.origin();
    std::array<std::array<double, 3>, 3> steps = grid.axes();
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
    for (std::size_t c = 0; c < 3; ++c)
        result[c] = inverse_[0][c] * g[0] + inverse_[1][c] * g[1] + inverse_[2][c] * g[2];
    return result;
}

} // namespace orbiscribe
