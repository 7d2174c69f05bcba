#include "surface/SampledSurfaceExtraction.h"

#include "orbital/SampledGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace orbiscribe {
namespace {

using Vector = std::array<double, 3>;

Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector vectorOf(const Point3& p) { return {p.x, p.y, p.z}; }

// The enclosed volume (divergence theorem: positive when the triangles are
// wound counter-clockwise seen from outside), and whether every directed
// edge has its reverse exactly once in another triangle (a closed,
// consistently oriented surface).
double enclosedVolume(const LobeMesh& mesh, double unit, bool& closed)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    double volume = 0.0;
    for (const auto& t : mesh.triangles) {
        const Vector a = vectorOf(mesh.vertices[t[0]]);
        const Vector b = vectorOf(mesh.vertices[t[1]]);
        const Vector c = vectorOf(mesh.vertices[t[2]]);
        volume += dot(a, cross(b, c)) / 6.0;
        for (int k = 0; k < 3; ++k)
            ++directed[{t[std::size_t(k)], t[std::size_t((k + 1) % 3)]}];
    }
    closed = !mesh.triangles.empty();
    for (const auto& [edge, count] : directed)
        closed = closed && count == 1 && directed.count({edge.second, edge.first}) == 1;
    return volume / (unit * unit * unit);
}

// A cube's field linear along its first axis, psi = 0.04 (i - 2.5) at point
// (i, j, k) of 6 x 4 x 3 points: with the threshold 0.04 the positive lobe
// is the slab from i = 3.5 (halfway between the points of 0.02 and 0.06) to
// the cube's last face, i = 5, and the negative lobe the slab from the first
// face to i = 1.5. Placed through the cube's origin and steps (bohr), every
// vertex must lie at index coordinates (3.5 or 1.5 or a whole number, whole,
// whole), and the lobes are parallelepipeds of 1.5 x 3 x 2 cells: their
// volume is known by hand, positive when wound outward. The normals of the
// crossing plane are the field's gradient, the first row of the inverse step
// matrix, turned outward. Steps of 0.6 bohr (9.45 points per Angstrom) from
// an origin off the grid unit's lattice; leaning axes; left-handed axes.
TEST(SampledSurfaceTest, VerticesLieOnTheCubesOwnLatticeEdges)
{
    struct Case {
        const char* name;
        Vector origin;
        std::array<Vector, 3> steps;
    };
    const Case cases[] = {
        {"straight, 0.6 bohr", {-1.37, 0.41, 2.093}, {{{0.6, 0, 0}, {0, 0.6, 0}, {0, 0, 0.6}}}},
        {"sheared", {0.25, -0.5, 0.125}, {{{0.5, 0.1, 0.0}, {0.2, 0.45, 0.0}, {0.05, -0.1, 0.7}}}},
        {"left-handed", {1.0, 2.0, -3.0}, {{{0.0, 0.4, 0.0}, {0.4, 0.0, 0.0}, {0.0, 0.0, 0.4}}}},
    };
    constexpr double bohr = 0.529177210903;
    constexpr double scale = 7.0; // grid units per Angstrom
    constexpr std::array<std::int32_t, 3> counts{6, 4, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values;
        for (int i = 0; i < counts[0]; ++i)
            for (int j = 0; j < counts[1]; ++j)
                for (int k = 0; k < counts[2]; ++k)
                    values.push_back(static_cast<float>(0.04 * (i - 2.5)));
        SampledGrid grid;
        ASSERT_TRUE(grid.assign(c.origin, c.steps, counts, values));
        const LatticeFrame frame = LatticeFrame::ofSamples(grid, scale * bohr);
        SurfaceSummary summary;
        const OrbitalSurface surface = extractSampledSurface(grid, frame, 0.04f, nullptr, &summary);
        EXPECT_EQ(summary.triangleCount, surface.positive.triangles.size() + surface.negative.triangles.size());
        EXPECT_FLOAT_EQ(summary.largestMagnitude, 0.1f);

        // The point at index coordinates (a, b, c), in Angstrom, from the cube's bohr by hand.
        const auto angstromAt = [&](double a, double b, double d) {
            Vector p;
            for (int x = 0; x < 3; ++x)
                p[x] = (c.origin[x] + a * c.steps[0][x] + b * c.steps[1][x] + d * c.steps[2][x]) * bohr;
            return p;
        };
        // The gradient of the first index coordinate in space: (A^-1)^T e0,
        // normal to the plane of the other two steps.
        const Vector across = cross(c.steps[1], c.steps[2]);
        const double sign = dot(across, c.steps[0]) > 0 ? 1.0 : -1.0;
        const double length = std::sqrt(dot(across, across));
        const Vector rising{sign * across[0] / length, sign * across[1] / length, sign * across[2] / length};

        for (const auto& [lobe, mesh, plane] :
             {std::tuple{"positive", &surface.positive, 3.5}, std::tuple{"negative", &surface.negative, 1.5}}) {
            SCOPED_TRACE(lobe);
            bool closed = false;
            const double cell = std::fabs(dot(c.steps[0], cross(c.steps[1], c.steps[2]))) * bohr * bohr * bohr;
            EXPECT_NEAR(enclosedVolume(*mesh, scale, closed), 1.5 * 3 * 2 * cell, 1e-5);
            EXPECT_TRUE(closed);
            int onPlane = 0;
            for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
                const Vector p{mesh->vertices[v].x / scale, mesh->vertices[v].y / scale, mesh->vertices[v].z / scale};
                // The nearest lattice position of the kind allowed, by hand.
                double best = 1e9;
                Vector bestAt{};
                for (double a : {0.0, 1.0, 1.5, 2.0, 3.0, 3.5, 4.0, 5.0})
                    for (int b = 0; b < counts[1]; ++b)
                        for (int d = 0; d < counts[2]; ++d) {
                            const Vector q = angstromAt(a, b, d);
                            const Vector gap = minus(p, q);
                            if (dot(gap, gap) < best) {
                                best = dot(gap, gap);
                                bestAt = {a, double(b), double(d)};
                            }
                        }
                ASSERT_LT(std::sqrt(best), 1e-6) << "vertex " << v;
                if (bestAt[0] != plane || bestAt[1] == 0 || bestAt[1] == counts[1] - 1 || bestAt[2] == 0 ||
                    bestAt[2] == counts[2] - 1)
                    continue;
                ++onPlane;
                // Inside the cube the crossing's normal is the gradient, outward.
                const double outward = std::string(lobe) == "positive" ? -1.0 : 1.0;
                const Vector n = vectorOf(mesh->normals[v]);
                for (int x = 0; x < 3; ++x)
                    EXPECT_NEAR(n[x], outward * rising[x], 1e-6) << "vertex " << v;
            }
            EXPECT_EQ(onPlane, (counts[1] - 2) * (counts[2] - 2));
        }
    }
}

// No surface where the threshold is not above 0; a cube whose values never
// reach the threshold gives none either, and tells its largest value.
TEST(SampledSurfaceTest, NoSurfaceBelowTheThreshold)
{
    SampledGrid grid;
    ASSERT_TRUE(grid.assign({0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {2, 2, 2},
                            {0.01f, -0.03f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    const LatticeFrame frame = LatticeFrame::ofSamples(grid, 1.0);
    for (const float threshold : {0.05f, 0.0f, -0.01f}) {
        SurfaceSummary summary;
        const OrbitalSurface surface = extractSampledSurface(grid, frame, threshold, nullptr, &summary);
        EXPECT_TRUE(surface.positive.vertices.empty() && surface.negative.vertices.empty()) << threshold;
        EXPECT_EQ(summary.triangleCount, 0u);
        EXPECT_FLOAT_EQ(summary.largestMagnitude, 0.03f);
    }
}

} // namespace
} // namespace orbiscribe
