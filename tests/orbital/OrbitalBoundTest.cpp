#include "orbital/OrbitalBound.h"

#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace orbiscribe {
namespace {

using AtomKind = OrbitalModel::AtomKind;

// Adds a General atom with the given shells (n, l, zeta) and coefficients
// drawn from `random`, each between -1 and 1.
void addGeneralAtom(OrbitalModel& model, float x, float y, float z,
                    const std::vector<std::array<float, 3>>& shells, std::mt19937& random)
{
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    OrbitalModel::Atom atom;
    atom.x = x;
    atom.y = y;
    atom.z = z;
    atom.kind = AtomKind::General;
    atom.firstShell = static_cast<std::uint32_t>(model.shells.size());
    atom.shellCount = static_cast<std::uint32_t>(shells.size());
    for (const auto& [n, l, zeta] : shells) {
        OrbitalModel::Shell shell;
        shell.principalQuantumNumber = static_cast<std::int32_t>(n);
        shell.angularMomentum = static_cast<std::int32_t>(l);
        shell.zeta = zeta;
        shell.norm = 0.3 + zeta;
        shell.firstCoefficient = static_cast<std::uint32_t>(model.coefficients.size());
        for (int k = 0; k < 2 * shell.angularMomentum + 1; ++k)
            model.coefficients.push_back(coefficient(random));
        model.shells.push_back(shell);
    }
    model.atoms.push_back(atom);
}

void addClassicAtom(OrbitalModel& model, AtomKind kind, float x, float y, float z, std::mt19937& random)
{
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    OrbitalModel::Atom atom;
    atom.x = x;
    atom.y = y;
    atom.z = z;
    atom.kind = kind;
    atom.coefS = coefficient(random);
    atom.coefPx = coefficient(random);
    atom.coefPy = coefficient(random);
    atom.coefPz = coefficient(random);
    atom.zetaS = 1.8f;
    atom.zetaP = 1.6f;
    atom.normS = 1.1f;
    atom.normP = 2.3f;
    model.atoms.push_back(atom);
}

// Every kind of atom and shell the model evaluates, at one grid unit per
// Angstrom; with `ownReaches`, three of the atoms are left out beyond their
// own reach, inside the cutoff.
OrbitalModel mixedModel(float cutoff, bool ownReaches = false)
{
    std::mt19937 random(7);
    OrbitalModel model;
    addClassicAtom(model, AtomKind::ClassicS, 0.0f, 0.0f, 0.0f, random);
    addClassicAtom(model, AtomKind::ClassicSP, 1.4f, 0.3f, -0.2f, random);
    addGeneralAtom(model, -1.1f, 0.8f, 0.5f, {{3, 0, 1.2f}, {3, 1, 1.1f}, {3, 2, 0.9f}}, random);
    addGeneralAtom(model, 0.4f, -1.3f, 1.0f, {{4, 1, 1.4f}, {4, 2, 1.0f}, {1, 0, 2.0f}}, random);
    model.setCutoff(cutoff);
    if (ownReaches) {
        model.atoms[0].reachSquared = 1.2f * 1.2f;
        model.atoms[1].reachSquared = 2.6f * 2.6f;
        model.atoms[3].reachSquared = 1.9f * 1.9f;
    }
    return model;
}

// The largest |valueAt| at the corners, on a 7 x 7 x 7 grid and at random
// points of the box; also checks there that the reaching atoms alone give
// the same floats.
double largestSampled(const OrbitalModel& model, const double low[3], const double high[3],
                      const std::vector<std::int32_t>& reaching, std::mt19937& random)
{
    double largest = 0.0;
    const auto visit = [&](double fx, double fy, double fz) {
        const float x = static_cast<float>(low[0] + fx * (high[0] - low[0]));
        const float y = static_cast<float>(low[1] + fy * (high[1] - low[1]));
        const float z = static_cast<float>(low[2] + fz * (high[2] - low[2]));
        if (x < low[0] || x > high[0] || y < low[1] || y > high[1] || z < low[2] || z > high[2])
            return;
        const float value = model.valueAt(x, y, z);
        EXPECT_EQ(model.valueFromAtoms(reaching.data(), reaching.size(), x, y, z), value);
        largest = std::max(largest, std::fabs(static_cast<double>(value)));
    };
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j)
            for (int k = 0; k <= 6; ++k)
                visit(i / 6.0, j / 6.0, k / 6.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n)
        visit(unit(random), unit(random), unit(random));
    return largest;
}

TEST(OrbitalBound, NoValueInABoxExceedsItsBound)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> corner(-5.0, 5.0);
    std::uniform_real_distribution<double> size(0.0, 2.5);
    int skippable = 0;
    for (const auto& [cutoff, ownReaches] :
         {std::pair{1.5f, false}, std::pair{3.5f, false}, std::pair{20.0f, false}, std::pair{20.0f, true}}) {
        const OrbitalModel model = mixedModel(cutoff, ownReaches);
        for (int box = 0; box < 300; ++box) {
            const double low[3] = {corner(random), corner(random), corner(random)};
            const double high[3] = {low[0] + size(random), low[1] + size(random), box % 5 == 0 ? low[2] : low[2] + size(random)};
            std::vector<std::int32_t> reaching;
            const double bound = orbitalMagnitudeBound(model, low, high, reaching);
            ASSERT_TRUE(std::is_sorted(reaching.begin(), reaching.end()));
            const double largest = largestSampled(model, low, high, reaching, random);
            ASSERT_LE(largest, bound) << "cutoff " << cutoff << " box " << box;
            skippable += bound < 0.01 ? 1 : 0;
        }
    }
    // The bound is of use: many far boxes fall below a common threshold.
    EXPECT_GT(skippable, 60);
}

TEST(OrbitalBound, NoValueInABoxStraysFurtherFromTheCentreValueThanTheSlopeAllows)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> corner(-4.0, 4.0);
    std::uniform_real_distribution<double> size(0.0, 0.4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int decisive = 0;
    for (const auto& [cutoff, ownReaches] :
         {std::pair{1.5f, false}, std::pair{3.5f, false}, std::pair{20.0f, false}, std::pair{20.0f, true}}) {
        const OrbitalModel model = mixedModel(cutoff, ownReaches);
        for (int box = 0; box < 300; ++box) {
            const double low[3] = {corner(random), corner(random), corner(random)};
            const double high[3] = {low[0] + size(random), low[1] + size(random), low[2] + size(random)};
            std::vector<std::int32_t> reaching;
            const OrbitalBoxBound bound = orbitalBoxBound(model, low, high, reaching);
            ASSERT_TRUE(std::isfinite(bound.slope) && std::isfinite(bound.jump));
            const float cx = static_cast<float>(0.5 * (low[0] + high[0]));
            const float cy = static_cast<float>(0.5 * (low[1] + high[1]));
            const float cz = static_cast<float>(0.5 * (low[2] + high[2]));
            const double centre = std::fabs(static_cast<double>(model.valueAt(cx, cy, cz)));
            for (int n = 0; n < 300; ++n) {
                const float x = static_cast<float>(low[0] + unit(random) * (high[0] - low[0]));
                const float y = static_cast<float>(low[1] + unit(random) * (high[1] - low[1]));
                const float z = static_cast<float>(low[2] + unit(random) * (high[2] - low[2]));
                const double distance = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
                const double value = std::fabs(static_cast<double>(model.valueAt(x, y, z)));
                const double spread = bound.slope * distance + bound.jump;
                ASSERT_GE(value, centre - spread) << "cutoff " << cutoff << " box " << box;
                ASSERT_LE(value, centre + spread) << "cutoff " << cutoff << " box " << box;
            }
            const double reach = 0.5 * std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                                                 (high[1] - low[1]) * (high[1] - low[1]) +
                                                 (high[2] - low[2]) * (high[2] - low[2]));
            decisive += bound.slope * reach + bound.jump < 0.5 * centre ? 1 : 0;
        }
    }
    // Often tight enough to keep a whole box within half its centre value.
    EXPECT_GT(decisive, 10);
}

TEST(OrbitalBound, RadialFactorIsBoundedAtItsPeakInsideTheRange)
{
    // A 3s function, r^2 e^(-zeta r), peaks at r = 2 / zeta = 2; the box runs
    // from r = 1 to r = 4 along x, so both ends lie well below the peak value.
    std::mt19937 random(3);
    OrbitalModel model;
    addGeneralAtom(model, 0.0f, 0.0f, 0.0f, {{3, 0, 1.0f}}, random);
    model.setCutoff(100.0f);
    const double low[3] = {1.0, 0.0, 0.0};
    const double high[3] = {4.0, 0.0, 0.0};
    std::vector<std::int32_t> reaching;
    const double bound = orbitalMagnitudeBound(model, low, high, reaching);
    const double peak = std::fabs(static_cast<double>(model.valueAt(2.0f, 0.0f, 0.0f)));
    EXPECT_GE(bound, peak);
    EXPECT_LT(bound, peak * 1.001);
}

TEST(OrbitalBound, AtomsBeyondTheCutoffOfTheWholeBoxAreLeftOut)
{
    std::mt19937 random(5);
    OrbitalModel model;
    addClassicAtom(model, AtomKind::ClassicSP, 0.0f, 0.0f, 0.0f, random);
    addClassicAtom(model, AtomKind::ClassicSP, 10.0f, 0.0f, 0.0f, random);
    model.setCutoff(3.0f);
    struct Case {
        double lowX, highX;
        std::vector<std::int32_t> reaching;
        bool ownReach = false; // the second atom left out beyond 1.5
    };
    for (const Case& c : {Case{-1.0, 1.0, {0}}, Case{4.0, 5.0, {}}, Case{2.5, 7.5, {0, 1}}, Case{8.0, 9.0, {1}},
                          Case{2.5, 7.5, {0}, true}, Case{8.0, 9.0, {1}, true}, Case{7.0, 8.4, {}, true}}) {
        model.atoms[1].reachSquared = c.ownReach ? 1.5f * 1.5f : INFINITY;
        const double low[3] = {c.lowX, 0.0, 0.0};
        const double high[3] = {c.highX, 0.0, 0.0};
        std::vector<std::int32_t> reaching;
        const double bound = orbitalMagnitudeBound(model, low, high, reaching);
        EXPECT_EQ(reaching, c.reaching) << c.lowX << " " << c.ownReach;
        if (c.reaching.empty()) {
            EXPECT_EQ(bound, 0.0);
        }
    }
}

// Among the float subnormals each addition rounds by up to 2^-150 whatever
// the terms, more than any relative allowance: far from the atoms a value of
// 2^-149 stands where the terms add up to less.
TEST(OrbitalBound, SubnormalValuesStayWithinTheBound)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> corner(-6.0, 6.0);
    std::uniform_real_distribution<double> size(0.0, 2.0);
    // One s atom, whose one term the bound follows closely, and every kind.
    OrbitalModel lone;
    addClassicAtom(lone, AtomKind::ClassicS, 0.0f, 0.0f, 0.0f, random);
    lone.setCutoff(20.0f);
    for (OrbitalModel model : {lone, mixedModel(20.0f)}) {
        for (OrbitalModel::Atom& atom : model.atoms) {
            atom.coefS *= 3e-44f;
            atom.coefPx *= 3e-44f;
            atom.coefPy *= 3e-44f;
            atom.coefPz *= 3e-44f;
        }
        for (float& c : model.coefficients)
            c *= 3e-44f;
        for (int box = 0; box < 600; ++box) {
            // Every other box a single point, where the bound is at its tightest;
            // corners that are floats, so that a point box holds a sample.
            const double grow = box % 2 == 0 ? 0.0 : 1.0;
            const auto floatCorner = [&] { return static_cast<double>(static_cast<float>(corner(random))); };
            const double low[3] = {floatCorner(), floatCorner(), floatCorner()};
            const double high[3] = {low[0] + grow * size(random), low[1] + grow * size(random),
                                    low[2] + grow * size(random)};
            std::vector<std::int32_t> reaching;
            const double bound = orbitalMagnitudeBound(model, low, high, reaching);
            ASSERT_LE(largestSampled(model, low, high, reaching, random), bound)
                << model.atoms.size() << " atoms, box " << box;
        }
    }
}

// Where the proof's premises fail, every atom may reach the box and nothing
// is bounded, so that the walk evaluates each point exactly: a cutoff whose
// square is no finite float, and boxes beyond 2^23 grid units, where the
// floats the walk samples at are no longer the box's whole numbers.
TEST(OrbitalBound, WhereThePremisesFailEveryAtomReachesAndNothingIsBounded)
{
    struct Case {
        const char* what;
        float cutoff;
        double lowZ, highZ;
    };
    const double far = std::ldexp(1.0, 23);
    for (const Case& c : {Case{"cutoff squared beyond the floats", 2e19f, 0.0, 1.0},
                          Case{"box beyond 2^23", 3.5f, far, far + 16.0},
                          Case{"box below -2^23", 3.5f, -far - 16.0, -far + 4.0}}) {
        OrbitalModel model = mixedModel(c.cutoff);
        // The atoms sit where the box is, so that all of them could be in reach.
        for (OrbitalModel::Atom& atom : model.atoms)
            atom.z += static_cast<float>(c.lowZ);
        const double low[3] = {-20.0, -20.0, c.lowZ};
        const double high[3] = {20.0, 20.0, c.highZ};
        std::vector<std::int32_t> reaching{5};
        std::vector<double> parts;
        const OrbitalBoxBound bound = orbitalBoxBound(model, low, high, reaching, &parts);
        EXPECT_EQ(reaching, (std::vector<std::int32_t>{0, 1, 2, 3})) << c.what;
        EXPECT_EQ(parts.size(), reaching.size()) << c.what;
        EXPECT_TRUE(std::isinf(bound.magnitude) && std::isinf(bound.slope) && std::isinf(bound.jump)) << c.what;
    }
    // Just within: bounded.
    const OrbitalModel model = mixedModel(3.5f);
    const double low[3] = {far - 64.0, 0.0, 0.0};
    const double high[3] = {far - 1.0, 1.0, 1.0};
    std::vector<std::int32_t> reaching;
    EXPECT_EQ(orbitalMagnitudeBound(model, low, high, reaching), 0.0);
    EXPECT_TRUE(reaching.empty());
}

TEST(OrbitalBound, NumbersItCannotBoundGiveInfinity)
{
    std::mt19937 random(5);
    OrbitalModel model = mixedModel(3.5f);
    model.atoms[1].coefPx = std::numeric_limits<float>::quiet_NaN();
    const double low[3] = {0.0, 0.0, 0.0};
    const double high[3] = {1.0, 1.0, 1.0};
    std::vector<std::int32_t> reaching;
    EXPECT_EQ(orbitalMagnitudeBound(model, low, high, reaching), std::numeric_limits<double>::infinity());
}

} // namespace
} // namespace orbiscribe
