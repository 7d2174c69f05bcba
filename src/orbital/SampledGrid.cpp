/*
 * Holds a scalar field sampled on a regular, possibly skewed lattice and interpolates it between
 * samples. Positions pass through the inverse of the axes to become fractional indices, and both
 * point lookup and box bound work in that index space. The field counts as zero outside the
 * samples. A successful assign has to come before lookups mean anything, since it sets the
 * samples, counts and inverse that the others share.
 */
#include "orbital/SampledGrid.h"

#include "orbital/AxesInverse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

bool SampledGrid::assign(const std::array<double, 3>& origin, const std::array<std::array<double, 3>, 3>& axes,
                         const std::array<std::int32_t, 3>& counts, std::vector<float> values)
{
    // Interpolation reads two neighbours along each axis, so a single layer would have no cell.
    for (const std::int32_t count : counts)
        if (count < 2)
            return false;
    // The cast on the first factor carries the whole product out in size_t, not in 32-bit int.
    if (values.size() != static_cast<std::size_t>(counts[0]) * counts[1] * counts[2])
        return false;
    // The last check that can fail runs before any member is written, so a rejected call leaves
    // the earlier grid intact.
    const std::optional<AxesInverse> inverse = invertAxes(axes);
    if (!inverse)
        return false;
    inverse_ = inverse->rows;
    origin_ = origin;
    axes_ = axes;
    counts_ = counts;
    values_ = std::move(values);
    largest_ = 0.0;
    for (const float v : values_)
        largest_ = std::max(largest_, static_cast<double>(std::fabs(v)));
    return true;
}

void SampledGrid::toIndices(const double p[3], double f[3]) const
{
    const double d[3] = {p[0] - origin_[0], p[1] - origin_[1], p[2] - origin_[2]};
    for (int k = 0; k < 3; ++k)
        f[k] = inverse_[k][0] * d[0] + inverse_[k][1] * d[1] + inverse_[k][2] * d[2];
}

double SampledGrid::valueAt(double x, double y, double z) const
{
    if (values_.empty())
        return 0.0;
    const double p[3] = {x, y, z};
    double f[3];
    toIndices(p, f);
    std::int32_t cell[3];
    double t[3];
    for (int k = 0; k < 3; ++k) {
        // A point a rounding outside the last sample still takes it.
        const double last = counts_[k] - 1;
        // Written as a negation so that a NaN index is rejected too.
        if (!(f[k] >= -1e-9 && f[k] <= last + 1e-9))
            return 0.0;
        const double clamped = std::clamp(f[k], 0.0, last);
        // The last sample belongs to the cell below it: with 5 samples, index 4 gives cell 3 and t
        // = 1.
        cell[k] = std::min(static_cast<std::int32_t>(clamped), counts_[k] - 2);
        t[k] = clamped - cell[k];
    }
    double value = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const int di = corner >> 2 & 1;
        const int dj = corner >> 1 & 1;
        const int dk = corner & 1;
        const double weight = (di ? t[0] : 1.0 - t[0]) * (dj ? t[1] : 1.0 - t[1]) * (dk ? t[2] : 1.0 - t[2]);
        // Skipping zero weights keeps a non-finite neighbour from turning the sum into NaN.
        if (weight != 0.0)
            value += weight * sample(cell[0] + di, cell[1] + dj, cell[2] + dk);
    }
    return value;
}

// Interpolation weights are non-negative and sum to 1, so the largest sample magnitude among the
// cells the box touches bounds the field inside it.
double SampledGrid::magnitudeBound(const double low[3], const double high[3]) const
{
    if (values_.empty())
        return 0.0;
    // The index coordinates of the box's eight corners bound those of every
    // point in it (the map is linear).
    double fLow[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
    double fHigh[3] = {-fLow[0], -fLow[1], -fLow[2]};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 4 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                             corner & 1 ? high[2] : low[2]};
        double f[3];
        toIndices(p, f);
        for (int k = 0; k < 3; ++k) {
            fLow[k] = std::min(fLow[k], f[k]);
            fHigh[k] = std::max(fHigh[k], f[k]);
        }
    }
    std::int32_t from[3];
    std::int32_t to[3];
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(fLow[k]) || !std::isfinite(fHigh[k]))
            return largest_;
        const double last = counts_[k] - 1;
        // This margin is wider than the one in valueAt, so no box dismissed here holds a point
        // that valueAt would interpolate.
        if (fHigh[k] < -1e-6 || fLow[k] > last + 1e-6)
            return 0.0; // the box lies outside the samples: the field is 0 there
        // Rounding outwards takes in whole cells: indices 2.3 to 3.1 scan samples 2 to 4.
        from[k] = static_cast<std::int32_t>(std::clamp(std::floor(fLow[k] - 1e-6), 0.0, last));
        to[k] = static_cast<std::int32_t>(std::clamp(std::ceil(fHigh[k] + 1e-6), 0.0, last));
    }
    float best = 0.0f;
    for (std::int32_t i = from[0]; i <= to[0]; ++i)
        for (std::int32_t j = from[1]; j <= to[1]; ++j) {
            // The last index runs fastest: with counts 4, 5, 6, i = 1 and j = 2 start at (1 * 5 +
            // 2) * 6 = 42.
            const float* row = values_.data() + (static_cast<std::size_t>(i) * counts_[1] + j) * counts_[2];
            for (std::int32_t k = from[2]; k <= to[2]; ++k)
                best = std::max(best, std::fabs(row[k]));
        }
    return static_cast<double>(best) * (1.0 + 1e-12);
}

void SampledGrid::extent(double low[3], double high[3]) const
{
    for (int k = 0; k < 3; ++k) {
        low[k] = std::numeric_limits<double>::infinity();
        high[k] = -low[k];
    }
    // Skewed axes can put an extreme at any corner, so all eight are tried; each set bit of corner
    // walks one axis to its last sample, counts - 1 steps away.
    for (int corner = 0; corner < 8; ++corner) {
        for (int k = 0; k < 3; ++k) {
            double v = origin_[k];
            for (int axis = 0; axis < 3; ++axis)
                if (corner >> axis & 1)
                    v += axes_[axis][k] * (counts_[axis] - 1);
            low[k] = std::min(low[k], v);
            high[k] = std::max(high[k], v);
        }
    }
}

} // namespace orbiscribe
