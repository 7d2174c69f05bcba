/*
 * Checks the less-than of vertices, which compares x, then y, then z, and moves on to the next
 * axis when the difference is within a tolerance. A table gives the expected answer in both
 * directions for each pair, and a last test chains three points.
 */
#include "outputs/Vertex.h"

#include <gtest/gtest.h>

namespace orbiscribe {
namespace {

constexpr float t = vertexTolerance;

// Both flags false means the two vertices are equivalent.
struct OrderingCase {
    const char* name;
    vertex a;
    vertex b;
    bool aBeforeB;
    bool bBeforeA;
};

const OrderingCase orderingCases[] = {
    {"x beyond tolerance decides, y and z unseen", {0, 0, 0, 1}, {2 * t, -5, -5, 2}, true, false},
    {"x within tolerance, y decides", {0, 0, 0, 1}, {0.5f * t, 1, -5, 2}, true, false},
    {"z decides by twice the tolerance", {1, 2, 3, 1}, {1, 2, 3 + 2 * t, 2}, true, false},
    {"half the tolerance on every axis is equivalent", {0, 0, 0, 1}, {0.5f * t, 0.5f * t, 0.5f * t, 2}, false, false},
    {"a difference of exactly the tolerance does not decide", {0, 0, 0, 1}, {t, 0, 0, 2}, false, false},
    {"exactly the tolerance on x passes on to z", {0, 0, 0, 1}, {t, 0, 1, 2}, true, false},
    // In double precision t + 4e-11 exceeds t; rounded to float it is t itself.
    {"the difference is rounded to float", {-4e-11f, 0, 0, 1}, {t, 0, 0, 2}, false, false},
    {"number takes no part", {7, 8, 9, 1}, {7, 8, 9, 99}, false, false},
};

TEST(VertexOrdering, ComparesCoordinatesInTurnWithTolerance)
{
    for (const OrderingCase& c : orderingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.aBeforeB);
        EXPECT_EQ(c.b < c.a, c.bBeforeA);
    }
}

// Neighbours 0.8 t apart are equivalent, but the ends are 1.6 t apart and so ordered: a vertex can
// match two others that do not match each other.
TEST(VertexOrdering, EquivalenceIsNotTransitive)
{
    const vertex a{0, 0, 0, 1};
    const vertex b{0.8f * t, 0, 0, 2};
    const vertex c{1.6f * t, 0, 0, 3};
    EXPECT_FALSE(a < b || b < a);
    EXPECT_FALSE(b < c || c < b);
    EXPECT_TRUE(a < c);
}

} // namespace
} // namespace orbiscribe
