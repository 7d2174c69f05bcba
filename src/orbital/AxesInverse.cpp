/*
 * Inverts a three-axis matrix through its determinant and cofactors, refusing axes that are flat
 * or nearly so. Multiplying a displacement by the returned rows gives its coordinates along the
 * axes.
 */
#include "orbital/AxesInverse.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

std::optional<AxesInverse> invertAxes(const std::array<std::array<double, 3>, 3>& axes)
{
    const auto& a = axes;
    // Each input entry is one axis, so the copy is transposed to put the axes in columns.
    const double m[3][3] = {{a[0][0], a[1][0], a[2][0]}, {a[0][1], a[1][1], a[2][1]}, {a[0][2], a[1][2], a[2][2]}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double longest = 0.0;
    for (const auto& axis : axes)
        longest = std::max(longest, std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]));
    // Cubing the longest axis makes the test independent of the length unit; all-zero axes fail it
    // too, since 0 is not greater than 0.
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * longest * longest * longest))
        return std::nullopt;
    AxesInverse inverse;
    inverse.determinant = det;
    // For perpendicular axes of lengths 2, 4 and 5 the determinant is 40 and the first entry is 20
    // / 40 = 0.5.
    inverse.rows[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
                       (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    inverse.rows[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
                       (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    inverse.rows[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
                       (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    return inverse;
}

} // namespace orbiscribe
