/*
 * Extracts the surface of a field with one positive and one negative lobe and checks the two
 * meshes collected by the builder. The lattice walk hands its triangles to the builder, take()
 * yields one mesh per sign, and the same checks run on both, mirrored by a side factor of +1 or
 * -1. They cover shared corners, unit normals that point outward, and winding.
 */
#include "surface/ClassicLobes.h"

#include "surface/LatticeWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace orbiscribe {
namespace {

// A p orbital along x centred on the origin: positive lobe at x > 0,
// negative at x < 0, mirror images of each other.
float pOrbital(float x, float y, float z)
{
    return x * std::exp(-0.1f * (x * x + y * y + z * z));
}

TEST(ClassicLobesTest, WeldsWindsOutwardAndNormalisesBothLobes)
{
    const auto field = [](float x, float y, float z) { return pOrbital(x, y, z); };
    // The field peaks at sqrt(5) * e^-0.5, about 1.36, and on the x axis exceeds 0.5 from about x
    // = 0.51 to 4.74, so both lobes close well inside the box.
    const GridBounds bounds{-12, 12, -12, 12, -12, 12};
    LobeMeshBuilder builder;
    extractFieldSurface(field, 0.5f, 3, bounds, builder, [](int) {});
    const OrbitalSurface surface = builder.take();

    // x e^(-0.1 r^2) is largest on the x axis at x = +-sqrt(5): the lobes' centres.
    const float centre = std::sqrt(5.0f);
    for (const auto& [mesh, side] : {std::pair{&surface.positive, 1.0f}, std::pair{&surface.negative, -1.0f}}) {
        ASSERT_GT(mesh->triangles.size(), 100u);
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        std::set<std::tuple<float, float, float>> distinct;
        for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
            const Point3& p = mesh->vertices[v];
            EXPECT_EQ(p.x > 0.0f, side > 0.0f) << "each lobe on its own side";
            distinct.insert({p.x, p.y, p.z});
            const Point3& n = mesh->normals[v];
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-6f);
            // Outward: away from the lobe's centre.
            EXPECT_GT(n.x * (p.x - side * centre) + n.y * p.y + n.z * p.z, 0.0f);
        }
        EXPECT_EQ(distinct.size(), mesh->vertices.size()) << "equal points are one vertex";
        // A closed mesh with shared corners has about two triangles per vertex; unshared corners
        // would give three vertices per triangle.
        EXPECT_LT(mesh->vertices.size(), mesh->triangles.size()) << "neighbouring triangles share their corners";
        for (const auto& t : mesh->triangles) {
            ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
            const Point3& a = mesh->vertices[t[0]];
            const Point3& b = mesh->vertices[t[1]];
            const Point3& c = mesh->vertices[t[2]];
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
            const float fx = uy * wz - uz * wy, fy = uz * wx - ux * wz, fz = ux * wy - uy * wx;
            const float cx = (a.x + b.x + c.x) / 3.0f - side * centre;
            const float cy = (a.y + b.y + c.y) / 3.0f;
            const float cz = (a.z + b.z + c.z) / 3.0f;
            // Swapping two corners would flip the sign of this product. Zero passes, because a
            // sliver with its corners on one line has no normal.
            EXPECT_GE(fx * cx + fy * cy + fz * cz, 0.0f) << "counter-clockwise seen from outside";
        }
    }
    EXPECT_EQ(surface.positive.triangles.size(), surface.negative.triangles.size()) << "mirror images";
}

} // namespace
} // namespace orbiscribe
