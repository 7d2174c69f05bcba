#include "outputs/HiddenAtoms.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

namespace {

using Vector = std::array<double, 3>;

Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector vectorOf(const Point3& p) { return {p.x, p.y, p.z}; }

// Whether the segment from `origin` along `direction` (t from 0 to 1, ends
// left out) crosses the triangle abc (Moller and Trumbore's test).
bool crosses(const Vector& origin, const Vector& direction, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector ab = minus(b, a);
    const Vector ac = minus(c, a);
    const Vector p = cross(direction, ac);
    const double determinant = dot(ab, p);
    if (std::fabs(determinant) < 1e-300)
        return false; // the segment runs in the triangle's plane
    const double inverse = 1.0 / determinant;
    const Vector s = minus(origin, a);
    const double u = dot(s, p) * inverse;
    if (u < 0.0 || u > 1.0)
        return false;
    const Vector q = cross(s, ab);
    const double v = dot(direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double t = dot(ac, q) * inverse;
    return t > 0.0 && t < 1.0;
}

} // namespace

std::vector<int> hiddenAtoms(const OrbitalModel& molecule, const OrbitalSurface& surface,
                             const std::array<double, 3>& eye)
{
    std::vector<int> hidden;
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& at = molecule.atoms[static_cast<std::size_t>(atom)];
        const Vector direction = minus(Vector{at.x, at.y, at.z}, eye);
        // Each triangle's box against the segment's box first: most fail it.
        const Vector low{std::min(eye[0], double{at.x}), std::min(eye[1], double{at.y}), std::min(eye[2], double{at.z})};
        const Vector high{std::max(eye[0], double{at.x}), std::max(eye[1], double{at.y}), std::max(eye[2], double{at.z})};
        bool behind = false;
        for (const LobeMesh* lobe : {&surface.positive, &surface.negative}) {
            for (const auto& triangle : lobe->triangles) {
                if (triangle[0] >= lobe->vertices.size() || triangle[1] >= lobe->vertices.size() ||
                    triangle[2] >= lobe->vertices.size())
                    continue;
                const Vector a = vectorOf(lobe->vertices[triangle[0]]);
                const Vector b = vectorOf(lobe->vertices[triangle[1]]);
                const Vector c = vectorOf(lobe->vertices[triangle[2]]);
                bool apart = false;
                for (int k = 0; k < 3 && !apart; ++k)
                    apart = std::max({a[k], b[k], c[k]}) < low[k] || std::min({a[k], b[k], c[k]}) > high[k];
                if (!apart && crosses(eye, direction, a, b, c)) {
                    behind = true;
                    break;
                }
            }
            if (behind)
                break;
        }
        if (behind)
            hidden.push_back(atom);
    }
    return hidden;
}

} // namespace orbiscribe
