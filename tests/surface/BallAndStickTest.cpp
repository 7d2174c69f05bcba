#include "surface/BallAndStick.h"

#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

// The scenes print floats as %g with six significant digits.
std::string sixDigits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

TEST(BallAndStick, RadiusIsATenthOfTheScale) {
    EXPECT_EQ(sixDigits(atomRadius(4)), "0.4");
    EXPECT_EQ(sixDigits(atomRadius(1)), "0.1");
}

TEST(BallAndStick, StickLengthTiltAndTurn) {
    struct Case {
        Point3 d;
        const char* length;
        const char* tilt;
        const char* turn;
    };
    const Case cases[] = {
        {{3, 0, 3}, "4.24264", "90.0001", "45"},
        // atan gives -45; 180 is added because d.x is negative.
        {{-3, 0, 3}, "4.24264", "90.0001", "135"},
        {{-3, 0, -3}, "4.24264", "90.0001", "225"},
        {{1, 3, -2}, "3.74166", "36.6993", "-63.435"},
        // d.x = 0: the turn still points the stick along the bond.
        {{0, 0, 2}, "2", "90.0001", "90"},
        {{0, 0, -2}, "2", "90.0001", "-90"},
        {{0, 2, 0}, "2", "0", "0"},
        {{0, -2, 0}, "2", "180", "0"},
    };
    const Point3 from{1.0f, -2.0f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x << " " << c.d.y << " " << c.d.z);
        const StickAngles angles =
            stickGeometry(from, {from.x + c.d.x, from.y + c.d.y, from.z + c.d.z});
        EXPECT_EQ(sixDigits(angles.length), c.length);
        EXPECT_EQ(sixDigits(angles.tilt), c.tilt);
        EXPECT_EQ(sixDigits(angles.turn), c.turn);
    }
    // A coordinate read as -0 makes d.x = -0: still the zero case, not +180.
    EXPECT_EQ(sixDigits(stickGeometry({0.0f, 0, 0}, {-0.0f, 0, 3}).turn), "90");
    const StickAngles none = stickGeometry({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(none.length, 0.0f);
    EXPECT_EQ(none.tilt, 0.0f);
    EXPECT_EQ(none.turn, 0.0f);
}

// Finds the sticks of atoms given in grid units.
std::vector<StickGeometry> sticksOf(const std::vector<Point3>& atoms, std::int32_t scale = 4,
                                    float bondLength = 1.6f) {
    Molecule molecule(BasisParameters::builtInPm3());
    testing_support::placeAtoms(molecule, atoms);
    SurfaceSettings settings;
    settings.scale = scale;
    settings.bondLength = bondLength;
    return findSticks(toOrbitalModel(molecule), settings);
}

TEST(BallAndStick, BondIsStrictlyShorterThanTheBondLength) {
    // Scale 4: 6 grid units are 1.5 Angstrom, 6.4 exactly 1.6.
    EXPECT_EQ(sticksOf({{0, 0, 0}, {6.0f, 0, 0}}).size(), 1u);
    EXPECT_EQ(sticksOf({{0, 0, 0}, {0, 6.4f, 0}}).size(), 0u);
    EXPECT_EQ(sticksOf({{0, 0, 0}, {0, 0, -6.4f}}, 4, 1.61f).size(), 1u);
}

TEST(BallAndStick, SticksComeInPairOrderAndStartAtTheFirstAtom) {
    // Atoms 0-1 and 1-2 are bonded, 0-2 (12 units) is not; 2-3 is bonded.
    const std::vector<StickGeometry> sticks =
        sticksOf({{0, 0, 0}, {6, 0, 0}, {12, 0, 0}, {12, 0, 5}});
    ASSERT_EQ(sticks.size(), 3u);
    const std::int16_t pairs[3][2] = {{0, 1}, {1, 2}, {2, 3}};
    for (std::size_t k = 0; k < sticks.size(); ++k) {
        EXPECT_EQ(sticks[k].first, pairs[k][0]);
        EXPECT_EQ(sticks[k].second, pairs[k][1]);
    }
    EXPECT_EQ(sticks[1].anchor, (Point3{6, 0, 0}));
    EXPECT_EQ(sticks[1].length, 6.0f);
    EXPECT_EQ(sixDigits(sticks[1].tilt), "90.0001");
    EXPECT_EQ(sixDigits(sticks[1].turn), "0");
    EXPECT_EQ(sticks[2].anchor, (Point3{12, 0, 0}));
    EXPECT_EQ(sixDigits(sticks[2].turn), "90");
}

TEST(BallAndStick, MoleculesWithoutBonds) {
    EXPECT_TRUE(sticksOf({{1, 2, 3}}).empty());
    EXPECT_TRUE(sticksOf({{0, 0, 0}, {20, 0, 0}}).empty());
    EXPECT_TRUE(sticksOf({}).empty());
    // Two atoms at the same place have no direction and get no stick.
    EXPECT_TRUE(sticksOf({{1, 2, 3}, {1, 2, 3}}).empty());
    // A scale of 0 bonds nothing rather than dividing into trouble.
    EXPECT_TRUE(sticksOf({{0, 0, 0}, {1, 0, 0}}, 0).empty());
}

} // namespace
} // namespace orbiscribe
