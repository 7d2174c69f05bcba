#include "orbital/OrbitalModel.h"
#include "orbital/SlaterNormalisation.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace orbiscribe {
namespace {

constexpr double pi = 3.14159265358979323846;

// One atom at the origin with one shell (n, l) of exponent zeta (per bohr),
// whose orbital is the single function `function` (0 .. 2l) of that shell.
// Built in Angstrom and scaled by 1, so lengths stay Angstrom.
OrbitalModel oneFunction(int n, int l, double zetaPerBohr, int function)
{
    OrbitalModel model;
    model.elementSymbols = {"X"};
    OrbitalModel::Atom atom;
    atom.kind = OrbitalModel::AtomKind::General;
    atom.shellCount = 1;
    model.atoms.push_back(atom);
    OrbitalModel::Shell shell;
    shell.principalQuantumNumber = n;
    shell.angularMomentum = l;
    shell.zeta = static_cast<float>(zetaPerBohr / bohrRadiusAngstrom);
    shell.norm = generalSlaterNorm(n, l, zetaPerBohr) / std::pow(double{bohrRadiusAngstrom}, n - 1);
    model.shells.push_back(shell);
    for (int k = 0; k < 2 * l + 1; ++k)
        model.coefficients.push_back(k == function ? 1.0f : 0.0f);
    model.setScale(1.0f);
    model.setCutoff(1000.0f);
    return model;
}

// The integral over all space of f(a) f(b), in bohr^3: Simpson in r, Gauss-
// Legendre in cos(theta) and the trapezoid rule in phi, which are exact for
// the angular polynomials of s, p and d functions.
template <class F, class G>
double overlap(const F& a, const G& b, double reachAngstrom)
{
    constexpr int thetaPoints = 12;
    constexpr int phiPoints = 24;
    constexpr int radialIntervals = 1200;
    // Gauss-Legendre nodes on [-1, 1] by Newton iteration.
    std::array<double, thetaPoints> node{};
    std::array<double, thetaPoints> weight{};
    for (int i = 0; i < thetaPoints; ++i) {
        double x = std::cos(pi * (i + 0.75) / (thetaPoints + 0.5));
        double derivative = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0;
            double p1 = x;
            for (int k = 2; k <= thetaPoints; ++k) {
                const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = thetaPoints * (x * p1 - p0) / (x * x - 1.0);
            x -= p1 / derivative;
        }
        node[static_cast<std::size_t>(i)] = x;
        weight[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - x * x) * derivative * derivative);
    }
    const double h = reachAngstrom / radialIntervals;
    double total = 0.0;
    for (int k = 1; k <= radialIntervals; ++k) {
        const double r = k * h;
        const double simpson = (k == radialIntervals) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
        double shell = 0.0;
        for (int i = 0; i < thetaPoints; ++i) {
            const double cosTheta = node[static_cast<std::size_t>(i)];
            const double sinTheta = std::sqrt(1.0 - cosTheta * cosTheta);
            for (int j = 0; j < phiPoints; ++j) {
                const double phi = 2.0 * pi * j / phiPoints;
                const auto x = static_cast<float>(r * sinTheta * std::cos(phi));
                const auto y = static_cast<float>(r * sinTheta * std::sin(phi));
                const auto z = static_cast<float>(r * cosTheta);
                shell += weight[static_cast<std::size_t>(i)] * (2.0 * pi / phiPoints) *
                         static_cast<double>(a.valueAt(x, y, z)) * static_cast<double>(b.valueAt(x, y, z));
            }
        }
        total += simpson * r * r * shell;
    }
    const double a0 = bohrRadiusAngstrom;
    return total * h / 3.0 / (a0 * a0 * a0);
}

struct ShellCase {
    int n;
    int l;
    double zeta;
};

TEST(OrbitalModel, EveryShellFunctionIsNormalised)
{
    for (const ShellCase c : {ShellCase{1, 0, 1.2}, ShellCase{2, 0, 1.8}, ShellCase{2, 1, 1.7}, ShellCase{3, 0, 2.2},
                              ShellCase{3, 1, 1.8}, ShellCase{3, 2, 1.3}, ShellCase{4, 0, 3.0}, ShellCase{4, 1, 2.0},
                              ShellCase{4, 2, 1.5}, ShellCase{5, 1, 2.1}}) {
        for (int function = 0; function < 2 * c.l + 1; ++function) {
            const OrbitalModel model = oneFunction(c.n, c.l, c.zeta, function);
            const double reach = 40.0 * bohrRadiusAngstrom * c.n / c.zeta;
            EXPECT_NEAR(overlap(model, model, reach), 1.0, 2e-5)
                << "n " << c.n << " l " << c.l << " function " << function;
        }
    }
}

TEST(OrbitalModel, FunctionsOfOneAtomAreOrthogonal)
{
    // s, p and d of one n = 3 atom: nine functions, each pair orthogonal.
    std::vector<OrbitalModel> functions;
    for (const ShellCase c : {ShellCase{3, 0, 1.9}, ShellCase{3, 1, 1.6}, ShellCase{3, 2, 1.3}})
        for (int function = 0; function < 2 * c.l + 1; ++function)
            functions.push_back(oneFunction(c.n, c.l, c.zeta, function));
    const double reach = 40.0 * bohrRadiusAngstrom * 3 / 1.3;
    for (std::size_t a = 0; a < functions.size(); ++a)
        for (std::size_t b = a + 1; b < functions.size(); ++b)
            EXPECT_NEAR(overlap(functions[a], functions[b], reach), 0.0, 1e-6) << a << " with " << b;
}

TEST(OrbitalModel, ClassicFactorsAreTheNormalisedOnesWithTheClassicPi)
{
    // The classic 1s, 2s and 2p factors equal the general ones up to the
    // single-precision pi and the float they are stored in.
    for (const double zeta : {0.967807, 1.565085, 3.796544}) {
        EXPECT_NEAR(classicNorm1s(zeta), generalSlaterNorm(1, 0, zeta), 2e-6 * generalSlaterNorm(1, 0, zeta));
        const double a0 = bohrRadiusAngstrom;
        EXPECT_NEAR(classicNorm2sPerAngstrom(zeta) * a0, generalSlaterNorm(2, 0, zeta),
                    2e-6 * generalSlaterNorm(2, 0, zeta));
        EXPECT_NEAR(classicNorm2pPerAngstrom(zeta) * a0, generalSlaterNorm(2, 1, zeta),
                    2e-6 * generalSlaterNorm(2, 1, zeta));
    }
}

TEST(OrbitalModel, DFunctionsPointWhereTheirNamesSay)
{
    // Unit coefficients, points at 1 Angstrom: the sign pattern of each real d function.
    struct Probe {
        int function;
        std::array<float, 3> at;
        int sign;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    for (const Probe p : {Probe{0, {1, 0, 0}, 1}, Probe{0, {0, 1, 0}, -1}, Probe{1, {s, 0, s}, 1},
                          Probe{1, {s, 0, -s}, -1}, Probe{2, {0, 0, 1}, 1}, Probe{2, {1, 0, 0}, -1},
                          Probe{3, {0, s, s}, 1}, Probe{3, {0, s, -s}, -1}, Probe{4, {s, s, 0}, 1},
                          Probe{4, {s, -s, 0}, -1}}) {
        const OrbitalModel model = oneFunction(3, 2, 1.5, p.function);
        const float value = model.valueAt(p.at[0], p.at[1], p.at[2]);
        EXPECT_EQ(value > 0.0f ? 1 : -1, p.sign) << "function " << p.function;
        EXPECT_EQ(model.valueAt(p.at[0], p.at[1], p.at[2]) == 0.0f, false);
    }
    // d(z2) along z is twice as large as along x, with the opposite sign.
    const OrbitalModel z2 = oneFunction(3, 2, 1.5, 2);
    EXPECT_NEAR(z2.valueAt(0, 0, 1) / z2.valueAt(1, 0, 0), -2.0, 1e-6);
}

TEST(OrbitalModel, NothingBeyondTheCutoff)
{
    OrbitalModel model = oneFunction(3, 1, 1.5, 0);
    model.setCutoff(2.0f);
    EXPECT_NE(model.valueAt(1.9f, 0, 0), 0.0f);
    EXPECT_EQ(model.valueAt(2.0f, 0, 0), 0.0f);
}

// An atom's reach: beyond it the atom adds less than the precision anywhere,
// and for s and p functions (whose envelope is met along their axis) not much
// closer in. The 1s reach by hand: sqrt(zeta^3 / pi) exp(-zeta r) = 1e-10 at
// r = ln(sqrt(zeta^3 / pi) / 1e-10) / zeta bohr.
TEST(OrbitalModel, SlaterReachEndsWhereTheAtomAddsNothingThatCounts)
{
    const double a0 = bohrRadiusAngstrom;
    EXPECT_NEAR(oneFunction(1, 0, 1.0, 0).slaterReach(oneFunction(1, 0, 1.0, 0).atoms[0]),
                std::log(std::sqrt(1.0 / pi) / 1e-10) * a0, 1e-3);
    EXPECT_NEAR(oneFunction(1, 0, 2.0, 0).slaterReach(oneFunction(1, 0, 2.0, 0).atoms[0]),
                std::log(std::sqrt(8.0 / pi) / 1e-10) / 2.0 * a0, 1e-3);
    struct Case {
        int n, l;
        double zeta;
        int function;
        float direction[3]; // where the function is largest
        bool tight;         // the envelope is met there
    };
    const Case cases[] = {
        {2, 0, 1.6, 0, {1, 0, 0}, true},  {2, 1, 1.6, 0, {1, 0, 0}, true},  {3, 1, 1.3, 2, {0, 0, 1}, true},
        {3, 0, 1.3, 0, {0, 1, 0}, true},  {3, 2, 1.5, 4, {0.7071f, 0.7071f, 0}, false},
        {4, 1, 1.1, 1, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " l " << c.l << " zeta " << c.zeta);
        const OrbitalModel model = oneFunction(c.n, c.l, c.zeta, c.function);
        const double reach = model.slaterReach(model.atoms[0]);
        ASSERT_TRUE(std::isfinite(reach));
        const auto at = [&](double r) {
            return std::fabs(model.valueAt(static_cast<float>(r * c.direction[0]), static_cast<float>(r * c.direction[1]),
                                           static_cast<float>(r * c.direction[2])));
        };
        for (double beyond : {1.0, 1.01, 1.5, 2.0})
            EXPECT_LT(at(reach * beyond), 1e-10 * (1 + 1e-5)); // the float point and value rounded
        if (c.tight) {
            EXPECT_GT(at(reach * 0.98), 1e-10);
        }
    }
    // The model's cutoff from its atoms' reaches, scaled with the lattice.
    OrbitalModel scaled = oneFunction(2, 1, 1.6, 0);
    const double reach = scaled.slaterReach(scaled.atoms[0]);
    scaled.setCutoffFromReach();
    EXPECT_NEAR(std::sqrt(scaled.cutoffSquared), reach, 1e-4 * reach);
    EXPECT_GT(std::sqrt(scaled.cutoffSquared), reach);
    // A damaged shell (no exponent) cannot be bounded: every atom counts everywhere.
    OrbitalModel damaged = oneFunction(1, 0, 1.0, 0);
    damaged.shells[0].zeta = 0.0f;
    EXPECT_TRUE(std::isinf(damaged.slaterReach(damaged.atoms[0])));
    damaged.setCutoffFromReach();
    EXPECT_TRUE(std::isinf(damaged.cutoffSquared));
}

// A small molecule of hydrogens, carbons (the classic kinds) and a heavy
// atom with a diffuse d shell, at `scale` grid units per Angstrom, with the
// coefficients drawn from `random`. The norms are the Slater functions' own,
// so that each atom's reach is the one a real orbital has.
OrbitalModel hydrogensAndHeavyAtoms(std::mt19937& random, float scale)
{
    using AtomKind = OrbitalModel::AtomKind;
    const double a0 = bohrRadiusAngstrom;
    std::uniform_real_distribution<float> coefficient(-0.8f, 0.8f);
    OrbitalModel model;
    model.elementSymbols = {"H", "C", "Si"};
    const auto place = [&](OrbitalModel::Atom atom, int element, float x, float y, float z) {
        atom.element = element;
        atom.x = x;
        atom.y = y;
        atom.z = z;
        model.atoms.push_back(atom);
    };
    OrbitalModel::Atom hydrogen;
    hydrogen.kind = AtomKind::ClassicS;
    hydrogen.zetaS = static_cast<float>(1.2 / a0);
    hydrogen.normS = static_cast<float>(generalSlaterNorm(1, 0, 1.2));
    OrbitalModel::Atom carbon;
    carbon.kind = AtomKind::ClassicSP;
    carbon.zetaS = carbon.zetaP = static_cast<float>(1.6 / a0);
    carbon.normS = static_cast<float>(generalSlaterNorm(2, 0, 1.6) / a0);
    carbon.normP = static_cast<float>(generalSlaterNorm(2, 1, 1.6) / a0);
    const auto hydrogenAt = [&](float x, float y, float z) {
        hydrogen.coefS = coefficient(random);
        place(hydrogen, 0, x, y, z);
    };
    const auto carbonAt = [&](float x, float y, float z) {
        carbon.coefS = coefficient(random);
        carbon.coefPx = coefficient(random);
        carbon.coefPy = coefficient(random);
        carbon.coefPz = coefficient(random);
        place(carbon, 1, x, y, z);
    };
    carbonAt(0.0f, 0.0f, 0.0f);
    hydrogenAt(-0.36f, 1.03f, 0.0f);
    hydrogenAt(-0.36f, -0.51f, 0.89f);
    hydrogenAt(-0.36f, -0.51f, -0.89f);
    // The silicon: 3s, 3p and a diffuse 3d.
    OrbitalModel::Atom silicon;
    silicon.kind = AtomKind::General;
    silicon.firstShell = static_cast<std::uint32_t>(model.shells.size());
    for (const auto& [l, zeta] : {std::pair{0, 1.6}, std::pair{1, 1.4}, std::pair{2, 0.7}}) {
        OrbitalModel::Shell shell;
        shell.principalQuantumNumber = 3;
        shell.angularMomentum = l;
        shell.zeta = static_cast<float>(zeta / a0);
        shell.norm = generalSlaterNorm(3, l, zeta) / std::pow(a0, 2);
        shell.firstCoefficient = static_cast<std::uint32_t>(model.coefficients.size());
        for (int m = 0; m < 2 * l + 1; ++m)
            model.coefficients.push_back(coefficient(random));
        model.shells.push_back(shell);
        ++silicon.shellCount;
    }
    place(silicon, 2, 1.87f, 0.0f, 0.0f);
    hydrogenAt(2.36f, 1.39f, 0.0f);
    hydrogenAt(2.36f, -0.69f, 1.2f);
    carbonAt(2.5f, -0.9f, -1.6f);
    hydrogenAt(3.6f, -0.9f, -1.6f);
    model.setScale(scale);
    return model;
}

// Each atom left out beyond its own reach, not beyond the largest: the
// values stay those of the largest cutoff within 1e-10 per atom left out.
// Where an atom is left out, the others alone give the same float, and the
// atom's own value there is below 1e-10.
TEST(OrbitalModel, EachAtomsOwnReachKeepsTheValuesOfTheLargestCutoff)
{
    for (const float scale : {1.0f, 16.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        std::mt19937 random(31);
        OrbitalModel own = hydrogensAndHeavyAtoms(random, scale);
        own.setCutoffFromReach();
        std::mt19937 again(31);
        OrbitalModel largest = hydrogensAndHeavyAtoms(again, scale);
        // Every atom counted as far as the farthest reaches.
        largest.setCutoff(1.0f);
        largest.cutoffSquared = own.cutoffSquared;
        // A hydrogen reaches well short of the diffuse silicon.
        EXPECT_LT(own.atoms[1].reachSquared, 0.5f * own.cutoffSquared);
        EXPECT_EQ(own.atoms[4].reachSquared, own.cutoffSquared);
        const int count = own.atomCount();
        std::uniform_real_distribution<float> offset(-14.0f * scale, 14.0f * scale);
        int pointsWithAtomsLeftOut = 0;
        for (int n = 0; n < 4000; ++n) {
            const float x = offset(random), y = offset(random), z = offset(random);
            const auto squaredDistance = [&](const OrbitalModel::Atom& atom) {
                const double dx = x - atom.x, dy = y - atom.y, dz = z - atom.z;
                return dx * dx + dy * dy + dz * dz;
            };
            // Points on the sphere of a reach, where the float test may go either way, are passed by.
            if (std::any_of(own.atoms.begin(), own.atoms.end(), [&](const OrbitalModel::Atom& atom) {
                    return std::fabs(squaredDistance(atom) / atom.reachSquared - 1.0) < 1e-5 ||
                           std::fabs(squaredDistance(atom) / own.cutoffSquared - 1.0) < 1e-5;
                }))
                continue;
            std::vector<std::int32_t> within;
            std::vector<std::int32_t> prefix;
            double largestPartial = 0.0;
            int leftOut = 0;
            for (std::int32_t a = 0; a < count; ++a) {
                prefix.push_back(a);
                largestPartial = std::max(
                    largestPartial, std::fabs(static_cast<double>(largest.valueFromAtoms(prefix.data(), prefix.size(), x, y, z))));
                const OrbitalModel::Atom& atom = own.atoms[static_cast<std::size_t>(a)];
                const double r2 = squaredDistance(atom);
                if (r2 < atom.reachSquared || !(r2 < largest.cutoffSquared)) {
                    within.push_back(a);
                    continue;
                }
                ++leftOut;
                EXPECT_LT(std::fabs(largest.valueFromAtoms(&a, 1, x, y, z)), 1e-10) << "atom " << a;
            }
            const float value = own.valueAt(x, y, z);
            EXPECT_EQ(own.valueFromAtoms(within.data(), within.size(), x, y, z), value);
            const double reference = largest.valueAt(x, y, z);
            // The float sums' roundings: half an ulp of a partial sum per term.
            const double rounding = 16 * largestPartial * std::ldexp(1.0, -24);
            EXPECT_LE(std::fabs(value - reference), leftOut * 1e-10 + rounding) << x << " " << y << " " << z;
            pointsWithAtomsLeftOut += leftOut > 0 ? 1 : 0;
        }
        EXPECT_GT(pointsWithAtomsLeftOut, 1000);
    }
}

} // namespace
} // namespace orbiscribe
