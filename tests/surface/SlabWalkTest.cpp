/*
 * Holds walks that cut the lattice into slabs, worked by several threads, to the triangle stream
 * of a plain reference walk. Recording consumers collect the triangles and progress callbacks the
 * percents, and both lists are compared in order, so a triangle handed on out of turn fails like a
 * wrong one. The first tests do this on an analytic field, the later ones on orbitals read from
 * fixture files, with thread count, slab height and skipping varied around one reference. A
 * callback that throws part-way checks that a stopped walk has delivered a clean prefix of the
 * full stream.
 */
#include "surface/SlabWalk.h"

#include "inputs/ClassicMopacReader.h"
#include "inputs/InputDocument.h"
#include "inputs/ParameterFile.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "surface/IsosurfaceExtraction.h"
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <variant>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using namespace testing_support;

// Two lobes of opposite sign and a ripple, so that cubes with many crossings,
// thin parts and empty stretches all occur.
struct RippleField {
    float operator()(float x, float y, float z) const {
        // Near (3, 0, 0) the first term is 1, the second exp(-2.5) = 0.08 and the ripple about
        // -0.05, which gives roughly 0.87. Near (-4, 1, 0) the sum is about -0.96. The ripple
        // stays within 0.05, so at a threshold of 0.3 it bends the two surfaces but cannot raise
        // one of its own.
        const double a = std::exp(-0.08 * ((x - 3.0) * (x - 3.0) + y * y + z * z));
        const double b = std::exp(-0.05 * ((x + 4.0) * (x + 4.0) + (y - 1.0) * (y - 1.0) + z * z));
        return static_cast<float>(a - b + 0.05 * std::sin(1.7 * x + 0.9 * y) * std::cos(1.3 * z));
    }
};

// The outcome of one walk: triangles in the order the consumer got them, and percents in the order
// they were reported.
struct Walked {
    std::vector<SurfaceTriangle> triangles;
    std::vector<int> reports;
};

// Order counts: triangle k is compared with triangle k, so the same set in another sequence is a
// mismatch.
bool sameTriangles(const std::vector<SurfaceTriangle>& a, const std::vector<SurfaceTriangle>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // The two scalar members are compared by their bytes, which is stricter than ==: 0.0 and -0.0
    // differ, and a NaN matches a NaN with the same bits. A walk that does the same arithmetic in
    // another order would show up here.
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].corners != b[k].corners || a[k].normals != b[k].normals ||
            std::memcmp(&a[k].value0, &b[k].value0, sizeof(float)) != 0 ||
            std::memcmp(&a[k].orientation, &b[k].orientation, sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

// The reference side of the comparisons on plain fields. It takes no options, so one result serves
// each combination of threads and slab height.
template <class Field>
Walked classicWalk(const Field& field, float threshold, int level, const GridBounds& bounds,
                   TriangleFinishing finishing) {
    Walked walked;
    RecordingConsumer consumer(finishing);
    extractFieldSurface(field, threshold, level, bounds, consumer,
                        [&walked](int percent) { walked.reports.push_back(percent); });
    walked.triangles = consumer.triangles;
    return walked;
}

// Takes the same arguments as classicWalk plus the options, so that a difference between the two
// results can come from the slab walk alone.
template <class Field>
Walked slabWalk(const Field& field, float threshold, int level, const GridBounds& bounds,
                TriangleFinishing finishing, const SlabWalkOptions& options) {
    Walked walked;
    RecordingConsumer consumer(finishing);
    extractSurfaceInSlabs(field, threshold, level, bounds, consumer,
                          [&walked](int percent) { walked.reports.push_back(percent); }, options);
    walked.triangles = consumer.triangles;
    return walked;
}

TEST(SlabWalk, GivesTheClassicTrianglesForAnyThreadsAndSlabs) {
    const RippleField field;
    // With z from -5 to 6 the box is 11 layers of cells high. Slab heights of 1, 3, 8 and 100
    // therefore cover the single-layer slab, a last slab that is not full (11 = 3 + 3 + 3 + 2, and
    // 8 + 3), and a height greater than the whole box.
    const GridBounds bounds{-9, 8, -6, 7, -5, 6};
    for (const TriangleFinishing finishing : {TriangleFinishing::CornerNormals, TriangleFinishing::Orientation}) {
        const Walked expected = classicWalk(field, 0.3f, 4, bounds, finishing);
        // Two empty lists would compare equal, so the reference must first be shown to hold a real
        // surface.
        ASSERT_GT(expected.triangles.size(), 500u);
        for (const int threads : {1, 2, 7}) {
            for (const std::int32_t slabLayers : {1, 3, 8, 100}) {
                SlabWalkOptions options;
                options.threads = threads;
                options.slabLayers = slabLayers;
                const Walked actual = slabWalk(field, 0.3f, 4, bounds, finishing, options);
                EXPECT_TRUE(sameTriangles(actual.triangles, expected.triangles))
                    << threads << " threads, " << slabLayers << " layers a slab";
                // The percents must match one by one as well: neither threads nor slab height may
                // change how many reports come or in what order.
                EXPECT_EQ(actual.reports, expected.reports);
            }
        }
    }
}

// A consumer that stops the walk from its progress report, as the job does
// when the host asks to stop.
struct StopAfter {
    // The call operator is const, and the count of reports so far is the size of the vector behind
    // the pointer, so copies of this object share one count. The percent is stored before the
    // throw, so a stop after 5 leaves 5 entries. Because the test is for equality, a walk that
    // went on reporting after the throw would make the list longer and be noticed.
    int reportsBeforeStop;
    std::vector<int>* reports;
    void operator()(int percent) const {
        reports->push_back(percent);
        if (static_cast<int>(reports->size()) == reportsBeforeStop) {
            throw std::runtime_error("stop");
        }
    }
};

TEST(SlabWalk, AStopFromTheProgressReportEndsTheWalkThere) {
    const RippleField field;
    const GridBounds bounds{-9, 8, -6, 7, -5, 6};
    const Walked whole = classicWalk(field, 0.3f, 4, bounds, TriangleFinishing::Orientation);
    for (const int threads : {1, 2, 7}) {
        SlabWalkOptions options;
        options.threads = threads;
        // With two layers a slab, the stop after the fifth layer falls in the middle of the third
        // slab (layers 5 and 6). Triangles of the sixth layer may already be computed by then and
        // must still be held back.
        options.slabLayers = 2;
        std::vector<int> reports;
        RecordingConsumer consumer(TriangleFinishing::Orientation);
        // The exception starts in the callback and has to reach the caller with its type intact,
        // also when several threads are at work.
        EXPECT_THROW(extractSurfaceInSlabs(field, 0.3f, 4, bounds, consumer, StopAfter{5, &reports}, options),
                     std::runtime_error);
        // Comparing whole vectors checks the length too: a sixth report after the stop would fail
        // here.
        EXPECT_EQ(reports, std::vector<int>(whole.reports.begin(), whole.reports.begin() + 5)) << threads;
        // Exactly the triangles of the first five layers were handed on.
        const Walked firstLayers =
            classicWalk(field, 0.3f, 4, GridBounds{bounds.xLow, bounds.xHigh, bounds.yLow, bounds.yHigh, bounds.zLow,
                                                   bounds.zLow + 5},
                        TriangleFinishing::Orientation);
        // A walk over a box cut off at zLow + 5 gives the expected prefix, because layers are
        // handed on in order of rising z.
        EXPECT_TRUE(sameTriangles(consumer.triangles, firstLayers.triangles)) << threads;
    }
}

// The classic fixtures, read and scaled as a conversion does.
struct Fixture {
    const char* file;
    int moNumber;
};

class FixtureOrbital {
public:
    FixtureOrbital(const Fixture& fixture, int scale) : molecule(readParameters(ORBISCRIBE_TEST_DATA "/pm3r.txt", sink)) {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // read is recorded and construction goes on.
        EXPECT_TRUE(readClassicMopacOutput(molecule, std::string(ORBISCRIBE_TEST_DATA "/") + fixture.file,
                                           static_cast<std::int16_t>(fixture.moNumber)));
        // Scale and cutoff are set before the conversion, so the model is made from a molecule
        // that already has them. The bounds come last because they are computed from that model,
        // with the same scale.
        molecule.setScale(static_cast<float>(scale));
        molecule.setCutoff(3.5f);
        model = toOrbitalModel(molecule);
        bounds = computeGridBounds(model, scale);
    }

    // Members are initialised in the order of declaration, and the molecule's initialiser passes
    // the sink on, so the sink must stay above it.
    QuietSink sink;
    Molecule molecule;
    OrbitalModel model;
    GridBounds bounds;
};

// The largest |psi| at a lattice point: a threshold there, or one float
// either side of it, leaves one point above, or none, or a few.
float largestLatticeMagnitude(const OrbitalModel& model, const GridBounds& b) {
    // Both ends of each range are included, and the sign is dropped, so a deep negative lobe
    // counts as much as a positive one.
    float largest = 0.0f;
    for (std::int32_t z = b.zLow; z <= b.zHigh; ++z)
        for (std::int32_t x = b.xLow; x <= b.xHigh; ++x)
            for (std::int32_t y = b.yLow; y <= b.yHigh; ++y)
                largest = std::max(largest, std::fabs(model.valueAt(static_cast<float>(x), static_cast<float>(y),
                                                                     static_cast<float>(z))));
    return largest;
}

TEST(SlabWalk, EveryFixtureGivesTheLiteralWalksTrianglesWithAndWithoutSkipping) {
    const Fixture fixtures[] = {{"water.mno", 4}, {"formaldehyde.mno", 6}, {"benzene.mno", 15}, {"glycine.mno", 15}};
    for (const Fixture& fixture : fixtures) {
        const FixtureOrbital orbital(fixture, 4);
        const float largest = largestLatticeMagnitude(orbital.model, orbital.bounds);
        // nextafter moves by a single float. For a largest value of 0.25 the neighbours lie about
        // 1.5e-8 below and 3.0e-8 above, so the three thresholds around the maximum tell apart a
        // walk that uses > from one that uses >=, or that rounds a bound the wrong way.
        const float thresholds[] = {0.05f, 0.01f, largest, std::nextafter(largest, 0.0f),
                                    std::nextafter(largest, 1.0f), 0.5f * largest};
        for (const float threshold : thresholds) {
            SurfaceSettings settings;
            settings.threshold = threshold;
            settings.level = 3;
            for (const TriangleFinishing finishing :
                 {TriangleFinishing::CornerNormals, TriangleFinishing::Orientation}) {
                // Walked once for each threshold and finishing, outside the loops over threads and
                // skipping, since neither of those may alter the result.
                RecordingConsumer literal(finishing);
                std::vector<int> literalReports;
                extractIsosurfaceClassic(orbital.model, settings, orbital.bounds, literal,
                                         [&](int p) { literalReports.push_back(p); }, false);
                for (const int threads : {1, 2, 7}) {
                    for (const bool skip : {true, false}) {
                        settings.threads = threads;
                        settings.skipEmptyBlocks = skip;
                        RecordingConsumer consumer(finishing);
                        std::vector<int> reports;
                        extractIsosurface(orbital.model, settings, orbital.bounds, consumer,
                                          [&](int p) { reports.push_back(p); });
                        EXPECT_TRUE(sameTriangles(consumer.triangles, literal.triangles))
                            << fixture.file << " threshold " << threshold << " threads " << threads << " skip "
                            << skip;
                        EXPECT_EQ(reports, literalReports);
                    }
                }
            }
        }
    }
}

// One atom far from the others leaves thousands of empty layers between them,
// which go out as runs that no worker walks: the same triangles and reports
// on any number of threads, and a stop in the middle of a run ends the walk
// at that layer.
TEST(SlabWalk, AnAtomFarFromTheOthersGivesTheLiteralWalksTrianglesOnAnyThreads) {
    FixtureOrbital orbital({"formaldehyde.mno", 6}, 4);
    orbital.model.atoms[0].z += 4000.0f;
    // The bounds stored in the fixture belong to the molecule before the atom was moved, so they
    // have to be computed again from the changed model.
    const GridBounds bounds = computeGridBounds(orbital.model, 4);
    ASSERT_GT(bounds.zHigh - bounds.zLow, 4000);
    SurfaceSettings settings;
    RecordingConsumer literal(TriangleFinishing::Orientation);
    std::vector<int> literalReports;
    extractIsosurfaceClassic(orbital.model, settings, bounds, literal, [&](int p) { literalReports.push_back(p); },
                             true);
    ASSERT_GT(literal.triangles.size(), 100u);
    for (const int threads : {1, 2, 7}) {
        for (const bool skip : {true, false}) {
            settings.threads = threads;
            settings.skipEmptyBlocks = skip;
            RecordingConsumer consumer(TriangleFinishing::Orientation);
            std::vector<int> reports;
            extractIsosurface(orbital.model, settings, bounds, consumer, [&](int p) { reports.push_back(p); });
            EXPECT_TRUE(sameTriangles(consumer.triangles, literal.triangles)) << threads << " threads, skip " << skip;
            EXPECT_EQ(reports, literalReports) << threads << " threads, skip " << skip;
        }
        // Half the height lies in the empty stretch between the far atom and the rest. For a box
        // 4010 layers high the stop would come after report 2005.
        const int stopAt = (bounds.zHigh - bounds.zLow) / 2;
        std::vector<int> reports;
        RecordingConsumer consumer(TriangleFinishing::Orientation);
        settings.threads = threads;
        settings.skipEmptyBlocks = true;
        EXPECT_THROW(extractIsosurface(orbital.model, settings, bounds, consumer, StopAfter{stopAt, &reports}),
                     std::runtime_error);
        EXPECT_EQ(reports, std::vector<int>(literalReports.begin(), literalReports.begin() + stopAt)) << threads;
        // The layers before the stop hold the triangles near the other atoms only.
        ASSERT_FALSE(consumer.triangles.empty());
        // Guards the iterator arithmetic below: the prefix length comes from the stopped walk, so
        // it must not exceed the reference. Being strictly smaller also shows that the far atom's
        // triangles were not handed on.
        ASSERT_LT(consumer.triangles.size(), literal.triangles.size());
        EXPECT_TRUE(sameTriangles(consumer.triangles,
                                  std::vector<SurfaceTriangle>(literal.triangles.begin(),
                                                               literal.triangles.begin() +
                                                                   static_cast<std::ptrdiff_t>(consumer.triangles.size()))))
            << threads;
    }
}

// MOPAC 2016+ runs with atoms the classic model never had: general s, p and d
// shells (PM6 disilane and a halogen molecule), read as the job reads them.
TEST(SlabWalk, GeneralShellsGiveTheLiteralWalksTrianglesWithAndWithoutSkipping) {
    QuietSink sink;
    for (const char* file : {"disilane-pm6.aux", "halo-pm6.aux", "benzyl-uhf.aux"}) {
        const InputDocument document = openInputDocument(std::string(ORBISCRIBE_TEST_DATA "/mopac22/") + file);
        const FrontierLookup homo = lookUpFrontierOrbital(document, FrontierOrbital::Homo, Spin::Alpha);
        // The orbital number is dereferenced two lines on, so a failed lookup has to end the test
        // here, with the reader's own message.
        ASSERT_TRUE(homo.moNumber) << file << ": " << homo.error;
        auto loaded = loadOrbitalModel(document, *homo.moNumber, Spin::Alpha, ParameterChoice{}, sink);
        ASSERT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << file;
        // A reference into the variant: scale and cutoff are set on the loaded model itself, and
        // they must be set before the bounds are computed.
        OrbitalModel& model = std::get<OrbitalModel>(loaded);
        const int scale = 4;
        model.setScale(static_cast<float>(scale));
        model.setCutoff(3.5f);
        const GridBounds bounds = computeGridBounds(model, scale);
        for (const float threshold : {0.05f, 0.02f}) {
            SurfaceSettings settings;
            settings.threshold = threshold;
            for (const TriangleFinishing finishing :
                 {TriangleFinishing::CornerNormals, TriangleFinishing::Orientation}) {
                RecordingConsumer literal(finishing);
                extractIsosurfaceClassic(model, settings, bounds, literal, nullptr, false);
                for (const int threads : {1, 2}) {
                    for (const bool skip : {true, false}) {
                        settings.threads = threads;
                        settings.skipEmptyBlocks = skip;
                        RecordingConsumer consumer(finishing);
                        const SurfaceSummary summary = extractIsosurface(model, settings, bounds, consumer, nullptr);
                        // The count in the summary is checked against the list the reference
                        // consumer gathered, so a miscount fails even if the triangles themselves
                        // are right.
                        EXPECT_EQ(summary.triangleCount, literal.triangles.size());
                        EXPECT_TRUE(sameTriangles(consumer.triangles, literal.triangles))
                            << file << " threshold " << threshold << " threads " << threads << " skip " << skip;
                    }
                }
            }
        }
    }
}

// An empty surface reports the largest lattice magnitude as the classic walk
// does, whether the tiles are passed over or not.
TEST(SlabWalk, AnEmptySurfaceReportsTheLargestLatticeMagnitude) {
    const FixtureOrbital orbital(Fixture{"benzene.mno", 15}, 4);
    SurfaceSettings settings;
    // Chosen to lie above the orbital's values everywhere on the lattice; the assertion of zero
    // triangles below confirms that it does.
    settings.threshold = 5.0f;
    RecordingConsumer literal(TriangleFinishing::Orientation);
    const SurfaceSummary expected = extractIsosurfaceClassic(orbital.model, settings, orbital.bounds, literal, nullptr, true);
    ASSERT_EQ(expected.triangleCount, 0u);
    // Without this, two walks that both reported 0 would agree and prove nothing.
    ASSERT_GT(expected.largestMagnitude, 0.1f);
    for (const bool skip : {true, false}) {
        settings.skipEmptyBlocks = skip;
        RecordingConsumer consumer(TriangleFinishing::Orientation);
        const SurfaceSummary summary = extractIsosurface(orbital.model, settings, orbital.bounds, consumer, nullptr);
        EXPECT_EQ(summary.triangleCount, 0u);
        // Exact equality, not a tolerance: passing over a tile must not lose the largest value if
        // that tile holds it.
        EXPECT_EQ(summary.largestMagnitude, expected.largestMagnitude) << skip;
    }
}

} // namespace
} // namespace orbiscribe
