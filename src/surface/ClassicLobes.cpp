/*
 * Turns the triangles that extractIsosurface hands out into two indexed meshes, one per sign of
 * psi. Each triangle goes through onTriangle, which picks the lobe, works out three outward
 * normals, has vertexOf number the corners, and settles the winding. A lobe's vertices, normals
 * and index grow together, so a number from the index is a valid position in both arrays. take
 * ends the gathering by moving the meshes out.
 */
#include "surface/ClassicLobes.h"

#include <bit>
#include <cmath>
#include <utility>

namespace orbiscribe {

namespace {

// The bits of a coordinate, with -0 taken as 0 so that equal points weld.
std::uint32_t keyBits(float value)
{
    // Under the default rounding -0 + 0 is +0, while other finite values keep their bits. Without
    // the addition, two equal points could get different keys.
    return std::bit_cast<std::uint32_t>(value + 0.0f);
}

Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 difference(const Point3& a, const Point3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vector scaled to unit length, or nothing when it has no direction.
bool normalised(const Point3& v, Point3& unit)
{
    // The squares are formed in double, where those of float components neither overflow nor
    // vanish.
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    // Written as a negated comparison so that NaN is refused as well as 0. `unit` stays untouched
    // on failure, which lets onTriangle try the face normal next.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    unit = {static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
    return true;
}

} // namespace

std::size_t LobeMeshBuilder::PointKeyHash::operator()(const PointKey& key) const
{
    std::uint64_t h = key.x;
    h = h * 0x9E3779B97F4A7C15ull ^ key.y;
    h = h * 0x9E3779B97F4A7C15ull ^ key.z;
    // Folds the high bits into the low ones. Equality is decided on the whole key, so a collision
    // costs time but never welds different points.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::uint32_t LobeMeshBuilder::vertexOf(Lobe& lobe, const Point3& point, const Point3& outward)
{
    const PointKey key{keyBits(point.x), keyBits(point.y), keyBits(point.z)};
    // The number offered is the current vertex count, the position the new point will take. For a
    // known key the stored number stays, and the vertex keeps the normal of the corner that came
    // first.
    const auto [where, added] = lobe.index.try_emplace(key, static_cast<std::uint32_t>(lobe.mesh.vertices.size()));
    if (added) {
        lobe.mesh.vertices.push_back(point);
        lobe.mesh.normals.push_back(outward);
    }
    return where->second;
}

void LobeMeshBuilder::onTriangle(const SurfaceTriangle& triangle)
{
    const bool positive = triangle.value0 > 0.0f;
    Lobe& lobe = positive ? positive_ : negative_;
    const Point3 faceNormal = cross(difference(triangle.corners[1], triangle.corners[0]),
                                    difference(triangle.corners[2], triangle.corners[0]));
    std::array<Point3, 3> outward{};
    Point3 outwardSum{};
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3& gradient = triangle.normals[k];
        const Point3 turned = positive ? Point3{-gradient.x, -gradient.y, -gradient.z} : gradient;
        // A corner where the differences vanish takes the face's normal.
        if (!normalised(turned, outward[k]) && !normalised(faceNormal, outward[k]))
            outward[k] = {0.0f, 0.0f, 1.0f};
        outwardSum = {outwardSum.x + outward[k].x, outwardSum.y + outward[k].y, outwardSum.z + outward[k].z};
    }
    std::array<std::uint32_t, 3> corners{};
    for (std::size_t k = 0; k < 3; ++k)
        corners[k] = vertexOf(lobe, triangle.corners[k], outward[k]);
    // Tested on the welded numbers, after vertexOf has run, so the corners of a dropped triangle
    // stay in the mesh as vertices.
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
        return;
    // Swapping two corners reverses the winding, for example 4, 5, 6 to 4, 6, 5. A dot product of
    // exactly 0 keeps the walk's order.
    if (dot(faceNormal, outwardSum) < 0.0f)
        std::swap(corners[1], corners[2]);
    lobe.mesh.triangles.push_back(corners);
}

OrbitalSurface LobeMeshBuilder::take()
{
    OrbitalSurface surface{std::move(positive_.mesh), std::move(negative_.mesh)};
    // The index must go together with the moved mesh: old entries would give later points numbers
    // into an array that no longer holds them.
    positive_ = Lobe{};
    negative_ = Lobe{};
    return surface;
}

OrbitalSurface extractClassicLobes(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                   const GridBounds& bounds, const ProgressCallback& progress,
                                   SurfaceSummary* summary)
{
    LobeMeshBuilder builder;
    const SurfaceSummary walked = extractIsosurface(molecule, settings, bounds, builder, progress);
    if (summary)
        *summary = walked;
    return builder.take();
}

} // namespace orbiscribe
