#include "surface/GridBounds.h"

#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace orbiscribe {
namespace {

// Atoms already in grid units, as after Molecule::setScale.
GridBounds boundsOf(const std::vector<Point3>& atoms, std::int32_t scale) {
    Molecule molecule(BasisParameters::builtInPm3());
    testing_support::placeAtoms(molecule, atoms);
    return computeGridBounds(toOrbitalModel(molecule), scale);
}

TEST(GridBounds, GrowsTheBoxByOneAndAHalfAngstromAndTruncatesTowardZero) {
    // The first atom is extreme on no axis: the box must still cover all.
    const GridBounds bounds = boundsOf({{0.0f, 5.0f, -4.0f}, {-7.3f, 0.0f, 2.0f}, {7.3f, -1.0f, 0.0f}}, 4);
    // -7.3 - 6 = -13.3 -> -13 and 7.3 + 6 = 13.3 -> 13.
    EXPECT_EQ(bounds, (GridBounds{-13, 13, -7, 11, -10, 8}));
}

TEST(GridBounds, FormsTheMarginInDoublePrecision) {
    // -0.99999994 - 6 is -6.99999994 in double, truncated to -6; rounded to
    // float first it would become -7.
    const float nearOne = std::nextafter(1.0f, 0.0f);
    const GridBounds bounds = boundsOf({{-nearOne, nearOne, 0.0f}, {nearOne, -nearOne, 0.0f}}, 4);
    EXPECT_EQ(bounds, (GridBounds{-6, 6, -6, 6, -6, 6}));
}

TEST(GridBounds, OneAtomAndAbsurdCoordinatesStayDefined) {
    EXPECT_EQ(boundsOf({{1.0f, 2.0f, 3.0f}}, 10), (GridBounds{-14, 16, -13, 17, -12, 18}));
    const GridBounds huge = boundsOf({{-1e30f, 0.0f, NAN}, {1e30f, 0.0f, NAN}}, 4);
    EXPECT_EQ(huge.xLow, INT32_MIN);
    EXPECT_EQ(huge.xHigh, INT32_MAX);
    EXPECT_EQ(huge.zLow, 0);
    EXPECT_EQ(huge.zHigh, 0);
}

} // namespace
} // namespace orbiscribe
