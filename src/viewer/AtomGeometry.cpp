/*
 * Measures distances, bond angles and dihedral angles from atom positions by plain vector
 * arithmetic, giving angles in degrees and an empty result where atoms coincide or line up so that
 * no angle is defined.
 */
#include "viewer/AtomGeometry.h"

#include <cmath>
#include <numbers>

namespace orbiscribe {
namespace {

Place3 minus(const Place3& a, const Place3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Place3& a, const Place3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Place3 cross(const Place3& a, const Place3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Below this length (squared, in the positions' units) two atoms count as one place.
constexpr double samePlaceSquared = 1e-16;

} // namespace

double distanceBetween(const Place3& a, const Place3& b)
{
    const Place3 d = minus(a, b);
    return std::sqrt(dot(d, d));
}

std::optional<double> bondAngle(const Place3& a, const Place3& b, const Place3& c)
{
    const Place3 u = minus(a, b);
    const Place3 v = minus(c, b);
    // The limit is on squared length, so an arm shorter than 1e-8 has no usable direction.
    if (dot(u, u) < samePlaceSquared || dot(v, v) < samePlaceSquared)
        return std::nullopt;
    // atan2 of |u x v| and u.v keeps its accuracy near 0 and 180 degrees.
    const Place3 n = cross(u, v);
    return degrees(std::atan2(std::sqrt(dot(n, n)), dot(u, v)));
}

std::optional<double> dihedralAngle(const Place3& a, const Place3& b, const Place3& c, const Place3& d)
{
    const Place3 b1 = minus(b, a);
    const Place3 b2 = minus(c, b);
    const Place3 b3 = minus(d, c);
    const Place3 n1 = cross(b1, b2);
    const Place3 n2 = cross(b2, b3);
    const double axis = std::sqrt(dot(b2, b2));
    // Dividing |n1|² by |b2|² gives a's squared distance from the line b-c, so this also rejects a
    // straight a-b-c; n2 does the same for d.
    if (axis * axis < samePlaceSquared || dot(n1, n1) < samePlaceSquared * dot(b2, b2) ||
        dot(n2, n2) < samePlaceSquared * dot(b2, b2))
        return std::nullopt;
    // The factor |b2| brings the sine term to the cosine term's scale, and its sign gives the
    // turn's sense, from -180 to 180. With a (1,0,0), b (0,0,0), c (0,0,1), d (0,1,1) it is
    // atan2(1, 0), or 90.
    return degrees(std::atan2(axis * dot(b1, n2), dot(n1, n2)));
}

} // namespace orbiscribe
