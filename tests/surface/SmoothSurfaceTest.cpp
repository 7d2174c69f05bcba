/*
 * Checks the indexed lobe meshes of the smooth walk for shape, for topology and for being
 * repeatable to the bit. Helpers measure a mesh by itself: whether its edges close up, its volume
 * and area, and whether winding and normals agree. These are applied to a sphere with known
 * measures, to an analytic p orbital and to orbitals read from fixture files. The slab walk and
 * the orbital's own faster walk are then compared, vertex for vertex, with a plain walk that
 * evaluates the field directly. The case table under the walks is tested over its 256 patterns.
 */
#include "surface/SmoothLatticeWalk.h"
#include "surface/SmoothSlabWalk.h"
#include "surface/SmoothSurfaceExtraction.h"
#include "surface/SurfaceBox.h"

#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"
#include "surface/CubeCaseTable.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace orbiscribe {
namespace {

using namespace testing_support;

// Whether the mesh is a closed, consistently oriented 2-manifold as far as its
// edges go: every directed edge (a, b) of a triangle appears exactly once,
// and its reverse (b, a) exactly once, in another triangle.
::testing::AssertionResult isClosedOrientedManifold(const LobeMesh& mesh)
{
    // Keys are ordered pairs: triangle (0, 1, 2) adds 0-1, 1-2 and 2-0, and its neighbour across
    // the first edge has to add 1-0. An empty mesh passes, so callers that need a surface must
    // check for triangles separately.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const auto& t : mesh.triangles) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[std::size_t(k)];
            const std::uint32_t b = t[std::size_t((k + 1) % 3)];
            // Over the three steps each corner is once the a of an edge, so testing a alone covers
            // the range of all three indices.
            if (a == b || a >= mesh.vertices.size())
                return ::testing::AssertionFailure() << "degenerate or out-of-range triangle";
            ++directed[{a, b}];
        }
    }
    for (const auto& [edge, count] : directed) {
        // A second use in the same direction means that two neighbours are wound against each
        // other, or that more than two triangles meet at the edge.
        if (count != 1)
            return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " used " << count
                                                 << " times in one direction";
        // Finding the reverse is enough here, since its own count is checked when the loop reaches
        // it.
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end())
            return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " is open";
    }
    return ::testing::AssertionSuccess();
}

Point3 minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Widened to double before multiplying, so long sums over a mesh lose little; cross, by contrast,
// returns its components in Point3's own precision.
double dot(Point3 a, Point3 b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

// Enclosed volume (divergence theorem, positive when wound outward) and area.
std::pair<double, double> volumeAndArea(const LobeMesh& mesh)
{
    double volume = 0.0;
    double area = 0.0;
    for (const auto& t : mesh.triangles) {
        const Point3& a = mesh.vertices[t[0]];
        const Point3& b = mesh.vertices[t[1]];
        const Point3& c = mesh.vertices[t[2]];
        // Signed volume of the tetrahedron from the origin to the triangle. For corners (1,0,0),
        // (0,1,0), (0,0,1) it is 1/6. The parts outside the body cancel only if the mesh is
        // closed, so the closure check belongs before this one. The result is in cubic grid units,
        // and callers divide by the scale cubed to get Angstrom.
        volume += dot(a, cross(b, c)) / 6.0;
        const Point3 n = cross(minus(b, a), minus(c, a));
        // Half the length of the cross product of two sides: for the same three corners it is
        // (1,1,1), so the area is sqrt(3)/2 = 0.87.
        area += std::sqrt(dot(n, n)) / 2.0;
    }
    return {volume, area};
}

// The share of triangles whose winding agrees with their corners' normals.
double windingAgreement(const LobeMesh& mesh)
{
    std::size_t agree = 0;
    for (const auto& t : mesh.triangles) {
        const Point3& a = mesh.vertices[t[0]];
        const Point3 n = cross(minus(mesh.vertices[t[1]], a), minus(mesh.vertices[t[2]], a));
        // The face normal is weighed against the sum of the three corner normals, so one tilted
        // corner does not decide the vote. A triangle without area gives 0 and counts as
        // disagreeing.
        double along = 0.0;
        for (std::uint32_t v : t)
            along += dot(n, mesh.normals[v]);
        agree += along > 0.0 ? 1 : 0;
    }
    // An empty lobe counts as full agreement, which also avoids dividing by zero.
    return mesh.triangles.empty() ? 1.0 : double(agree) / double(mesh.triangles.size());
}

// Whether two lobes are the same mesh: the same vertices and normals, bit
// for bit, in the same order, and the same triangles.
::testing::AssertionResult sameMesh(const LobeMesh& a, const LobeMesh& b)
{
    // Sizes come first because the loops below index both meshes by the counts of the first.
    if (a.vertices.size() != b.vertices.size() || a.triangles.size() != b.triangles.size())
        return ::testing::AssertionFailure() << a.vertices.size() << " vertices and " << a.triangles.size()
                                             << " triangles against " << b.vertices.size() << " and "
                                             << b.triangles.size();
    for (std::size_t v = 0; v < a.vertices.size(); ++v)
        if (!(a.vertices[v] == b.vertices[v]) || !(a.normals[v] == b.normals[v]))
            return ::testing::AssertionFailure() << "vertex " << v << " differs";
    for (std::size_t t = 0; t < a.triangles.size(); ++t)
        if (a.triangles[t] != b.triangles[t])
            return ::testing::AssertionFailure() << "triangle " << t << " differs";
    return ::testing::AssertionSuccess();
}

TEST(CubeCaseTable, EveryCrossingEdgeLiesOnExactlyOneLoop)
{
    const auto& edges = cubeEdges();
    const auto& table = cubeCaseTable();
    for (int pattern = 0; pattern < 256; ++pattern) {
        // How often each of the cube's 12 edges is visited by the loops of this pattern.
        std::array<int, 12> seen{};
        for (int l = 0; l < table[std::size_t(pattern)].loopCount; ++l) {
            const CubeCase::Loop& loop = table[std::size_t(pattern)].loops[std::size_t(l)];
            // A loop is the outline of a polygon, which needs at least three corners.
            EXPECT_GE(loop.size, 3);
            for (int v = 0; v < loop.size; ++v)
                ++seen[loop.edges[std::size_t(v)]];
        }
        for (int e = 0; e < 12; ++e) {
            const CubeEdge& edge = edges[std::size_t(e)];
            // Corners are numbered with x as bit 0, y as bit 1 and z as bit 2, and the far end
            // sets the bit of the edge's axis. An edge from (1, 0, 1) along axis 1 runs from
            // corner 5 to corner 7. In pattern 32 only corner 5 is inside, so that edge is
            // crossed.
            const int start = edge.ox + 2 * edge.oy + 4 * edge.oz;
            const int end = start | (1 << edge.axis);
            const bool crosses = ((pattern >> start) & 1) != ((pattern >> end) & 1);
            // Zero matters as much as one: a loop through an edge whose ends are on the same side
            // would place a vertex where the field does not cross.
            EXPECT_EQ(seen[std::size_t(e)], crosses ? 1 : 0) << "pattern " << pattern << " edge " << e;
        }
    }
}

// A sphere of radius 1 Angstrom around (0.3, -0.2, 0.1) Angstrom at `scale`
// grid units per Angstrom: psi = e^-r, threshold e^-1.
struct SphereField {
    float scale;
    float operator()(float x, float y, float z) const
    {
        // Grid coordinates are brought to Angstrom before the centre is taken off; the centre's y
        // is -0.2, hence the plus. The field is 1 at the centre and falls to e^-1 = 0.37 at
        // distance 1, so the inside is where the value is above the threshold.
        const double dx = x / scale - 0.3, dy = y / scale + 0.2, dz = z / scale - 0.1;
        return static_cast<float>(std::exp(-std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
};

GridBounds cubeBounds(int low, int high) { return {low, high, low, high, low, high}; }

TEST(SmoothLatticeWalk, SphereVolumeAndAreaConvergeToTheExactOnes)
{
    const double exactVolume = 4.0 / 3.0 * std::numbers::pi;
    const double exactArea = 4.0 * std::numbers::pi;
    // Large enough for the coarsest scale to pass; from then on each doubling of the scale must
    // beat the one before.
    double lastVolumeError = 1e9;
    double lastAreaError = 1e9;
    for (int scale : {3, 6, 12, 24}) {
        // The box reaches 2 Angstrom each way and the sphere at most 1.3 (0.3 + 1 along x), so no
        // cap is involved and the exact sphere is the right yardstick.
        const OrbitalSurface surface = extractSmoothFieldSurface(
            SphereField{float(scale)}, float(std::exp(-1.0)), 6, cubeBounds(-2 * scale, 2 * scale), [](int) {});
        ASSERT_TRUE(isClosedOrientedManifold(surface.positive));
        EXPECT_TRUE(surface.negative.triangles.empty());
        const auto [volume, area] = volumeAndArea(surface.positive);
        const double volumeError = std::fabs(volume / std::pow(scale, 3) - exactVolume) / exactVolume;
        const double areaError = std::fabs(area / std::pow(scale, 2) - exactArea) / exactArea;
        EXPECT_LT(volumeError, lastVolumeError) << "scale " << scale;
        EXPECT_LT(areaError, lastAreaError) << "scale " << scale;
        lastVolumeError = volumeError;
        lastAreaError = areaError;
    }
    EXPECT_LT(lastVolumeError, 0.005);
    EXPECT_LT(lastAreaError, 0.02);
}

TEST(SmoothLatticeWalk, ALobeCutByTheBoxIsClosedByACapOnTheBoxFace)
{
    // The sphere reaches 1 Angstrom (8 units) from its centre; the box stops at x = 5.
    const int scale = 8;
    // In grid units the centre is at x = 2.4 and the sphere would reach 10.4, so the face at x = 5
    // cuts it. Along y it ends at -9.6 and along z at 8.8, inside the other faces.
    const OrbitalSurface surface =
        extractSmoothFieldSurface(SphereField{float(scale)}, float(std::exp(-1.0)), 3,
                                  GridBounds{-12, 5, -12, 12, -12, 12}, [](int) {});
    EXPECT_TRUE(isClosedOrientedManifold(surface.positive));
    float highestX = -1e9f;
    for (const Point3& p : surface.positive.vertices)
        highestX = std::max(highestX, p.x);
    // The cap's vertices sit just beyond the face, by less than half a grid unit, not on it.
    EXPECT_GT(highestX, 5.0f);
    EXPECT_LT(highestX, 5.5f);
    EXPECT_GT(volumeAndArea(surface.positive).first, 0.0);
}

// The slab walk joins the lobes of slabs walked apart: with any slab height
// and thread count, on a field without bounds, it gives the plane-by-plane
// walk's mesh, also where the box caps a lobe.
TEST(SmoothSlabWalk, JoinsSlabsIntoThePlaneByPlaneWalksMesh)
{
    const SphereField sphere{8.0f};
    const float threshold = float(std::exp(-1.0));
    // The first box holds the whole sphere. The second cuts it at x = 5 and at z = 3, so a cap
    // runs across the joints between slabs and another closes the top of the last one.
    for (const GridBounds& bounds : {cubeBounds(-12, 12), GridBounds{-12, 5, -12, 12, -12, 3}}) {
        const OrbitalSurface plain = extractSmoothFieldSurface(sphere, threshold, 3, bounds, [](int) {}, 1);
        ASSERT_FALSE(plain.positive.triangles.empty());
        // A height of 1 puts a joint at each layer, and 40 is more than the 24 and 15 layers of
        // the two boxes, which leaves nothing to join.
        for (const int layers : {1, 3, 4, 40}) {
            for (const int threads : {1, 2, 3}) {
                SlabWalkOptions options;
                options.threads = threads;
                options.slabLayers = layers;
                int reports = 0;
                const OrbitalSurface slabs =
                    extractSmoothSurfaceInSlabs(sphere, threshold, 3, bounds, [&](int) { ++reports; }, options);
                // Vertex numbers are part of the comparison, so a vertex on a joint must be shared
                // by both slabs and not stored twice.
                EXPECT_TRUE(sameMesh(slabs.positive, plain.positive)) << layers << " layers, " << threads << " threads";
                EXPECT_TRUE(slabs.negative.triangles.empty());
                EXPECT_GT(reports, 0);
            }
        }
    }
}

// A p orbital along z (two lobes touching at the nodal plane) plus a small s
// part, so the lobes differ: every vertex is on its own lobe's side.
TEST(SmoothLatticeWalk, TheTwoLobesOfAPOrbitalAreSeparateClosedSurfaces)
{
    const auto field = [](float x, float y, float z) {
        // Four grid units make one unit of length. The sign changes where z / 4 = -0.2, at z =
        // -0.8, and the positive lobe is the stronger: the field is 0.44 at z = 4 and -0.29 at z =
        // -4.
        const double r = std::sqrt(double(x) * x + double(y) * y + double(z) * z) / 4.0;
        return static_cast<float>((z / 4.0 + 0.2) * std::exp(-r));
    };
    // On the box faces r is at least 5, so the field is at most 5.2 e^-5 = 0.035, below the
    // threshold: both lobes end inside the box.
    const OrbitalSurface surface = extractSmoothFieldSurface(field, 0.05f, 3, cubeBounds(-20, 20), [](int) {});
    for (const LobeMesh* lobe : {&surface.positive, &surface.negative}) {
        ASSERT_FALSE(lobe->triangles.empty());
        EXPECT_TRUE(isClosedOrientedManifold(*lobe));
        EXPECT_GT(volumeAndArea(*lobe).first, 0.0);
        EXPECT_GT(windingAgreement(*lobe), 0.99);
    }
    // The check is for sign, not for closeness to the threshold: a vertex pulled across the nodal
    // plane would belong to the other lobe.
    for (const Point3& p : surface.positive.vertices)
        EXPECT_GT(field(p.x, p.y, p.z), 0.0f);
    for (const Point3& p : surface.negative.vertices)
        EXPECT_LT(field(p.x, p.y, p.z), 0.0f);
}

OrbitalModel loadFixture(const std::string& file, int mo)
{
    QuietSink sink;
    const InputDocument document = openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/" + file);
    auto loaded = loadOrbitalModel(document, mo, Spin::Alpha, ParameterChoice{}, sink);
    // The function returns a value, so it cannot use ASSERT. The reason is recorded here, and
    // std::get then throws on the missing model, which ends the test.
    if (auto* error = std::get_if<std::string>(&loaded))
        ADD_FAILURE() << file << " orbital " << mo << ": " << *error;
    return std::get<OrbitalModel>(std::move(loaded));
}

struct FixtureOrbital {
    const char* file;
    int mo;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixtureOrbital; without it a parameter would be printed as raw bytes.
void PrintTo(const FixtureOrbital& orbital, std::ostream* out) { *out << orbital.file << " MO " << orbital.mo; }

class SmoothSurfaceOfFixtures : public ::testing::TestWithParam<FixtureOrbital> {};

TEST_P(SmoothSurfaceOfFixtures, LobesAreClosedOutwardAndApart)
{
    const std::string file = GetParam().file;
    // Skipped and not failed where the document has no modern part, since the .aux fixtures depend
    // on it.
    if (file.ends_with(".aux") && !openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/" + file).modern)
        GTEST_SKIP() << "this build reads no MOPAC 2016+ files";
    OrbitalModel model = loadFixture(GetParam().file, GetParam().mo);
    SurfaceSettings settings;
    settings.scale = 3;
    // Scale and cutoff go into the model before the bounds are computed from it, and the scale
    // must be the one given to computeGridBounds.
    model.setScale(float(settings.scale));
    model.setCutoff(settings.cutoff);
    const OrbitalSurface surface =
        extractSmoothSurface(model, settings, computeGridBounds(model, settings.scale), nullptr);
    // One lobe may be missing, but not both.
    ASSERT_FALSE(surface.positive.triangles.empty() && surface.negative.triangles.empty());
    for (const LobeMesh* lobe : {&surface.positive, &surface.negative}) {
        EXPECT_TRUE(isClosedOrientedManifold(*lobe));
        EXPECT_EQ(lobe->normals.size(), lobe->vertices.size());
        // An empty lobe has no volume, so the strict test for a positive one would fail on it.
        if (!lobe->triangles.empty()) {
            EXPECT_GT(volumeAndArea(*lobe).first, 0.0);
            EXPECT_GT(windingAgreement(*lobe), 0.97);
        }
    }
    for (const Point3& p : surface.positive.vertices)
        EXPECT_GT(model.valueAt(p.x, p.y, p.z), 0.0f);
    for (const Point3& p : surface.negative.vertices)
        EXPECT_LT(model.valueAt(p.x, p.y, p.z), 0.0f);
}

// Both parameterised tests run on each orbital listed here, so a new entry has to hold for the
// closure checks and for the comparison with exact evaluation.
INSTANTIATE_TEST_SUITE_P(
    Orbitals, SmoothSurfaceOfFixtures,
    ::testing::Values(FixtureOrbital{"water.mno", 4}, FixtureOrbital{"water.mno", 5}, FixtureOrbital{"water.mno", 1},
                      FixtureOrbital{"formaldehyde.mno", 6}, FixtureOrbital{"formaldehyde.mno", 7},
                      FixtureOrbital{"benzene.mno", 15}, FixtureOrbital{"benzene.mno", 16},
                      FixtureOrbital{"glycine.mno", 15}, FixtureOrbital{"glycine.mno", 16},
                      FixtureOrbital{"mopac22/formaldehyde-zmatrix.aux", 6},
                      FixtureOrbital{"mopac22/disilane-pm6.aux", 7}, FixtureOrbital{"mopac22/halo-pm6.aux", 10}),
    [](const ::testing::TestParamInfo<FixtureOrbital>& info) {
        // Test names may hold only letters, digits and underscores, and must differ. The file
        // "mopac22/halo-pm6.aux" with orbital 10 becomes "mopac22_halo_pm6_aux_10", and the number
        // keeps the three water entries apart.
        std::string name = std::string(info.param.file) + "_" + std::to_string(info.param.mo);
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The orbital's own walk (bounds, quick estimates, exact values in lanes,
// atoms screened by tile, threads) gives the mesh that exact evaluation at
// every point gives, on molecules with s, p and d atoms.
TEST_P(SmoothSurfaceOfFixtures, IsTheMeshOfExactEvaluationAtEveryPoint)
{
    const std::string file = GetParam().file;
    if (file.ends_with(".aux") && !openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/" + file).modern)
        GTEST_SKIP() << "this build reads no MOPAC 2016+ files";
    OrbitalModel model = loadFixture(GetParam().file, GetParam().mo);
    SurfaceSettings settings;
    settings.scale = 5;
    settings.threshold = 0.03f;
    model.setScale(float(settings.scale));
    model.setCutoff(settings.cutoff);
    // Both walks below get these same bounds; with different boxes the vertex order, and any caps,
    // could differ without either walk being wrong.
    const GridBounds bounds = growToHoldLevel(model, computeGridBounds(model, settings.scale), settings.threshold,
                                              std::uint64_t{1} << 30)
                                  .bounds;
    // Captures the model by reference, so it sees the scale and cutoff set above.
    const auto exact = [&model](float x, float y, float z) { return model.valueAt(x, y, z); };
    const OrbitalSurface plain = extractSmoothFieldSurface(exact, settings.threshold, settings.level, bounds,
                                                           [](int) {}, 1);
    ASSERT_FALSE(plain.positive.triangles.empty() && plain.negative.triangles.empty());
    for (const bool skipping : {true, false}) {
        for (const int threads : {1, 2, 3}) {
            settings.skipEmptyBlocks = skipping;
            settings.threads = threads;
            const OrbitalSurface walked = extractSmoothSurface(model, settings, bounds, nullptr);
            // Equality to the bit means that the shortcuts may save evaluations but may not shift,
            // add or reorder a vertex.
            EXPECT_TRUE(sameMesh(walked.positive, plain.positive)) << threads << " threads, skipping " << skipping;
            EXPECT_TRUE(sameMesh(walked.negative, plain.negative)) << threads << " threads, skipping " << skipping;
        }
    }
}

TEST(SmoothSurfaceOfWater, VolumeAndAreaConvergeAsTheScaleGrows)
{
    std::vector<std::pair<double, double>> measured; // Angstrom^3 and Angstrom^2, both lobes
    for (int scale : {4, 8, 16}) {
        // Loaded afresh for each scale, so nothing set for the previous one carries over.
        OrbitalModel model = loadFixture("water.mno", 4);
        SurfaceSettings settings;
        settings.scale = scale;
        settings.level = 6;
        model.setScale(float(scale));
        model.setCutoff(settings.cutoff);
        const OrbitalSurface surface = extractSmoothSurface(model, settings, computeGridBounds(model, scale), nullptr);
        double volume = 0.0, area = 0.0;
        for (const LobeMesh* lobe : {&surface.positive, &surface.negative}) {
            // Each lobe is wound outward and so has a positive volume; the two add up and do not
            // cancel.
            volume += volumeAndArea(*lobe).first / std::pow(scale, 3);
            area += volumeAndArea(*lobe).second / std::pow(scale, 2);
        }
        measured.emplace_back(volume, area);
    }
    // No exact volume is at hand for an orbital, so convergence is judged by the steps between
    // results: the change from scale 8 to 16 must be smaller than the one from 4 to 8.
    EXPECT_LT(std::fabs(measured[2].first - measured[1].first), std::fabs(measured[1].first - measured[0].first));
    EXPECT_LT(std::fabs(measured[2].second - measured[1].second), std::fabs(measured[1].second - measured[0].second));
    // Shrinking steps could still be large, so the last is also bounded: for a volume of 10 at
    // scale 16, the one at scale 8 must lie within 0.2.
    EXPECT_LT(std::fabs(measured[2].first - measured[1].first), 0.02 * measured[2].first);
}

} // namespace
} // namespace orbiscribe
