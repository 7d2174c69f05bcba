/*
 * Runs the isosurface extraction on a small molecule and compares it with values computed
 * independently. The fixture prepares molecule, settings and bounds; one test repeats the walk
 * with a direct sampler over Molecule::valueAt and expects identical triangles, the other
 * recomputes each triangle's normal and compares its direction with the reported orientation. A
 * recording consumer keeps the triangles and chooses the finishing they arrive with.
 */
#include "surface/IsosurfaceExtraction.h"

#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "surface/LatticeWalk.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace orbiscribe {
namespace {

using namespace testing_support;

// A bent three-atom molecule (built-in table: H 0, O 3) whose orbital has a
// positive and a negative lobe, scaled to 3 grid units per Angstrom.
class ThreeAtomOrbital : public testing::Test {
protected:
    ThreeAtomOrbital() : molecule(BasisParameters::builtInPm3()) {
        const float positions[3][3] = {{0.0f, 0.0f, 0.0f}, {0.76f, 0.59f, 0.0f}, {-0.76f, 0.59f, 0.0f}};
        const std::int16_t elements[3] = {3, 0, 0};
        molecule.atomCount = 3;
        for (std::size_t i = 0; i < 3; ++i) {
            molecule.atomX[i] = positions[i][0];
            molecule.atomY[i] = positions[i][1];
            molecule.atomZ[i] = positions[i][2];
            molecule.atomElement[i] = elements[i];
        }
        // Only atom 0 is given p coefficients; the opposite s coefficients on atoms 1 and 2 help
        // to produce lobes of both signs.
        molecule.coefS = {0.2f, 0.5f, -0.5f};
        molecule.coefPx = {0.7f};
        molecule.coefPy = {0.1f};
        molecule.coefPz = {0.3f};
        settings.scale = 3;
        settings.level = 3;
        settings.threshold = 0.05f;
        molecule.setScale(static_cast<float>(settings.scale));
        molecule.setCutoff(settings.cutoff);
        // The bounds need coordinates already in grid units, so this follows setScale. With x =
        // +-0.76 * 3 = +-2.28 and a margin of 1.5 * 3 = 4.5, the x range is +-6.78, truncated to
        // -6 and 6.
        bounds = computeGridBounds(toOrbitalModel(molecule), settings.scale);
    }

    QuietSink sink;
    Molecule molecule;
    SurfaceSettings settings;
    GridBounds bounds;
};

TEST_F(ThreeAtomOrbital, ExtractsTheSameTrianglesAsAnUncachedWalk) {
    RecordingConsumer consumer(TriangleFinishing::CornerNormals);
    std::vector<int> reported;
    extractIsosurface(toOrbitalModel(molecule), settings, bounds, consumer,
                      [&reported](int percent) { reported.push_back(percent); });

    const auto psi = [this](float x, float y, float z) { return molecule.valueAt(x, y, z); };
    DirectLatticeSampler<decltype(psi)> direct(psi);
    std::vector<std::array<Point3, 3>> expected;
    walkLattice(
        psi, direct, settings.threshold, settings.level, bounds,
        [&expected](const Point3& c0, const Point3& c1, const Point3& c2) {
            expected.push_back({c0, c1, c2});
        },
        [](std::int32_t) {});

    // Fatal on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(consumer.triangles.size(), expected.size());
    bool positive = false;
    bool negative = false;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const SurfaceTriangle& t = consumer.triangles[k];
        // Compared without a tolerance: the extraction has to reach the same floats, in the same
        // order, as the direct walk.
        ASSERT_EQ(t.corners, expected[k]) << "triangle " << k;
        EXPECT_EQ(t.value0, molecule.valueAt(t.corners[0].x, t.corners[0].y, t.corners[0].z));
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(t.normals[c], surfaceGradient(toOrbitalModel(molecule), t.corners[c]));
        }
        positive = positive || t.value0 > 0.0f;
        // Zero counts as negative here. The two flags make sure that the comparison covered both
        // lobes and not just one.
        negative = negative || t.value0 <= 0.0f;
    }
    EXPECT_TRUE(positive);
    EXPECT_TRUE(negative);

    // One report per layer; the final 100 belongs to the caller.
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(bounds.zHigh - bounds.zLow));
    EXPECT_EQ(reported.front(), 0);
    EXPECT_LT(reported.back(), 100);
}

TEST_F(ThreeAtomOrbital, OrientationSaysWhetherTheCornerOrderFacesGrowingPsi) {
    RecordingConsumer consumer(TriangleFinishing::Orientation);
    // No progress callback is passed; the extraction has to run without one.
    extractIsosurface(toOrbitalModel(molecule), settings, bounds, consumer, nullptr);
    ASSERT_FALSE(consumer.triangles.empty());
    int checked = 0;
    for (const SurfaceTriangle& t : consumer.triangles) {
        const Point3& c0 = t.corners[0];
        const Point3& c1 = t.corners[1];
        const Point3& c2 = t.corners[2];
        // Right-handed normal of the corner order, in double.
        const double ax = c1.x - c0.x, ay = c1.y - c0.y, az = c1.z - c0.z;
        const double bx = c2.x - c0.x, by = c2.y - c0.y, bz = c2.z - c0.z;
        const double mx = ay * bz - az * by, my = az * bx - ax * bz, mz = ax * by - ay * bx;
        const Point3 g = surfaceGradient(toOrbitalModel(molecule), c0);
        // Positive when the corner order's normal points towards growing psi, negative when it
        // points towards falling psi.
        const double along = mx * g.x + my * g.y + mz * g.z;
        EXPECT_EQ(t.normals[0], g);
        // Near zero, rounding alone can decide the sign, so such triangles are left out of the
        // sign comparison.
        if (std::abs(along) > 1e-6) {
            EXPECT_EQ(t.orientation > 0.0f, along > 0.0) << c0.x << " " << c0.y << " " << c0.z;
            ++checked;
        }
    }
    // Guards against a pass in which the tolerance skipped nearly every triangle.
    EXPECT_GT(checked, 10);
}

} // namespace
} // namespace orbiscribe
