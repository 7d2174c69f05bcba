#include "surface/SurfaceBox.h"

#include "inputs/InputDocument.h"
#include "inputs/OrbitalFacts.h"
#include "orbital/OrbitalModel.h"
#include "surface/LatticeLimits.h"
#include "surface/SmoothSurfaceExtraction.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace orbiscribe {
namespace {

using namespace testing_support;

// The largest |psi| over the lattice points of the six faces of the box.
float largestOnFaces(const OrbitalModel& model, const GridBounds& box)
{
    float largest = 0.0f;
    const auto visit = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        largest = std::max(largest, std::fabs(model.valueAt(float(x), float(y), float(z))));
    };
    for (std::int32_t y = box.yLow; y <= box.yHigh; ++y)
        for (std::int32_t z = box.zLow; z <= box.zHigh; ++z) {
            visit(box.xLow, y, z);
            visit(box.xHigh, y, z);
        }
    for (std::int32_t x = box.xLow; x <= box.xHigh; ++x)
        for (std::int32_t z = box.zLow; z <= box.zHigh; ++z) {
            visit(x, box.yLow, z);
            visit(x, box.yHigh, z);
        }
    for (std::int32_t x = box.xLow; x <= box.xHigh; ++x)
        for (std::int32_t y = box.yLow; y <= box.yHigh; ++y) {
            visit(x, y, box.zLow);
            visit(x, y, box.zHigh);
        }
    return largest;
}

bool onOuterFace(const Point3& p, const GridBounds& box)
{
    return p.x <= float(box.xLow) || p.x >= float(box.xHigh) || p.y <= float(box.yLow) || p.y >= float(box.yHigh) ||
           p.z <= float(box.zLow) || p.z >= float(box.zHigh);
}

std::string fixturePath(const std::string& file) { return std::string(ORBISCRIBE_TEST_DATA) + "/" + file; }

// The number of the HOMO, from the labels the file gives its orbitals.
int homoOf(const InputDocument& document)
{
    for (int mo = 1; mo < 400; ++mo)
        if (orbitalFacts(document, mo, Spin::Alpha).label == "HOMO")
            return mo;
    return 0;
}

class HoldingBoxOfFixtures : public ::testing::TestWithParam<const char*> {};

// HOMO-3 to LUMO+3 (those the file holds) at three thresholds: on the grown
// box no lobe of the smooth surface reaches a face, and |psi| at every
// lattice point of the faces lies below the threshold.
TEST_P(HoldingBoxOfFixtures, NoLobeOfTheFrontierOrbitalsIsCapped)
{
    const std::string file = GetParam();
    const InputDocument document = openInputDocument(fixturePath(file));
    if (file.ends_with(".aux") && !document.modern)
        GTEST_SKIP() << "this build reads no MOPAC 2016+ files";
    const int homo = homoOf(document);
    ASSERT_GT(homo, 0);
    int drawn = 0;
    for (int mo = std::max(1, homo - 3); mo <= homo + 4; ++mo) {
        QuietSink sink;
        auto loaded = loadOrbitalModel(document, mo, Spin::Alpha, ParameterChoice{}, sink);
        if (std::holds_alternative<std::string>(loaded))
            continue; // beyond the orbitals the file holds
        OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
        SurfaceSettings settings;
        model.setScale(float(settings.scale));
        model.setCutoff(settings.cutoff);
        const GridBounds classic = computeGridBounds(model, settings.scale);
        for (const float threshold : {0.05f, 0.02f, 0.01f}) {
            settings.threshold = threshold;
            const HoldingBox box = growToHoldLevel(model, classic, threshold, settings.maxLatticePoints);
            ASSERT_TRUE(box.proven) << "MO " << mo << " at " << threshold;
            EXPECT_LE(box.bounds.xLow, classic.xLow);
            EXPECT_GE(box.bounds.xHigh, classic.xHigh);
            EXPECT_LT(largestOnFaces(model, box.bounds), threshold) << "MO " << mo << " at " << threshold;
            const OrbitalSurface surface = extractSmoothSurface(model, settings, box.bounds, nullptr);
            for (const LobeMesh* lobe : {&surface.positive, &surface.negative})
                for (const Point3& p : lobe->vertices)
                    ASSERT_FALSE(onOuterFace(p, box.bounds))
                        << "MO " << mo << " at " << threshold << ": a vertex at " << p.x << " " << p.y << " " << p.z;
            ++drawn;
        }
    }
    EXPECT_GE(drawn, 15);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HoldingBoxOfFixtures,
                         ::testing::Values("water.mno", "formaldehyde.mno", "benzene.mno", "glycine.mno",
                                           "mopac22/benzyl-uhf.aux", "mopac22/disilane-pm6.aux",
                                           "mopac22/halo-pm6.aux", "mopac22/formaldehyde-zmatrix.aux"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

OrbitalModel haloLumo(int scale)
{
    QuietSink sink;
    const InputDocument document = openInputDocument(fixturePath("mopac22/halo-pm6.aux"));
    auto loaded = loadOrbitalModel(document, homoOf(document) + 1, Spin::Alpha, ParameterChoice{}, sink);
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(float(scale));
    model.setCutoff(3.5f);
    return model;
}

// The classic box cuts the LUMO of the bromine compound at the default
// threshold (|psi| is about 0.068 on one face); the grown box does not.
TEST(HoldingBox, GrowsTheFaceThatTheClassicBoxCutsALobeAt)
{
    if (!openInputDocument(fixturePath("mopac22/halo-pm6.aux")).modern)
        GTEST_SKIP() << "this build reads no MOPAC 2016+ files";
    const OrbitalModel model = haloLumo(4);
    const GridBounds classic = computeGridBounds(model, 4);
    EXPECT_GT(largestOnFaces(model, classic), 0.05f);
    const HoldingBox box = growToHoldLevel(model, classic, 0.05, std::uint64_t{1} << 36);
    EXPECT_TRUE(box.proven);
    EXPECT_NE(box.bounds, classic);
    EXPECT_LT(largestOnFaces(model, box.bounds), 0.05f);
    // A tenth of the threshold, as the cube asks, needs a larger box still.
    const HoldingBox tenth = growToHoldLevel(model, classic, 0.005, std::uint64_t{1} << 36);
    EXPECT_TRUE(tenth.proven);
    EXPECT_GT(latticePointCount(tenth.bounds), latticePointCount(box.bounds));
    EXPECT_LT(largestOnFaces(model, tenth.bounds), 0.005f);
}

// Within a point limit too small for the whole surface, the box grows as far
// as the limit allows and says that it could not prove the faces clear.
TEST(HoldingBox, StopsAtThePointLimitAndSaysSo)
{
    if (!openInputDocument(fixturePath("mopac22/halo-pm6.aux")).modern)
        GTEST_SKIP() << "this build reads no MOPAC 2016+ files";
    const OrbitalModel model = haloLumo(4);
    const GridBounds classic = computeGridBounds(model, 4);
    const std::uint64_t limit = latticePointCount(classic) + 10;
    const HoldingBox box = growToHoldLevel(model, classic, 0.005, limit);
    EXPECT_FALSE(box.proven);
    EXPECT_LE(latticePointCount(box.bounds), limit);
    // A level that is not above 0 draws nothing: the box stays.
    const HoldingBox none = growToHoldLevel(model, classic, 0.0, limit);
    EXPECT_TRUE(none.proven);
    EXPECT_EQ(none.bounds, classic);
}

} // namespace
} // namespace orbiscribe
