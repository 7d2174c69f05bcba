/*
 * Decides whether an atom can be seen by testing the segment from the eye to its centre against
 * the triangles of both lobes. The two public functions share behindALobe, which drops a triangle
 * whose box lies apart from the segment's and hands the others to crosses, stopping at the first
 * hit. One function answers with a flag per centre, the other with a list of indices. Nothing is
 * kept between calls, so their order does not matter.
 */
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
Vector pointOf(const Point3& p) { return {p.x, p.y, p.z}; }

// Whether the segment from `from` along `segment` (its whole length)
// crosses the triangle a, b, c (Moller and Trumbore's test), ends excluded.
bool crosses(const Vector& from, const Vector& segment, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector edge1 = minus(b, a);
    const Vector edge2 = minus(c, a);
    const Vector p = cross(segment, edge2);
    const double determinant = dot(edge1, p);
    // A triangle without area also gives a determinant of zero, so it leaves here before the
    // division. The absolute value lets triangles facing either way count.
    if (std::fabs(determinant) < 1e-14)
        return false; // the segment runs along the triangle's plane
    const double inverse = 1.0 / determinant;
    const Vector s = minus(from, a);
    const double u = dot(s, p) * inverse;
    // u and v are the weights of corners b and c at the crossing point. The borders count as
    // inside, so a line through an edge shared by two triangles still hits.
    if (u < 0.0 || u > 1.0)
        return false;
    const Vector q = cross(s, edge1);
    const double v = dot(segment, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double t = dot(edge2, q) * inverse;
    // t is the fraction of the way from the eye: with the eye at z = 10, the centre at z = 0 and a
    // triangle in the plane z = 4, t is 0.6.
    return t > 1e-9 && t < 1.0 - 1e-9;
}

bool behindALobe(const OrbitalSurface& surface, const Vector& centre, const Vector& eye)
{
    const Vector segment = minus(centre, eye);
    Vector low{};
    Vector high{};
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(eye[k], centre[k]);
        high[k] = std::max(eye[k], centre[k]);
    }
    for (const LobeMesh* lobe : {&surface.positive, &surface.negative}) {
        for (const auto& triangle : lobe->triangles) {
            // A triangle naming a vertex that does not exist is passed over, since reading it
            // would run past the end of the list.
            if (triangle[0] >= lobe->vertices.size() || triangle[1] >= lobe->vertices.size() ||
                triangle[2] >= lobe->vertices.size())
                continue;
            const Vector a = pointOf(lobe->vertices[triangle[0]]);
            const Vector b = pointOf(lobe->vertices[triangle[1]]);
            const Vector c = pointOf(lobe->vertices[triangle[2]]);
            bool apart = false;
            // One axis with a gap is enough to rule out a crossing. The comparisons are strict
            // because a segment parallel to an axis has a box of no thickness, which may still
            // touch the triangle's.
            for (int k = 0; k < 3 && !apart; ++k)
                apart = std::max({a[k], b[k], c[k]}) < low[k] || std::min({a[k], b[k], c[k]}) > high[k];
            if (!apart && crosses(eye, segment, a, b, c))
                return true;
        }
    }
    return false;
}

} // namespace

std::vector<bool> atomsHiddenByLobes(const OrbitalSurface& surface, const std::vector<std::array<double, 3>>& centres,
                                     const std::array<double, 3>& eye)
{
    std::vector<bool> hidden(centres.size(), false);
    for (std::size_t atom = 0; atom < centres.size(); ++atom)
        hidden[atom] = behindALobe(surface, centres[atom], eye);
    return hidden;
}

std::vector<int> hiddenAtoms(const OrbitalModel& molecule, const OrbitalSurface& surface,
                             const std::array<double, 3>& eye)
{
    std::vector<int> hidden;
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& at = molecule.atoms[static_cast<std::size_t>(atom)];
        if (behindALobe(surface, Vector{at.x, at.y, at.z}, eye))
            hidden.push_back(atom);
    }
    return hidden;
}

} // namespace orbiscribe
