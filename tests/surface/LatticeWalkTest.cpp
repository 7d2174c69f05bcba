#include "surface/LatticeWalk.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace orbiscribe {
namespace {

using namespace testing_support;

// A field on the single cube (0,0,0)-(1,1,1): trilinear between eight corner
// values, indexed x + 2y + 4z, so that the lattice points give the corner
// values exactly.
struct CornerField {
    std::array<float, 8> corner{};
    float sign = 1.0f;

    float operator()(float x, float y, float z) const {
        float value = 0.0f;
        for (int k = 0; k < 8; ++k) {
            const float wx = (k & 1) ? x : 1.0f - x;
            const float wy = (k & 2) ? y : 1.0f - y;
            const float wz = (k & 4) ? z : 1.0f - z;
            value += corner[static_cast<std::size_t>(k)] * wx * wy * wz;
        }
        return sign * value;
    }
};

constexpr GridBounds unitCube{0, 1, 0, 1, 0, 1};

std::vector<SurfaceTriangle> trianglesOf(const CornerField& field, float threshold, int level,
                                         const GridBounds& bounds = unitCube) {
    RecordingConsumer consumer(TriangleFinishing::Orientation);
    extractFieldSurface(field, threshold, level, bounds, consumer, [](int) {});
    return consumer.triangles;
}

// Midpoint of cube edge e: where a crossing lies when there is no bisection.
Point3 edgeMidpoint(int e) {
    const auto& s = cubeEdgeStart[static_cast<std::size_t>(e)];
    const auto& t = cubeEdgeEnd[static_cast<std::size_t>(e)];
    return {(s[0] + t[0]) * 0.5f, (s[1] + t[1]) * 0.5f, (s[2] + t[2]) * 0.5f};
}

std::array<float, 8> aboveAt(std::initializer_list<int> corners, float above = 1.0f) {
    std::array<float, 8> values{};
    for (int k : corners) {
        values[static_cast<std::size_t>(k)] = above;
    }
    return values;
}

// Corner indices: x + 2y + 4z.
constexpr int c000 = 0, c100 = 1, c010 = 2, c110 = 3, c001 = 4, c011 = 6, c111 = 7;

struct CubeCase {
    const char* name;
    std::array<float, 8> corners;
    std::vector<int> crossingEdges;              // P0, P1, ... lie on these edges
    std::vector<std::array<int, 3>> triangles;   // as indices into the crossing points
};

TEST(LatticeWalk, SingleCubeTrianglesFollowTheFaceRule) {
    const std::vector<CubeCase> cases = {
        {"only (0,0,0) above", aboveAt({c000}), {0, 1, 2}, {{0, 1, 2}}},
        {"plane across the x edges", aboveAt({c000, c010, c001, c011}), {0, 5, 8, 11},
         {{0, 1, 3}, {0, 2, 3}}},
        {"three corners", aboveAt({c000, c100, c010}), {2, 3, 4, 5, 6},
         {{0, 1, 2}, {0, 1, 3}, {0, 3, 4}}},
        {"opposite corners", aboveAt({c000, c111}), {0, 1, 2, 7, 10, 11},
         {{0, 1, 2}, {0, 3, 4}, {0, 3, 5}, {0, 4, 5}}},
        {"diagonal corners on z = 0", aboveAt({c000, c110}), {0, 1, 2, 3, 5, 7},
         {{0, 1, 2}, {0, 3, 5}, {0, 4, 5}}},
        // The other corners sit exactly at the threshold, which is not above.
        {"values at the threshold are not above", {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {0, 1, 2}, {{0, 1, 2}}},
        {"every corner above", aboveAt({0, 1, 2, 3, 4, 5, 6, 7}), {}, {}},
        {"no corner above", aboveAt({}), {}, {}},
    };
    for (const CubeCase& c : cases) {
        // |psi| decides, so the negated field gives the same triangles.
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", sign " << sign);
            const auto triangles = trianglesOf(CornerField{c.corners, sign}, 0.5f, 0);
            ASSERT_EQ(triangles.size(), c.triangles.size());
            for (std::size_t k = 0; k < triangles.size(); ++k) {
                for (std::size_t corner = 0; corner < 3; ++corner) {
                    const int edge = c.crossingEdges[static_cast<std::size_t>(c.triangles[k][corner])];
                    EXPECT_EQ(triangles[k].corners[corner], edgeMidpoint(edge))
                        << "triangle " << k << " corner " << corner;
                }
            }
        }
    }
}

TEST(LatticeWalk, BisectionKeepsTheEndCornersClass) {
    // Along edge 0 the field falls from 1 at (0,0,0) to 0 at (1,0,0): the
    // value at x is 1 - x, so the surface lies at 1 - threshold.
    struct Case {
        int level;
        float threshold;
        float expectedX;
    };
    const Case cases[] = {
        {0, 0.5f, 0.5f},
        {-3, 0.5f, 0.5f},
        // Midpoint 0.5 sits exactly at the threshold: not above, like the end.
        {1, 0.5f, 0.25f},
        {1, 0.4f, 0.75f},
        {2, 0.5f, 0.375f},
        {3, 0.3f, 0.6875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", threshold " << c.threshold);
        const auto triangles = trianglesOf(CornerField{aboveAt({c000})}, c.threshold, c.level);
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(triangles[0].corners[0], (Point3{c.expectedX, 0.0f, 0.0f}));
        EXPECT_EQ(triangles[0].corners[1], (Point3{0.0f, c.expectedX, 0.0f}));
        EXPECT_EQ(triangles[0].corners[2], (Point3{0.0f, 0.0f, c.expectedX}));
    }
}

TEST(LatticeWalk, ManyBisectionStepsSettleOnTheSurface) {
    const auto triangles = trianglesOf(CornerField{aboveAt({c000})}, 0.3f, 100);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_NEAR(triangles[0].corners[0].x, 0.7f, 1e-6f);
}

TEST(LatticeWalk, ReportsProgressAfterEveryLayer) {
    std::vector<int> reported;
    RecordingConsumer consumer(TriangleFinishing::CornerNormals);
    const auto zero = [](float, float, float) { return 0.0f; };
    extractFieldSurface(zero, 0.05f, 3, GridBounds{0, 2, 0, 2, -13, 13}, consumer,
                        [&reported](int percent) { reported.push_back(percent); });
    ASSERT_EQ(reported.size(), 26u);
    EXPECT_EQ(reported[0], 0);
    EXPECT_EQ(reported[1], 3);
    EXPECT_EQ(reported[2], 7);
    EXPECT_EQ(reported[25], 96);
    for (std::size_t k = 0; k < reported.size(); ++k) {
        EXPECT_EQ(reported[k], static_cast<int>(k) * 100 / 26);
    }

    // A layer without cubes is still a layer.
    reported.clear();
    extractFieldSurface(zero, 0.05f, 3, GridBounds{0, 0, 5, 2, 0, 4}, consumer,
                        [&reported](int percent) { reported.push_back(percent); });
    EXPECT_EQ(reported, (std::vector<int>{0, 25, 50, 75}));
}

TEST(LatticeWalk, EmptyZRangeReportsNothing) {
    const CornerField field{aboveAt({c000})};
    for (const GridBounds& bounds : {GridBounds{0, 1, 0, 1, 4, 4}, GridBounds{0, 1, 0, 1, 4, -2}}) {
        std::vector<int> reported;
        RecordingConsumer consumer(TriangleFinishing::CornerNormals);
        extractFieldSurface(field, 0.5f, 3, bounds, consumer,
                            [&reported](int percent) { reported.push_back(percent); });
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(consumer.triangles.empty());
    }
}

TEST(LatticeWalk, GradientMovesTheCoordinateInDoubleAndRoundsIt) {
    const auto xOnly = [](float x, float, float) { return x; };
    // 0x1.69fp-6 + 0.01 is 0.0320909135 when added in double and rounded, but
    // 0.0320909098 when added in float.
    const Point3 point{0x1.69fp-6f, 2.0f, -3.0f};
    float base = 0.0f;
    const Point3 gradient = fieldGradient(xOnly, point, base);
    EXPECT_EQ(base, 0x1.69fp-6f);
    EXPECT_EQ(gradient.x, 0.0320909135f - 0x1.69fp-6f);
    EXPECT_EQ(gradient.y, 0.0f);
    EXPECT_EQ(gradient.z, 0.0f);
}

// psi = sign * (1 - (x + y + z) / 2): only (0,0,0) lies above 0.5 (the far
// corner's -0.5 is exactly at the threshold), giving the one triangle
// (0.5,0,0), (0,0.5,0), (0,0,0.5) whose right-handed normal points along
// (1,1,1), where 1 - (x + y + z) / 2 decreases.
struct PlaneField {
    float sign;
    float operator()(float x, float y, float z) const {
        return sign * (1.0f - (x + y + z) * 0.5f);
    }
};

TEST(LatticeWalk, OrientationFinishingGivesValueGradientAndSign) {
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(testing::Message() << "sign " << sign);
        RecordingConsumer consumer(TriangleFinishing::Orientation);
        extractFieldSurface(PlaneField{sign}, 0.5f, 0, unitCube, consumer, [](int) {});
        ASSERT_EQ(consumer.triangles.size(), 1u);
        const SurfaceTriangle& t = consumer.triangles[0];
        EXPECT_EQ(t.value0, sign * 0.75f);
        EXPECT_NEAR(t.normals[0].x, -sign * 0.005f, 1e-6f);
        EXPECT_NEAR(t.normals[0].y, -sign * 0.005f, 1e-6f);
        EXPECT_NEAR(t.normals[0].z, -sign * 0.005f, 1e-6f);
        // m = (0.25, 0.25, 0.25), so orientation = 0.25 * sum of the gradient.
        EXPECT_NEAR(t.orientation, -sign * 0.00375f, 1e-7f);
        EXPECT_EQ(t.normals[1], Point3{});
        EXPECT_EQ(t.normals[2], Point3{});
    }
}

TEST(LatticeWalk, CornerNormalsFinishingGivesAGradientAtEveryCorner) {
    RecordingConsumer consumer(TriangleFinishing::CornerNormals);
    extractFieldSurface(PlaneField{-1.0f}, 0.5f, 0, unitCube, consumer, [](int) {});
    ASSERT_EQ(consumer.triangles.size(), 1u);
    const SurfaceTriangle& t = consumer.triangles[0];
    EXPECT_EQ(t.value0, -0.75f);
    for (const Point3& normal : t.normals) {
        EXPECT_NEAR(normal.x, 0.005f, 1e-6f);
        EXPECT_NEAR(normal.y, 0.005f, 1e-6f);
        EXPECT_NEAR(normal.z, 0.005f, 1e-6f);
    }
    EXPECT_EQ(t.orientation, 0.0f);
}

// Two lobes of opposite sign and a ripple: many cubes of every kind.
struct TwoLobeField {
    float operator()(float x, float y, float z) const {
        const double a = std::exp(-0.15 * ((x - 2.0) * (x - 2.0) + y * y + z * z));
        const double b = std::exp(-0.2 * ((x + 2.5) * (x + 2.5) + (y - 1.0) * (y - 1.0) + z * z));
        return static_cast<float>(a - b + 0.05 * std::sin(0.9 * x + 0.4 * y - 0.7 * z));
    }
};

struct WalkRecord {
    std::vector<std::array<Point3, 3>> triangles;
    std::vector<std::int32_t> layers;
};

template <class Sampler>
WalkRecord recordWalk(const TwoLobeField& field, Sampler& sampler, const GridBounds& bounds) {
    WalkRecord record;
    walkLattice(
        field, sampler, 0.3f, 4, bounds,
        [&record](const Point3& c0, const Point3& c1, const Point3& c2) {
            record.triangles.push_back({c0, c1, c2});
        },
        [&record](std::int32_t z) { record.layers.push_back(z); });
    return record;
}

TEST(LatticeWalk, CachedPlanesGiveTheSameTrianglesAsDirectSampling) {
    const TwoLobeField field;
    const GridBounds bounds{-7, 6, -5, 6, -6, 5};
    DirectLatticeSampler<TwoLobeField> direct(field);
    const WalkRecord expected = recordWalk(field, direct, bounds);
    ASSERT_TRUE(PlaneCachedLatticeSampler<TwoLobeField>::fitsBounds(bounds));
    PlaneCachedLatticeSampler<TwoLobeField> cached(field, bounds);
    const WalkRecord actual = recordWalk(field, cached, bounds);
    EXPECT_GT(expected.triangles.size(), 200u);
    EXPECT_EQ(actual.layers, expected.layers);
    ASSERT_EQ(actual.triangles.size(), expected.triangles.size());
    EXPECT_TRUE(actual.triangles == expected.triangles);
}

// A field that is 0 beyond x = 3 and says so line by line: the walk passes
// over those lines without sampling them, and its triangles are those of the
// same field without the hint.
struct NearOriginField {
    int* samples;
    float operator()(float x, float y, float z) const {
        ++*samples;
        return x < 3.5f ? 0.3f - 0.02f * (x * x + y * y + z * z) : 0.0f;
    }
};
struct NearOriginFieldWithReach : NearOriginField {
    bool reachesLine(std::int32_t x, std::int32_t) const { return x < 4; }
};

TEST(LatticeWalk, LinesTheFieldCallsEmptyAreNotSampled) {
    const GridBounds bounds{-3, 100000, -3, 3, -3, 3};
    for (const bool cachePlanes : {false, true}) {
        int plain = 0;
        int hinted = 0;
        testing_support::RecordingConsumer all(TriangleFinishing::CornerNormals);
        testing_support::RecordingConsumer skipped(TriangleFinishing::CornerNormals);
        const NearOriginField field{&plain};
        const NearOriginFieldWithReach reaching{{&hinted}};
        if (cachePlanes) {
            extractFieldSurface(field, 0.1f, 3, bounds, all, [](int) {});
            extractFieldSurface(reaching, 0.1f, 3, bounds, skipped, [](int) {});
        } else {
            const GridBounds tall{-3, 100000, -3, 3, -3, 3};
            DirectLatticeSampler<NearOriginField> direct(field);
            DirectLatticeSampler<NearOriginFieldWithReach> hintedDirect(reaching);
            const auto keep = [](testing_support::RecordingConsumer& consumer) {
                return [&consumer](const Point3& a, const Point3& b, const Point3& c) {
                    SurfaceTriangle t;
                    t.corners = {a, b, c};
                    consumer.onTriangle(t);
                };
            };
            walkLattice(field, direct, 0.1f, 3, tall, keep(all), [](std::int32_t) {});
            walkLattice(reaching, hintedDirect, 0.1f, 3, tall, keep(skipped), [](std::int32_t) {});
        }
        ASSERT_FALSE(all.triangles.empty());
        ASSERT_EQ(all.triangles.size(), skipped.triangles.size());
        for (std::size_t i = 0; i < all.triangles.size(); ++i) {
            EXPECT_EQ(all.triangles[i].corners, skipped.triangles[i].corners);
            EXPECT_EQ(all.triangles[i].normals, skipped.triangles[i].normals);
        }
        // Every point of the 100004 x 7 x 7 lattice without the hint; with
        // it, only those near the origin and the bisections there.
        EXPECT_GT(plain, 100000 * 49);
        EXPECT_LT(hinted, 20000) << (cachePlanes ? "cached planes" : "direct sampling");
    }
}

} // namespace
} // namespace orbiscribe
