#include "outputs/CubeWriter.h"

#include "ExchangeTestSupport.h"
#include "orbital/OrbitalModel.h"
#include "surface/GridBounds.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace orbiscribe {
namespace {

// A cube file read back as the format describes it, independently of the writer.
struct ReadCube {
    int atomCount = 0;
    double origin[3] = {};
    long long counts[3] = {};
    double axes[3][3] = {};
    std::vector<std::array<double, 5>> atoms;
    int orbital = 0;
    std::vector<double> values;
    bool linesWellFormed = true;
};

ReadCube readCube(const std::string& text)
{
    ReadCube cube;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    in >> cube.atomCount >> cube.origin[0] >> cube.origin[1] >> cube.origin[2];
    std::getline(in, line);
    for (int axis = 0; axis < 3; ++axis)
        in >> cube.counts[axis] >> cube.axes[axis][0] >> cube.axes[axis][1] >> cube.axes[axis][2];
    for (int atom = 0; atom < std::abs(cube.atomCount); ++atom) {
        std::array<double, 5> a{};
        for (double& field : a)
            in >> field;
        cube.atoms.push_back(a);
    }
    int orbitalCount = 0;
    in >> orbitalCount >> cube.orbital;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // At most six fields of 13 characters.
        if (line.empty() || line.size() % 13 != 0 || line.size() > 6 * 13)
            cube.linesWellFormed = false;
        std::istringstream fields(line);
        for (double value; fields >> value;)
            cube.values.push_back(value);
    }
    return cube;
}

TEST(CubeWriterTest, ValueTextIsPrintfsThirteenFiveE)
{
    std::setlocale(LC_NUMERIC, "C");
    for (const float value : {0.0f, 1.0f, -1.5f, 0.0123456789f, -9.999996e-7f, 1e-30f, 3.4e38f, 5e-5f, -0.0f}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%13.5E", static_cast<double>(value));
        EXPECT_EQ(cubeValueText(value), expected) << value;
    }
}

TEST(CubeWriterTest, HeaderAndValuesAgreeWithTheModel)
{
    constexpr int scale = 4;
    const OrbitalModel model = fixtureModel("formaldehyde.mno", 6, scale);
    const GridBounds bounds = computeGridBounds(model, scale);
    std::ostringstream out;
    OrbitalDescription description;
    description.moNumber = 6;
    writeCube(out, model, bounds, scale, description, [](int) {});
    const ReadCube cube = readCube(out.str());

    ASSERT_EQ(cube.atomCount, -4);
    EXPECT_EQ(cube.orbital, 6);
    EXPECT_TRUE(cube.linesWellFormed);
    // Formaldehyde's atoms in the fixture's order: C, O, H, H.
    const double expectedNumbers[4] = {6, 8, 1, 1};
    const double bohr = 0.52918;
    for (int atom = 0; atom < 4; ++atom) {
        const auto& a = cube.atoms[static_cast<std::size_t>(atom)];
        EXPECT_EQ(a[0], expectedNumbers[atom]);
        const OrbitalModel::Atom& m = model.atoms[static_cast<std::size_t>(atom)];
        EXPECT_NEAR(a[2] * bohr * scale, m.x, 1e-4);
        EXPECT_NEAR(a[3] * bohr * scale, m.y, 1e-4);
        EXPECT_NEAR(a[4] * bohr * scale, m.z, 1e-4);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cube.axes[axis][k], axis == k ? 1.0 / (scale * bohr) : 0.0, 1e-6);
    }
    EXPECT_EQ(cube.counts[0], bounds.xHigh - bounds.xLow + 1);
    EXPECT_EQ(cube.counts[1], bounds.yHigh - bounds.yLow + 1);
    EXPECT_EQ(cube.counts[2], bounds.zHigh - bounds.zLow + 1);
    ASSERT_EQ(static_cast<long long>(cube.values.size()), cube.counts[0] * cube.counts[1] * cube.counts[2]);

    // Sample points: the position the header gives, turned back into grid
    // units, evaluated by the model. x outermost, z innermost.
    int compared = 0;
    for (long long i = 0; i < cube.counts[0]; i += 3) {
        for (long long j = 0; j < cube.counts[1]; j += 5) {
            for (long long k = 0; k < cube.counts[2]; k += 2) {
                const double x = (cube.origin[0] + i * cube.axes[0][0]) * bohr * scale;
                const double y = (cube.origin[1] + j * cube.axes[1][1]) * bohr * scale;
                const double z = (cube.origin[2] + k * cube.axes[2][2]) * bohr * scale;
                const float expected = model.valueAt(static_cast<float>(std::round(x)), static_cast<float>(std::round(y)),
                                                     static_cast<float>(std::round(z)));
                const double written = cube.values[static_cast<std::size_t>((i * cube.counts[1] + j) * cube.counts[2] + k)];
                EXPECT_NEAR(written, expected, 1e-5 * std::fabs(expected) + 1e-30) << i << ' ' << j << ' ' << k;
                EXPECT_NEAR(x, std::round(x), 1e-3);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
    double largest = 0.0;
    for (const double v : cube.values)
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.05) << "the HOMO reaches the default threshold somewhere";
}

// The values, x outermost and z innermost, each z row six to a line, as the
// model gives them at every point: the cube written on any number of threads,
// each plane from the atoms near each tile only, holds exactly this text.
TEST(CubeWriterTest, ValuesAreTheModelsAtEveryPointOnAnyNumberOfThreads)
{
    constexpr int scale = 3;
    for (const char* file : {"water.mno", "glycine.mno"}) {
        const OrbitalModel model = fixtureModel(file, 4, scale);
        GridBounds bounds = computeGridBounds(model, scale);
        // Wider than the cutoff reaches, so that whole tiles hold no atom.
        bounds.xLow -= 4 * scale;
        bounds.zHigh += 5 * scale;
        std::string expected;
        for (std::int32_t x = bounds.xLow; x <= bounds.xHigh; ++x)
            for (std::int32_t y = bounds.yLow; y <= bounds.yHigh; ++y)
                for (std::int32_t z = bounds.zLow; z <= bounds.zHigh; ++z) {
                    expected += cubeValueText(model.valueAt(float(x), float(y), float(z)));
                    if ((z - bounds.zLow + 1) % 6 == 0 || z == bounds.zHigh)
                        expected += '\n';
                }
        for (const int threads : {1, 2, 3}) {
            std::ostringstream out;
            int reports = 0;
            writeCube(out, model, bounds, scale, OrbitalDescription{}, [&reports](int) { ++reports; }, threads);
            const std::string text = out.str();
            ASSERT_GE(text.size(), expected.size());
            EXPECT_TRUE(text.ends_with(expected)) << file << " on " << threads << " threads";
            EXPECT_EQ(reports, bounds.xHigh - bounds.xLow + 1);
        }
    }
}

// A Gaussian orbital (Psi4's water, cc-pVTZ, s to f) on a lattice whose
// origin lies between the lattice points of its scale, as a Psi4 cube's
// does: the header gives that origin, the values come row by row from the
// per-axis factors, the same text on any number of threads, and within 1e-6
// of the largest |psi| of the values computed one by one (every value exact).
TEST(CubeWriterTest, GaussianRowsOnALatticeOfItsOwnAgreeWithTheExactValues)
{
    constexpr int scale = 5;
    const InputDocument document =
        openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/gto/psi4/water-tz-pure/water-tz-pure.molden");
    SilentWarnings warnings;
    auto loaded = loadOrbitalModel(document, 5, Spin::Alpha, {}, warnings);
    ASSERT_TRUE(std::holds_alternative<OrbitalModel>(loaded));
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(static_cast<float>(scale));
    model.setCutoffFromReach();
    CubeLattice lattice;
    const double low[3] = {-12.37, -11.61, -13.05};
    for (int axis = 0; axis < 3; ++axis) {
        lattice.low[axis] = low[axis];
        lattice.counts[axis] = 24 + axis;
    }
    OrbitalDescription description;
    description.moNumber = 5;
    std::string texts[3];
    for (const int threads : {1, 3}) {
        std::ostringstream out;
        writeCube(out, model, lattice, scale, description, [](int) {}, threads);
        texts[threads == 1 ? 0 : 1] = out.str();
    }
    EXPECT_EQ(texts[0], texts[1]) << "the same text on 1 and 3 threads";
    lattice.exactValues = true;
    std::ostringstream exact;
    writeCube(exact, model, lattice, scale, description, [](int) {}, 2);
    texts[2] = exact.str();

    const ReadCube rows = readCube(texts[0]);
    const ReadCube reference = readCube(texts[2]);
    const double step = 1.0 / (scale * 0.529177210903);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(rows.origin[axis], low[axis] * step, 5.1e-7);
        EXPECT_EQ(rows.counts[axis], 24 + axis);
    }
    EXPECT_TRUE(rows.linesWellFormed);
    ASSERT_EQ(rows.values.size(), static_cast<std::size_t>(24 * 25 * 26));
    ASSERT_EQ(reference.values.size(), rows.values.size());
    double largest = 0.0;
    double worst = 0.0;
    for (std::size_t n = 0; n < rows.values.size(); ++n) {
        largest = std::max(largest, std::fabs(reference.values[n]));
        worst = std::max(worst, std::fabs(rows.values[n] - reference.values[n]));
    }
    EXPECT_GT(largest, 0.05) << "the lattice holds the HOMO's lobes";
    EXPECT_LE(worst, 1e-6 * largest);
}

// Counts the bytes and forgets them.
class CountingBuffer : public std::streambuf {
public:
    long long count = 0;

protected:
    int_type overflow(int_type ch) override
    {
        ++count;
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += n;
        return n;
    }
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(CubeWriterTest, MemoryStaysBoundedAtScale100)
{
    constexpr int scale = 100;
    const OrbitalModel model = fixtureModel("water.mno", 4, scale);
    const GridBounds bounds = computeGridBounds(model, scale);
    const long long points = (static_cast<long long>(bounds.xHigh) - bounds.xLow + 1) *
                             (bounds.yHigh - bounds.yLow + 1) * (bounds.zHigh - bounds.zLow + 1);
    ASSERT_GT(points, 40'000'000) << "a lattice whose values alone would take 160 MB as floats";

    CountingBuffer counter;
    std::ostream out(&counter);
    const long before = peakKilobytes();
    int planes = 0;
    writeCube(out, model, bounds, scale, OrbitalDescription{}, [&planes](int) { ++planes; });
    const long grownKilobytes = peakKilobytes() - before;

    EXPECT_GE(counter.count, points * 13);
    EXPECT_EQ(planes, bounds.xHigh - bounds.xLow + 1);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps shadow memory and a history for every thread, so
    // the peak measures the sanitizer rather than the writer.
    (void)grownKilobytes;
#else
    EXPECT_LT(grownKilobytes, 16 * 1024) << "the writer holds one z row, not the lattice";
#endif
}

} // namespace
} // namespace orbiscribe
