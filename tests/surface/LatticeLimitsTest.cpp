/*
 * Checks the limits applied to a lattice: how many points it has, whether the atoms' coordinates
 * fit its 32-bit range, and whether its size stays within a given limit. The two checking
 * functions return an empty string to accept and a message to refuse, so the tests compare whole
 * messages, including the atom they name. Atom coordinates are in grid units, and the messages
 * divide by the scale to give Angstrom.
 */
#include "surface/LatticeLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

TEST(LatticeLimitsTest, PointCountIncludesBothEndsAndSaturates)
{
    EXPECT_EQ(latticePointCount(GridBounds{0, 0, 0, 0, 0, 0}), 1u);
    EXPECT_EQ(latticePointCount(GridBounds{-2, 2, 0, 9, 5, 6}), 5u * 10u * 2u);
    // A low end above the high end makes that axis empty, and with it the whole lattice.
    EXPECT_EQ(latticePointCount(GridBounds{3, 2, 0, 9, 5, 6}), 0u);
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // 2^32 per axis: 2^64 does not fit and saturates.
    EXPECT_EQ(latticePointCount(GridBounds{lowest, highest, lowest, highest, lowest, highest}),
              std::numeric_limits<std::uint64_t>::max());
    // One full axis already has 2^32 points, one more than 32 bits can hold, so the extent has to
    // be formed in 64 bits.
    EXPECT_EQ(latticePointCount(GridBounds{lowest, highest, 0, 0, 0, 0}), std::uint64_t{1} << 32);
}

TEST(LatticeLimitsTest, CoordinatesThatDoNotFitTheLatticeNameTheAtom)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        LatticeAtom far;
        std::string message; // empty: accepted
    };
    // Scale 4: the margin is 6 grid units, so 2147483641 is the highest x that fits.
    const Case cases[] = {
        {"near", {"Atom 2 (H)", 4.0, -8.0, 0.5}, ""},
        {"highest that fits", {"Atom 2 (H)", 2147483641.0, 0.0, 0.0}, ""},
        {"one more", {"Atom 2 (H)", 2147483642.0, 0.0, 0.0},
         "Atom 2 (H): its x coordinate at scale 4 is 2.147484e+09 grid units (5.368709e+08 Angstrom), "
         "beyond the lattice's range of -2147483648 to 2147483647."},
        {"lowest that fits", {"Atom 2 (H)", 0.0, -2147483642.0, 0.0}, ""},
        {"twenty digits", {"Atom 2 (H)", 0.0, 0.0, -4e19},
         "Atom 2 (H): its z coordinate at scale 4 is -4e+19 grid units (-1e+19 Angstrom), "
         "beyond the lattice's range of -2147483648 to 2147483647."},
        {"infinite", {"Atom 2 (H)", 0.0, infinity, 0.0},
         "Atom 2 (H): its y coordinate at scale 4 is inf grid units, not a finite number."},
        {"not a number", {"Atom 2 (H)", std::nan(""), 0.0, 0.0},
         "Atom 2 (H): its x coordinate at scale 4 is nan grid units, not a finite number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first atom always fits, so a refusal has to name the second. Both limits include the
        // margin: 2147483641 + 6 = 2147483647 and -2147483642 - 6 = -2147483648 are still
        // accepted.
        const std::vector<LatticeAtom> atoms{{"Atom 1 (O)", 0.0, 0.0, 0.0}, c.far};
        EXPECT_EQ(checkGridCoordinates(atoms, 4), c.message);
    }
}

TEST(LatticeLimitsTest, AHugeLatticeIsRefusedWithItsSizeAndTheOutlyingAtom)
{
    // Water at scale 4 with one hydrogen 1e6 Angstrom away along x.
    const std::vector<LatticeAtom> atoms{{"Atom 1 (O)", 3.7, 0.06, -0.33},
                                         {"Atom 2 (H)", 4e6, -0.13, -0.34},
                                         {"Atom 3 (H)", 2.6, -3.6, -0.43}};
    // Both ends count: 4000006 + 2 + 1 = 4000009 points along x, 6 + 9 + 1 = 16 along y and 5 + 6
    // + 1 = 12 along z.
    const GridBounds bounds{-2, 4000006, -9, 6, -6, 5};
    const std::uint64_t points = 4000009ull * 16ull * 12ull;
    // The limit is inclusive: a lattice of exactly that many points is accepted.
    EXPECT_EQ(checkLatticeSize(atoms, bounds, 4, points), "");
    // One point over the limit is refused. Atom 2's nearest neighbour is atom 1, at (4000000 -
    // 3.7) / 4 = 999999.075 Angstrom along x, printed as 999999.1; atom 3 is slightly farther
    // away.
    EXPECT_EQ(checkLatticeSize(atoms, bounds, 4, points - 1),
              "The lattice would have 4000009 x 16 x 12 points at scale 4, more than the limit of " +
                  std::to_string(points - 1) +
                  ". Atom 2 (H) lies farthest from the others, 999999.1 Angstrom from the nearest one.");

    // A single atom has no others to stand apart from.
    EXPECT_EQ(checkLatticeSize({atoms[0]}, bounds, 4, 10),
              "The lattice would have 4000009 x 16 x 12 points at scale 4, more than the limit of 10.");
}

} // namespace
} // namespace orbiscribe
