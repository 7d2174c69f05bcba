/*
 * Gathers the triangles of extractIsosurface into an OrbitalSurface without welding. The collector
 * writes through a reference to the caller's surface: each onTriangle call appends three vertices,
 * three normals and one triangle to the lobe it chose, so the arrays stay in step. The surface is
 * complete once the walk returns.
 */
#include "surface/ClassicSurfaceCollection.h"

#include <cmath>

namespace orbiscribe {

namespace {

class LobeCollector : public TriangleConsumer {
public:
    explicit LobeCollector(OrbitalSurface& surface) : surface_(surface) {}
    TriangleFinishing finishing() const override { return TriangleFinishing::CornerNormals; }

    void onTriangle(const SurfaceTriangle& triangle) override
    {
        const bool positive = triangle.value0 > 0.0f;
        LobeMesh& mesh = positive ? surface_.positive : surface_.negative;
        // Outward is against the gradient on the positive lobe, along it on the negative one.
        const float sign = positive ? -1.0f : 1.0f;
        std::array<Point3, 3> normals;
        Point3 sum{};
        for (std::size_t c = 0; c < 3; ++c) {
            const Point3& g = triangle.normals[c];
            const float length = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
            // A gradient of length 0 gives a zero normal, which avoids a division by 0 and adds
            // nothing to the sum below.
            normals[c] = length > 0.0f ? Point3{sign * g.x / length, sign * g.y / length, sign * g.z / length} : Point3{};
            sum = {sum.x + normals[c].x, sum.y + normals[c].y, sum.z + normals[c].z};
        }
        const Point3& a = triangle.corners[0];
        const Point3& b = triangle.corners[1];
        const Point3& c = triangle.corners[2];
        const Point3 u{b.x - a.x, b.y - a.y, b.z - a.z};
        const Point3 v{c.x - a.x, c.y - a.y, c.z - a.z};
        const Point3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        // The summed normals tell which side is outward. If all three are zero the product is 0
        // and the corner order stays as it came.
        const bool flip = n.x * sum.x + n.y * sum.y + n.z * sum.z < 0.0f;
        // Must be read before the vertices are appended: with 6 vertices present the triangle
        // becomes 6, 7, 8, or 6, 8, 7 when flipped.
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (std::size_t k = 0; k < 3; ++k) {
            mesh.vertices.push_back(triangle.corners[k]);
            mesh.normals.push_back(normals[k]);
        }
        mesh.triangles.push_back(flip ? std::array<std::uint32_t, 3>{first, first + 2, first + 1}
                                      : std::array<std::uint32_t, 3>{first, first + 1, first + 2});
    }

private:
    OrbitalSurface& surface_;
};

} // namespace

OrbitalSurface collectClassicSurface(const OrbitalModel& molecule, const ConversionSettings& settings,
                                     const GridBounds& bounds, const ProgressCallback& progress)
{
    OrbitalSurface surface;
    // The collector keeps a reference, so the surface has to exist before it and outlast the walk.
    LobeCollector collector(surface);
    extractIsosurface(molecule, settings, bounds, collector, progress);
    return surface;
}

} // namespace orbiscribe
