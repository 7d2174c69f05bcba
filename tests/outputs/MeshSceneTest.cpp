#include "outputs/MeshScene.h"

#include "outputs/ObjWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

// Faces wind counter-clockwise seen from outside: away from the centre of the
// sphere, away from the axis of the cylinder.
TEST(MeshSceneTest, UnitShapesWindOutwardWithUnitNormals)
{
    for (const auto& [shape, awayFromCentre] : {std::pair{unitSphere(), true}, std::pair{unitCylinder(), false}}) {
        for (const Point3& n : shape.normals)
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-6f);
        for (const auto& t : shape.triangles) {
            const Point3& a = shape.vertices[t[0]];
            const Point3& b = shape.vertices[t[1]];
            const Point3& c = shape.vertices[t[2]];
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
            const float cx = a.x + b.x + c.x, cz = a.z + b.z + c.z;
            const float radialY = awayFromCentre ? a.y + b.y + c.y : 0.0f;
            EXPECT_GT((uy * wz - uz * wy) * cx + (uz * wx - ux * wz) * radialY + (ux * wy - uy * wx) * cz, 0.0f);
        }
    }
}

// A half stick of length L from atom a toward atom b ends at their midpoint,
// whatever the bond's direction (along y, against y, aslant).
TEST(MeshSceneTest, HalfSticksRunFromTheirAtomToTheMidpoint)
{
    const LobeMesh cylinder = unitCylinder();
    for (const std::array<double, 3>& d :
         {std::array<double, 3>{0, 1.1, 0}, {0, -1.1, 0}, {1.0, 0.5, -0.3}, {-0.2, -0.9, 0.4}, {1.2, 0, 0}}) {
        Placement placement;
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double w = 1.0 + d[1] / length;
        const double norm = std::sqrt(d[2] * d[2] / (length * length) + d[0] * d[0] / (length * length) + w * w);
        placement.rotation = w < 1e-12 ? std::array<double, 4>{1, 0, 0, 0}
                                       : std::array<double, 4>{d[2] / length / norm, 0, -d[0] / length / norm, w / norm};
        placement.translation = {1.0, 2.0, 3.0};
        placement.scale = {0.1, length / 2.0, 0.1};
        const LobeMesh placed = placedMesh(cylinder, placement);
        // The far ring (y = 1) is centred on the midpoint.
        double sum[3] = {};
        int ring = 0;
        for (std::size_t v = 0; v < cylinder.vertices.size(); ++v) {
            if (cylinder.vertices[v].y != 1.0f)
                continue;
            sum[0] += placed.vertices[v].x;
            sum[1] += placed.vertices[v].y;
            sum[2] += placed.vertices[v].z;
            ++ring;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sum[k] / ring, placement.translation[static_cast<std::size_t>(k)] + d[static_cast<std::size_t>(k)] / 2.0, 1e-5);
    }
}

TEST(MeshSceneTest, MaterialLibraryBesideTheObj)
{
    EXPECT_EQ(companionMaterialPath("out/water.obj"), "out/water.mtl");
    EXPECT_EQ(companionMaterialPath("WATER.OBJ"), "WATER.mtl");
    EXPECT_EQ(companionMaterialPath("a.b/water"), "a.b/water.mtl");
}

// Kd is linear light to the readers of .mtl files, as glTF's colour factors
// are: sRGB 0.5 is linear ((0.5 + 0.055) / 1.055)^2.4 = 0.21404, sRGB 1 and
// 0 stay. The lobes' colours given are sRGB.
TEST(MeshSceneTest, MaterialColoursAreLinear)
{
    MeshScene scene;
    LobeMesh triangle;
    triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    triangle.triangles = {{0, 1, 2}};
    scene.surface.positive = triangle;
    scene.surface.negative = triangle;
    scene.positiveColour = {0.5f, 1.0f, 0.0f};
    scene.negativeColour = {0.0f, 0.0f, 0.5f};
    std::ostringstream out;
    writeMtl(out, scene);
    std::istringstream in(out.str());
    std::string line;
    std::vector<std::array<double, 3>> diffuse;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "Kd") {
            std::array<double, 3> kd{};
            words >> kd[0] >> kd[1] >> kd[2];
            diffuse.push_back(kd);
        }
    }
    ASSERT_EQ(diffuse.size(), 2u);
    const std::array<double, 3> expected[] = {{0.21404, 1.0, 0.0}, {0.0, 0.0, 0.21404}};
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(diffuse[m][k], expected[m][k], 1e-4) << m << " " << k;
}

} // namespace
} // namespace orbiscribe
