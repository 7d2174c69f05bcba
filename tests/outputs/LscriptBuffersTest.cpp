/*
 * Checks how LscriptBuffers turns delivered triangles into numbered points, corner lists for the
 * two lobes, and text blocks written out in a fixed order. Each triangle's corners are first
 * welded to points already held, then their numbers are filed under the lobe that value0 selects,
 * in an order that orientation selects. Both lobes draw on one set of points and one counter, so
 * the tests pin exact numbers. The last test runs the tolerance search and the exact welding side
 * by side and demands identical results.
 */
#include "outputs/LscriptBuffers.h"

#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace orbiscribe {
namespace {

// Offsets are written as multiples of the tolerance, so the cases keep their meaning if its value
// changes: 0.5 and 0.8 weld, 1.6 and 2 do not.
constexpr float t = vertexTolerance;

// The built-in element table (H, C, N, O) and no atoms.
class LscriptBuffersTest : public ::testing::Test {
protected:
    // A test that needs other elements must change this before it calls toOrbitalModel, since the
    // buffers are built from the converted model.
    Molecule molecule{BasisParameters::builtInPm3()};
};

// The sign of value0 picks the lobe and the sign of orientation the order of the last two corners.
SurfaceTriangle triangle(Point3 c0, Point3 c1, Point3 c2, float value0, float orientation)
{
    SurfaceTriangle result;
    result.corners = {c0, c1, c2};
    result.value0 = value0;
    result.orientation = orientation;
    return result;
}

// Walks the set as it is sorted, so the result shows where each point stands by its coordinates,
// whatever order the numbers were given in.
std::vector<std::int32_t> numbersInSetOrder(const LscriptBuffers& buffers)
{
    std::vector<std::int32_t> numbers;
    for (const vertex& point : buffers.weldedPoints)
        numbers.push_back(point.number);
    return numbers;
}

// A linear search, because the set is sorted by coordinates and cannot be searched by number. The
// pointer refers into the set of the buffers passed in, so it must not outlive them; an unused
// number gives null.
const vertex* pointNumbered(const LscriptBuffers& buffers, std::int32_t number)
{
    for (const vertex& point : buffers.weldedPoints)
        if (point.number == number)
            return &point;
    return nullptr;
}

using Corners = std::array<std::vector<std::int32_t>, 3>;

TEST_F(LscriptBuffersTest, StartsEmptyWithOneBlockPerSection)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    EXPECT_TRUE(buffers.weldedPoints.empty());
    EXPECT_EQ(buffers.nextPointNumber, 1);
    EXPECT_EQ(buffers.positiveCorners, Corners{});
    EXPECT_EQ(buffers.negativeCorners, Corners{});
    ASSERT_EQ(buffers.sceneBlocks.size(), 6u); // positive, negative, H, C, N, O

    std::ostringstream out;
    buffers.flushBlocks(out);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(buffers.sceneBlocks.empty());
}

TEST_F(LscriptBuffersTest, FlushWritesBlocksByPositionAndDestroysThem)
{
    // The fifth element must be in place before the conversion below. Blocks 0 and 1 belong to the
    // lobes and elements follow from 2, so S at element index 4 gets block 6, the seventh.
    molecule.basis.elementCount = 5;
    molecule.basis.elementSymbol[4] = {'S', '\0', '\0'};
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    ASSERT_EQ(buffers.sceneBlocks.size(), 7u);

    // Filled out of order, as the writer does (lobe polygons come last).
    buffers.block(6) << "S\n";
    buffers.block(2) << "H\n";
    buffers.block(0) << "positive\n";
    buffers.block(5) << "O\n";
    buffers.block(1) << "negative\n";
    buffers.block(0) << "more positive\n";

    std::ostringstream out;
    buffers.flushBlocks(out);
    // Blocks 3 and 4, for C and N, were never written to and leave no trace in the output.
    EXPECT_EQ(out.str(), "positive\nmore positive\nnegative\nH\nO\nS\n");
    EXPECT_TRUE(buffers.sceneBlocks.empty());
}

TEST_F(LscriptBuffersTest, FirstTriangleNumbersItsCornersInDeliveredOrder)
{
    // Numbers are given before the corners are put in filing order: with orientation 0 the
    // negative lobe files 1, 3, 2, yet the second corner delivered is still point 2.
    for (const float value0 : {0.5f, -0.5f}) {
        const OrbitalModel model = toOrbitalModel(molecule);
        LscriptBuffers buffers(model);
        buffers.onTriangle(triangle({5, 0, 0}, {0, 5, 0}, {0, 0, 5}, value0, 0.0f));
        EXPECT_EQ(buffers.nextPointNumber, 4);
        ASSERT_EQ(buffers.weldedPoints.size(), 3u);
        EXPECT_EQ(pointNumbered(buffers, 1)->x, 5.0f);
        EXPECT_EQ(pointNumbered(buffers, 2)->y, 5.0f);
        EXPECT_EQ(pointNumbered(buffers, 3)->z, 5.0f);
        // Set order is by coordinates, not by number.
        EXPECT_EQ(numbersInSetOrder(buffers), (std::vector<std::int32_t>{3, 2, 1}));
    }
}

TEST_F(LscriptBuffersTest, CornerWithinHalfToleranceWeldsAndKeepsFirstCoordinates)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    EXPECT_EQ(buffers.weldPoint(1, 2, 3), 1);
    EXPECT_EQ(buffers.weldPoint(1 + 0.5f * t, 2 + 0.5f * t, 3 + 0.5f * t), 1);
    // This corner and the one before it lie a whole tolerance apart, but each is compared with the
    // stored point, not with the other, so both weld to 1.
    EXPECT_EQ(buffers.weldPoint(1 - 0.5f * t, 2 - 0.5f * t, 3 - 0.5f * t), 1);
    EXPECT_EQ(buffers.nextPointNumber, 2);
    ASSERT_EQ(buffers.weldedPoints.size(), 1u);
    const vertex& stored = *buffers.weldedPoints.begin();
    EXPECT_EQ(stored.x, 1.0f);
    EXPECT_EQ(stored.y, 2.0f);
    EXPECT_EQ(stored.z, 3.0f);

    // Two corners of one triangle that weld give a repeated number.
    buffers.onTriangle(triangle({1, 2, 3}, {1, 2, 3 + 0.5f * t}, {4, 4, 4}, 1.0f, -1.0f));
    // The collapsed triangle is still filed, with one entry in each of the three lists, which
    // keeps the lists equally long.
    EXPECT_EQ(buffers.positiveCorners, (Corners{{{1}, {1}, {2}}}));
}

TEST_F(LscriptBuffersTest, CornersTwiceTheToleranceApartInZAreTwoPoints)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    EXPECT_EQ(buffers.weldPoint(0, 0, 0), 1);
    // With x and y equal, z alone has to separate the points.
    EXPECT_EQ(buffers.weldPoint(0, 0, 2 * t), 2);
    EXPECT_EQ(numbersInSetOrder(buffers), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(LscriptBuffersTest, XBeyondToleranceDecidesWhateverYAndZ)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    EXPECT_EQ(buffers.weldPoint(0, 0, 0), 1);
    // Its smaller y and z would put this point before the origin, but they count only when x is
    // within the tolerance.
    EXPECT_EQ(buffers.weldPoint(2 * t, -5, -5), 2);
    EXPECT_EQ(buffers.weldPoint(-2 * t, 5, 5), 3);
    EXPECT_EQ(numbersInSetOrder(buffers), (std::vector<std::int32_t>{3, 1, 2}));
}

TEST_F(LscriptBuffersTest, NonTransitiveWeldFollowsTheSetSearch)
{
    // B is within the tolerance of both A and C; the search passes A and
    // ends at C, so B welds to C.
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    EXPECT_EQ(buffers.weldPoint(0, 0, 0), 1);        // A
    EXPECT_EQ(buffers.weldPoint(1.6f * t, 0, 0), 2); // C
    // B lies 0.8 tolerances from each neighbour, so either would match. A search that settled for
    // A would return 1 here and change the numbering.
    EXPECT_EQ(buffers.weldPoint(0.8f * t, 0, 0), 2); // B
    EXPECT_EQ(buffers.nextPointNumber, 3);
    EXPECT_EQ(buffers.weldedPoints.size(), 2u);
}

TEST_F(LscriptBuffersTest, LobesShareWeldedPointsAndNumbersRunOnAcrossThem)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    LscriptBuffers buffers(model);
    buffers.onTriangle(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.3f, -1.0f));
    // The first corner welds to point 1 and the last is point 2, both made by the positive lobe;
    // only (0, 0, 1) is new and takes 4.
    buffers.onTriangle(triangle({0.5f * t, -0.5f * t, 0}, {0, 0, 1}, {1, 0, 0}, -0.3f, 1.0f));
    // Back in the positive lobe, (2, 2, 2) takes 5, while 3 comes from the first triangle and 4
    // from the negative lobe.
    buffers.onTriangle(triangle({2, 2, 2}, {0, 1, 0}, {0, 0, 1}, 0.3f, -1.0f));
    EXPECT_EQ(buffers.positiveCorners, (Corners{{{1, 5}, {2, 3}, {3, 4}}}));
    EXPECT_EQ(buffers.negativeCorners, (Corners{{{1}, {4}, {2}}}));
    EXPECT_EQ(buffers.nextPointNumber, 6);
}

struct CornerOrderCase {
    const char* name;
    float value0;
    float orientation;
    bool positiveLobe;
    // Point numbers in the order they reach the three corner lists; {1, 3, 2} means the second and
    // third corners were swapped.
    std::array<std::int32_t, 3> filed;
};

// Every ordered comparison with NaN is false, so a NaN orientation must behave like one that is
// not above zero.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The last two corners are swapped when "value0 > 0" and "orientation > 0" have the same answer.
// For value0 -0.5 and orientation -2 both are false, giving 1, 3, 2; for 0 and 2 they differ,
// giving 1, 2, 3.
const CornerOrderCase cornerOrderCases[] = {
    {"positive, o > 0", 0.5f, 2.0f, true, {1, 3, 2}},
    {"positive, o < 0", 0.5f, -2.0f, true, {1, 2, 3}},
    {"positive, o = 0", 0.5f, 0.0f, true, {1, 2, 3}},
    {"positive, o NaN", 0.5f, nan, true, {1, 2, 3}},
    {"negative, o > 0", -0.5f, 2.0f, false, {1, 2, 3}},
    {"negative, o < 0", -0.5f, -2.0f, false, {1, 3, 2}},
    {"negative, o = 0", -0.5f, 0.0f, false, {1, 3, 2}},
    {"negative, o NaN", -0.5f, nan, false, {1, 3, 2}},
    {"value0 = 0 is negative, o > 0", 0.0f, 2.0f, false, {1, 2, 3}},
    {"value0 = 0 is negative, o < 0", 0.0f, -2.0f, false, {1, 3, 2}},
    {"tiny positive value0, o > 0", 1e-30f, 1e-30f, true, {1, 3, 2}},
};

TEST_F(LscriptBuffersTest, CornerOrderFollowsLobeAndOrientation)
{
    for (const CornerOrderCase& c : cornerOrderCases) {
        SCOPED_TRACE(c.name);
        const OrbitalModel model = toOrbitalModel(molecule);
        // Fresh buffers for each row make the numbers start from 1 again.
        LscriptBuffers buffers(model);
        buffers.onTriangle(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.value0, c.orientation));
        const Corners filed{{{c.filed[0]}, {c.filed[1]}, {c.filed[2]}}};
        EXPECT_EQ(buffers.positiveCorners, c.positiveLobe ? filed : Corners{});
        EXPECT_EQ(buffers.negativeCorners, c.positiveLobe ? Corners{} : filed);
    }
}

// Triangles as the lattice walk makes them, layer by layer: corners on
// lattice edges at whole multiples of 2^-(level + 1) from their lower end, up
// to level 8, with coordinates below 2^14, within [L, L + 1] in z for a
// triangle of layer L; many corners repeat, as neighbouring triangles share
// them, from this layer and the one before.
TEST_F(LscriptBuffersTest, ExactWeldingNumbersAndOrdersLatticeCornersAsTheSetDoes)
{
    const OrbitalModel model = toOrbitalModel(molecule);
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(29);
    for (int level = 0; level <= 8; ++level) {
        // Level 0 gives 2 steps, so only midpoints; level 8 gives 512. Exact matching can replace
        // the tolerance only while different corners stay further apart than it, and 1/512 is the
        // finest spacing tried here.
        const int steps = 1 << (level + 1);
        std::uniform_int_distribution<int> step(1, steps - 1);
        std::uniform_int_distribution<int> axis(0, 2);
        std::uniform_int_distribution<int> percent(0, 99);
        // Small boxes make repeats and near neighbours common; the last
        // reaches the ends of the range.
        for (const int extent : {3, 40, (1 << 14) - 1}) {
            // The upper end is extent - 1 so that adding a fraction of a step keeps the coordinate
            // below extent.
            std::uniform_int_distribution<int> coordinate(-extent, extent - 1);
            std::vector<Point3> corners;
            int layer = -extent;
            std::size_t layerStart = 0; // the first corner made in the layer before
            // Enough new points that the table of recent ones is rebuilt many times.
            for (int k = 0; k < 24000; ++k) {
                // Each pass adds exactly one corner, so k % 3 == 0 is the start of a triangle and
                // its three corners share a layer.
                if (k % 3 == 0 && percent(random) < 10 && layer + 1 < extent) {
                    ++layer; // the next layer
                    layerStart = corners.size();
                }
                // The upper bound is inclusive, so the pick can be one past the last corner; the
                // size check below turns that into a new corner.
                std::uniform_int_distribution<std::size_t> earlier(0, corners.size());
                const std::size_t pick = corners.empty() ? 0 : earlier(random);
                // The z test keeps a repeat inside the current layer. In layer 4, a corner made in
                // layer 3 may return if it lies at z = 4, the shared plane, but not at 3.5.
                if (pick < corners.size() && corners[pick].z >= static_cast<float>(layer) && percent(random) < 50 &&
                    pick >= layerStart / 2) {
                    corners.push_back(corners[pick]);
                    continue;
                }
                float c[3] = {static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)),
                              static_cast<float>(layer + percent(random) % 2)};
                const int along = axis(random);
                // An edge along z has to start at the layer's floor; from layer + 1 the added
                // fraction would leave the layer.
                if (along == 2)
                    c[2] = static_cast<float>(layer);
                // The sum is exact: below 2^14 with at most 9 binary places it needs 23 bits, and
                // a float holds 24.
                c[along] += static_cast<float>(step(random)) / static_cast<float>(steps);
                corners.push_back({c[0], c[1], c[2]});
            }
            LscriptBuffers bySet(model);
            LscriptBuffers exactly(model);
            // Switched on before the first triangle, so that every point goes through the exact
            // path.
            exactly.weldExactly();
            for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
                // k grows by 3 and so is even and odd in turn, which sends triangles to the
                // negative and positive lobes alternately and makes them share points.
                const SurfaceTriangle shape = triangle(corners[k], corners[k + 1], corners[k + 2],
                                                       k % 2 ? 1.0f : -1.0f, k % 3 ? 1.0f : -1.0f);
                bySet.onTriangle(shape);
                exactly.onTriangle(shape);
            }
            ASSERT_EQ(bySet.positiveCorners, exactly.positiveCorners) << "level " << level;
            ASSERT_EQ(bySet.negativeCorners, exactly.negativeCorners) << "level " << level;
            ASSERT_EQ(bySet.nextPointNumber, exactly.nextPointNumber);
            std::vector<vertex> setOrder;
            std::vector<vertex> exactOrder;
            bySet.visitPointsInOrder([&](const vertex& point) { setOrder.push_back(point); });
            exactly.visitPointsInOrder([&](const vertex& point) { exactOrder.push_back(point); });
            // The sizes must agree first, because the loop indexes both lists by the length of
            // one.
            ASSERT_EQ(setOrder.size(), exactOrder.size());
            for (std::size_t k = 0; k < setOrder.size(); ++k) {
                ASSERT_EQ(setOrder[k].number, exactOrder[k].number) << "level " << level << ", point " << k;
                // Compared without a tolerance, since both sides must keep the very coordinates
                // delivered first.
                ASSERT_EQ(setOrder[k].x, exactOrder[k].x);
                ASSERT_EQ(setOrder[k].y, exactOrder[k].y);
                ASSERT_EQ(setOrder[k].z, exactOrder[k].z);
            }
        }
    }
}

} // namespace
} // namespace orbiscribe
