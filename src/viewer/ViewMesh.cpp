/*
 * Builds triangle meshes in Angstrom from grid-unit lobes and molecules, and measures a sphere
 * around them. Every vertex goes through pushVertex, which fixes the layout that vertexCount and
 * boundingSphere rely on. addSphere and addStick append to a shared mesh, so they note the vertex
 * count first and offset their indices by it. The triangles of balls and sticks run
 * counter-clockwise seen from outside.
 */
#include "viewer/ViewMesh.h"

#include "orbital/OrbitalModel.h"
#include "outputs/ElementColours.h"
#include "outputs/ElementRadii.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbiscribe {
namespace {

using Vec = std::array<double, 3>;

void pushVertex(ViewMesh& mesh, const Vec& p, const Vec& n, const RgbColour& colour)
{
    const float values[ViewMesh::floatsPerVertex] = {
        static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
        static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
        colour.red, colour.green, colour.blue};
    mesh.vertices.insert(mesh.vertices.end(), std::begin(values), std::end(values));
}

constexpr int sphereStacks = 12;
constexpr int sphereSlices = 18;
constexpr int stickSlices = 14;

void addSphere(ViewMesh& mesh, const Vec& centre, double radius, const RgbColour& colour)
{
    const auto first = static_cast<std::uint32_t>(mesh.vertexCount());
    // Both loops include their end, giving 13 rows of 19 vertices, 247 in all. The last column
    // repeats the first at the seam, so the faces need no wrap-around.
    for (int i = 0; i <= sphereStacks; ++i) {
        const double theta = std::numbers::pi * i / sphereStacks;
        for (int j = 0; j <= sphereSlices; ++j) {
            const double phi = 2.0 * std::numbers::pi * j / sphereSlices;
            const Vec n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            pushVertex(mesh, {centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]}, n,
                       colour);
        }
    }
    const std::uint32_t row = sphereSlices + 1;
    for (std::uint32_t i = 0; i < sphereStacks; ++i) {
        for (std::uint32_t j = 0; j < sphereSlices; ++j) {
            const std::uint32_t a = first + i * row + j;
            const std::uint32_t b = a + row;
            // Next to the poles one triangle of each pair has practically no area, because a whole
            // row shares the pole's point.
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
}

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec unit(const Vec& a)
{
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // Coinciding points, such as two atoms in one place, get the x axis instead of a division by
    // zero.
    return length > 0.0 ? Vec{a[0] / length, a[1] / length, a[2] / length} : Vec{1.0, 0.0, 0.0};
}

void addStick(ViewMesh& mesh, const Vec& from, const Vec& to, double radius, const RgbColour& colour)
{
    const Vec axis = unit({to[0] - from[0], to[1] - from[1], to[2] - from[2]});
    // The helper must not be parallel to the axis, or the cross product vanishes; a stick nearly
    // along x therefore takes y.
    const Vec helper = std::abs(axis[0]) < 0.9 ? Vec{1.0, 0.0, 0.0} : Vec{0.0, 1.0, 0.0};
    const Vec u = unit(cross(axis, helper));
    const Vec v = cross(axis, u);
    const auto first = static_cast<std::uint32_t>(mesh.vertexCount());
    for (int j = 0; j <= stickSlices; ++j) {
        const double phi = 2.0 * std::numbers::pi * j / stickSlices;
        const Vec n{u[0] * std::cos(phi) + v[0] * std::sin(phi), u[1] * std::cos(phi) + v[1] * std::sin(phi),
                    u[2] * std::cos(phi) + v[2] * std::sin(phi)};
        pushVertex(mesh, {from[0] + radius * n[0], from[1] + radius * n[1], from[2] + radius * n[2]}, n, colour);
        pushVertex(mesh, {to[0] + radius * n[0], to[1] + radius * n[1], to[2] + radius * n[2]}, n, colour);
    }
    // No end caps are made: in structureViewMesh the ends lie at ball centres or against the other
    // half.
    for (std::uint32_t j = 0; j < stickSlices; ++j) {
        const std::uint32_t a = first + 2 * j;
        mesh.indices.insert(mesh.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
}

} // namespace

ViewMesh lobeViewMesh(const LobeMesh& lobe, double scale)
{
    ViewMesh mesh;
    // At scale 8, a coordinate of 16 grid units becomes 2 Angstrom.
    const double inverse = 1.0 / scale;
    mesh.vertices.reserve(lobe.vertices.size() * ViewMesh::floatsPerVertex);
    for (std::size_t i = 0; i < lobe.vertices.size(); ++i) {
        const Point3& p = lobe.vertices[i];
        // Needs one normal per vertex. Dividing by the scale is the same in all directions, so the
        // normals stay valid as they are.
        const Point3& n = lobe.normals[i];
        pushVertex(mesh, {p.x * inverse, p.y * inverse, p.z * inverse}, {n.x, n.y, n.z}, RgbColour{1, 1, 1});
    }
    mesh.indices.reserve(lobe.triangles.size() * 3);
    for (const auto& t : lobe.triangles)
        mesh.indices.insert(mesh.indices.end(), {t[0], t[1], t[2]});
    return mesh;
}

ViewMesh structureViewMesh(const OrbitalModel& molecule, double scale)
{
    ViewMesh mesh;
    const double inverse = 1.0 / scale;
    const auto position = [&](int atom) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
        return Vec{a.x * inverse, a.y * inverse, a.z * inverse};
    };
    // Radii go in undivided; only the positions are in grid units.
    for (int atom = 0; atom < molecule.atomCount(); ++atom)
        addSphere(mesh, position(atom), structureAtomRadius(molecule.symbolOf(atom)),
                  linearFromSrgb(cpkColour(molecule.symbolOf(atom))));
    for (const auto& [first, second] : structureBonds(molecule, scale)) {
        const Vec a = position(first);
        const Vec b = position(second);
        // Two sticks with their own vertices give a sharp colour change here; sharing the middle
        // vertices would blend the two colours.
        const Vec middle{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        addStick(mesh, a, middle, structureBondRadius, linearFromSrgb(cpkColour(molecule.symbolOf(first))));
        addStick(mesh, middle, b, structureBondRadius, linearFromSrgb(cpkColour(molecule.symbolOf(second))));
    }
    return mesh;
}

BoundingSphere boundingSphere(const std::vector<const ViewMesh*>& meshes)
{
    Vec low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max()};
    // Starting inverted makes the first vertex set both corners.
    Vec high{-low[0], -low[1], -low[2]};
    bool any = false;
    for (const ViewMesh* mesh : meshes) {
        for (std::size_t i = 0; i < mesh->vertices.size(); i += ViewMesh::floatsPerVertex) {
            for (std::size_t k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], static_cast<double>(mesh->vertices[i + k]));
                high[k] = std::max(high[k], static_cast<double>(mesh->vertices[i + k]));
            }
            any = true;
        }
    }
    BoundingSphere sphere;
    // Without a vertex the corners are still inverted, so the default sphere of radius 0 at the
    // origin is returned.
    if (!any)
        return sphere;
    for (std::size_t k = 0; k < 3; ++k)
        sphere.centre[k] = (low[k] + high[k]) / 2;
    // Half the box's diagonal: sides of 2, 4 and 4 give a radius of 3. This holds every vertex but
    // may be larger than the smallest such sphere.
    sphere.radius = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                              (high[2] - low[2]) * (high[2] - low[2])) / 2;
    return sphere;
}

} // namespace orbiscribe
