#pragma once

#include <array>
#include <optional>

namespace orbiscribe {

// The inverse of the matrix whose columns are three lattice axes, by
// cofactors: row k of it gives index coordinate k of a displacement. Empty
// when the axes span no volume (a determinant within 1e-12 of the longest
// axis cubed, or not finite).
struct AxesInverse {
    std::array<std::array<double, 3>, 3> rows;
    double determinant;
};
std::optional<AxesInverse> invertAxes(const std::array<std::array<double, 3>, 3>& axes);

} // namespace orbiscribe
