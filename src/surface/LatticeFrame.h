#pragma once

#include <array>
#include <cstdint>

namespace orbiscribe {

class SampledGrid;

// Where the points of a lattice lie in space, in grid units: point (i, j, k)
// at origin + i steps[0] + j steps[1] + k steps[2], for 0 <= i < counts[0]
// and likewise for j and k. The walk's own lattice (GridBounds) is the case
// of unit steps along x, y and z from (xLow, yLow, zLow), and that walk
// places its points itself, in the float steps its meshes' bytes depend on;
// a cube file's lattice is its origin and its three step vectors, of any
// length and direction, in bohr, carried to grid units (ofSamples).
class LatticeFrame {
public:
    // False when the steps do not span space or a count is below 1.
    bool assign(const std::array<double, 3>& origin, const std::array<std::array<double, 3>, 3>& steps,
                const std::array<std::int32_t, 3>& counts);

    // A cube's samples, their bohr taken to grid units (unitsPerBohr = scale x 0.529177210903).
    static LatticeFrame ofSamples(const SampledGrid& grid, double unitsPerBohr);

    // The point at index coordinates (i, j, k), fractions allowed.
    std::array<double, 3> at(double i, double j, double k) const;
    // A field's gradient in space from its gradient in index coordinates
    // (the derivatives along the three steps): the inverse transpose of the
    // step matrix applied to it. Index axis k's own gradient, (1 along k),
    // is the outward normal of the lattice's faces across that axis.
    std::array<double, 3> spatialGradient(const std::array<double, 3>& indexGradient) const;
    // Whether the steps, in their order, make a right-handed set: a triangle
    // wound counter-clockwise in index space stays so in space only then.
    bool rightHanded() const { return determinant_ > 0.0; }

    const std::array<double, 3>& origin() const { return origin_; }
    const std::array<std::array<double, 3>, 3>& steps() const { return steps_; }
    const std::array<std::int32_t, 3>& counts() const { return counts_; }

private:
    std::array<double, 3> origin_{};
    std::array<std::array<double, 3>, 3> steps_{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    std::array<std::array<double, 3>, 3> inverse_{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    std::array<std::int32_t, 3> counts_{1, 1, 1};
    double determinant_ = 1.0;
};

} // namespace orbiscribe
