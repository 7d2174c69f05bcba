#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbiscribe {

// Values sampled on a lattice of any three axis vectors (a cube file's), in
// bohr, and the field they stand for: trilinear interpolation between the
// eight samples around a point inside the lattice, 0 outside it.
//
// Interpolation takes each value as a weighted mean of eight samples with
// weights from 0 to 1 that add to 1, so it never exceeds the largest of them
// in magnitude (the double result is a convex combination up to a few
// roundings of 2^-53, and rounding it to float to nearest cannot pass a
// float bound). `magnitudeBound` uses this: the largest |sample| of the cells
// that a box of space touches bounds the field over that box.
class SampledGrid {
public:
    // `axes[k]` is the step along the k-th index, `values` has
    // counts[0] * counts[1] * counts[2] samples, the last index fastest.
    // False when the axes do not span space or the counts are below 2.
    bool assign(const std::array<double, 3>& origin, const std::array<std::array<double, 3>, 3>& axes,
                const std::array<std::int32_t, 3>& counts, std::vector<float> values);

    // The field at a point in bohr.
    double valueAt(double x, double y, double z) const;
    // An upper bound of |valueAt| (as rounded to float) over the box [low, high] in bohr.
    double magnitudeBound(const double low[3], const double high[3]) const;
    // The largest |sample|.
    double largestMagnitude() const { return largest_; }
    // The corners of the sampled volume's bounding box, in bohr.
    void extent(double low[3], double high[3]) const;

    const std::array<std::int32_t, 3>& counts() const { return counts_; }
    // The first sample's position and the step along each index, in bohr.
    const std::array<double, 3>& origin() const { return origin_; }
    const std::array<std::array<double, 3>, 3>& axes() const { return axes_; }
    float sample(std::int32_t i, std::int32_t j, std::int32_t k) const
    {
        return values_[(static_cast<std::size_t>(i) * counts_[1] + j) * counts_[2] + k];
    }

private:
    // Index coordinates of a point (fractional).
    void toIndices(const double p[3], double f[3]) const;

    std::array<double, 3> origin_{};
    std::array<std::array<double, 3>, 3> axes_{};
    std::array<std::array<double, 3>, 3> inverse_{}; // rows: index coordinates from a displacement
    std::array<std::int32_t, 3> counts_{};
    std::vector<float> values_;
    double largest_ = 0.0;
};

} // namespace orbiscribe
