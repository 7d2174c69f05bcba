/*
 * Checks the algebra of Gaussian shells and its use in an orbital's value. The first tests take
 * the parts alone: the index of a monomial x^a y^b z^c within its degree, the solid harmonics as
 * coefficient lists over those monomials, the normalisation factors, and the order of functions in
 * input files. The later ones build small models by hand with onePrimitive, set the scale and then
 * the cutoff, and compare valueAt with the written-out formula, with the precision at a shell's
 * reach, and with the bounds orbitalBoxBound gives for random boxes.
 */
#include "orbital/GaussianShells.h"
#include "orbital/OrbitalBound.h"
#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace orbiscribe {
namespace {

// The list must belong to degree a + b + c: the index counts within one degree and is not checked
// against the length.
double coefficientOf(const std::vector<double>& polynomial, int a, int b, int c)
{
    return polynomial[static_cast<std::size_t>(canonicalIndex(a, b, c))];
}

TEST(GaussianShellsTest, CanonicalMonomialsAreCountedInOrder)
{
    // A round trip: the k-th monomial of the list must have index k. Coefficient lists are
    // addressed by this index throughout, so list and index function have to change together.
    for (int l = 0; l <= largestGaussianL; ++l) {
        const std::vector<Monomial>& monomials = canonicalMonomials(l);
        ASSERT_EQ(monomials.size(), static_cast<std::size_t>(cartesianCount(l)));
        for (std::size_t k = 0; k < monomials.size(); ++k)
            EXPECT_EQ(canonicalIndex(monomials[k].a, monomials[k].b, monomials[k].c), static_cast<int>(k));
    }
    // d: xx xy xz yy yz zz
    EXPECT_EQ(canonicalIndex(1, 1, 0), 1);
    EXPECT_EQ(canonicalIndex(0, 2, 0), 3);
    EXPECT_EQ(canonicalIndex(0, 0, 2), 5);
}

// The solid harmonics written out by hand.
TEST(GaussianShellsTest, SolidHarmonicsAreTheKnownPolynomials)
{
    // sqrt(3) is shared by the l = 2 functions with m other than 0, for example sqrt(3)/2 (x^2 -
    // y^2) for m = 2.
    const double r3 = std::sqrt(3.0);
    struct Term {
        int a, b, c;
        double value;
    };
    struct Case {
        int l, m;
        std::vector<Term> terms; // every other coefficient is 0
    };
    // The scale is the one in which z^l has coefficient 1 for m = 0. Positive m goes with cos(m
    // phi) and negative m with sin(|m| phi), which is why m = 2 is x^2 - y^2 and m = -2 is xy.
    const std::vector<Case> cases = {
        {2, 0, {{0, 0, 2, 1.0}, {2, 0, 0, -0.5}, {0, 2, 0, -0.5}}},
        {2, 1, {{1, 0, 1, r3}}},
        {2, -1, {{0, 1, 1, r3}}},
        {2, 2, {{2, 0, 0, r3 / 2}, {0, 2, 0, -r3 / 2}}},
        {2, -2, {{1, 1, 0, r3}}},
        {3, 0, {{0, 0, 3, 1.0}, {2, 0, 1, -1.5}, {0, 2, 1, -1.5}}},
        {3, 3, {{3, 0, 0, std::sqrt(10.0) / 4}, {1, 2, 0, -3 * std::sqrt(10.0) / 4}}},
        {3, -3, {{2, 1, 0, 3 * std::sqrt(10.0) / 4}, {0, 3, 0, -std::sqrt(10.0) / 4}}},
        {3, -2, {{1, 1, 1, std::sqrt(15.0)}}},
        // z^4 - 3 z^2 (x^2 + y^2) + 3/8 (x^2 + y^2)^2
        {4, 0, {{0, 0, 4, 1.0}, {2, 0, 2, -3.0}, {0, 2, 2, -3.0}, {4, 0, 0, 0.375}, {0, 4, 0, 0.375}, {2, 2, 0, 0.75}}},
        // sqrt(35)/8 (x^4 - 6 x^2 y^2 + y^4)
        {4, 4, {{4, 0, 0, std::sqrt(35.0) / 8}, {2, 2, 0, -6 * std::sqrt(35.0) / 8}, {0, 4, 0, std::sqrt(35.0) / 8}}},
        // sqrt(35)/2 (x^3 y - x y^3)
        {4, -4, {{3, 1, 0, std::sqrt(35.0) / 2}, {1, 3, 0, -std::sqrt(35.0) / 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("l " + std::to_string(c.l) + " m " + std::to_string(c.m));
        // Starts from zeros, so a coefficient that should not be there fails as surely as a wrong
        // one.
        std::vector<double> expected(static_cast<std::size_t>(cartesianCount(c.l)), 0.0);
        for (const Term& term : c.terms)
            expected[static_cast<std::size_t>(canonicalIndex(term.a, term.b, term.c))] = term.value;
        const std::vector<double> got = solidHarmonic(c.l, c.m);
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(got[k], expected[k], 1e-13) << k;
    }
}

// On the unit sphere, S(l, m) S(l, m') integrates to 4 pi / (2l + 1) delta(m, m').
TEST(GaussianShellsTest, SolidHarmonicsAreOrthonormalOnTheSphere)
{
    // Gauss-Legendre in cos(theta) (exact to degree 2n-1) and equal steps in phi.
    constexpr int n = 12;
    std::vector<double> nodes(n), weights(n);
    for (int i = 0; i < n; ++i) {
        // Starting guess for the i-th root of the Legendre polynomial P_n, counted down from 1:
        // for i = 0 it is cos(0.75 pi / 12.5), about 0.982, and Newton's method settles it to
        // about 0.9816.
        double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        // A fixed count in place of a convergence test. The steps converge long before the
        // hundredth, and further ones leave the root where it is to rounding.
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0, p1 = x;
            for (int k = 2; k <= n; ++k) {
                // The three-term recurrence k P_k = (2k - 1) x P_(k-1) - (k - 1) P_(k-2). After
                // the loop p1 is P_n and p0 is P_(n-1), which the derivative below needs.
                const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // The divisor cannot vanish at a root, as the roots of P_n lie strictly between -1 and
            // 1.
            const double derivative = n * (x * p1 - p0) / (x * x - 1);
            x -= p1 / derivative;
            // The weight is taken in the last round, when x and the derivative belong to the
            // converged root; an earlier round would give the weight of an approximate node.
            if (iteration == 99)
                weights[i] = 2 / ((1 - x * x) * derivative * derivative);
        }
        nodes[i] = x;
    }
    // Equal steps integrate waves in phi exactly while their frequency stays below 24. A product
    // of two harmonics of degree l reaches frequency 2l and, once integrated over phi, degree 2l
    // in cos(theta), so both rules are exact while 2l is at most 23. For g functions 2l is 8.
    constexpr int phiSteps = 24;
    for (int l = 0; l <= largestGaussianL; ++l) {
        for (int m = -l; m <= l; ++m) {
            for (int m2 = -l; m2 <= l; ++m2) {
                const std::vector<double> s1 = solidHarmonic(l, m);
                const std::vector<double> s2 = solidHarmonic(l, m2);
                double integral = 0.0;
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < phiSteps; ++j) {
                        const double phi = 2 * std::numbers::pi * j / phiSteps;
                        const double st = std::sqrt(1 - nodes[i] * nodes[i]);
                        const double p[3] = {st * std::cos(phi), st * std::sin(phi), nodes[i]};
                        double v1 = 0.0, v2 = 0.0;
                        const auto& monomials = canonicalMonomials(l);
                        for (std::size_t k = 0; k < monomials.size(); ++k) {
                            // Relies on pow(0, 0) being 1: at phi = 0 the y coordinate is 0, and
                            // monomials without y must still count.
                            const double value = std::pow(p[0], monomials[k].a) * std::pow(p[1], monomials[k].b) *
                                                 std::pow(p[2], monomials[k].c);
                            v1 += s1[k] * value;
                            v2 += s2[k] * value;
                        }
                        // No sin(theta) appears because the nodes are steps in cos(theta), whose
                        // differential already contains it.
                        integral += weights[i] * (2 * std::numbers::pi / phiSteps) * v1 * v2;
                    }
                }
                const double expected = m == m2 ? 4 * std::numbers::pi / (2 * l + 1) : 0.0;
                EXPECT_NEAR(integral, expected, 1e-12) << l << " " << m << " " << m2;
            }
        }
    }
}

TEST(GaussianShellsTest, NormalisationFactorsByHand)
{
    // s: (2 alpha / pi)^(3/4); p: times 2 sqrt(alpha); d (x^2): times 4 alpha / sqrt(3).
    const double alpha = 0.8;
    const double s = std::pow(2 * alpha / std::numbers::pi, 0.75);
    EXPECT_NEAR(axialNorm(0, alpha), s, 1e-15);
    EXPECT_NEAR(axialNorm(1, alpha), s * 2 * std::sqrt(alpha), 1e-14);
    EXPECT_NEAR(axialNorm(2, alpha), s * 4 * alpha / std::sqrt(3.0), 1e-14);
    // The ratio is sqrt((2l - 1)!! / ((2a - 1)!! (2b - 1)!! (2c - 1)!!)) with (-1)!! = 1. For xy
    // that is sqrt(3!!) = sqrt(3), for xyz sqrt(5!!) = sqrt(15), and for a pure power such as zzzz
    // 1, since the axial norm is already its own.
    EXPECT_NEAR(componentRatio(1, 1, 0), std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(componentRatio(1, 1, 1), std::sqrt(15.0), 1e-14);
    EXPECT_NEAR(componentRatio(2, 2, 0), std::sqrt(105.0) / 3, 1e-14); // 7!! / (3!! 3!!)
    EXPECT_NEAR(componentRatio(0, 0, 4), 1.0, 1e-15);
    // A single primitive: its raw coefficient is scaled to 1 / N.
    const double one = 1.0;
    // The last argument decides what the raw coefficient refers to. With true a single primitive
    // needs no factor, with false it needs the full axial norm.
    EXPECT_NEAR(contractionNorm(2, &alpha, &one, 1, true), 1.0, 1e-14);
    EXPECT_NEAR(contractionNorm(2, &alpha, &one, 1, false), axialNorm(2, alpha), 1e-14);
}

TEST(GaussianShellsTest, FileOrdersNameTheirMonomials)
{
    // Gaussian's g starts at zzzz and ends at xxxx; Molden's starts at xxxx.
    const auto gaussian = shellFunctions(4, false, CartesianOrder::Gaussian, CartesianNormalisation::Axial);
    EXPECT_EQ(coefficientOf(gaussian.front(), 0, 0, 4), 1.0);
    EXPECT_EQ(coefficientOf(gaussian.back(), 4, 0, 0), 1.0);
    // EachFunction puts the component ratio into the coefficient, and Axial leaves 1 on mixed
    // monomials too, as the f shell below shows. For xxxx the ratio is 1, so this function looks
    // the same under both.
    const auto molden = shellFunctions(4, false, CartesianOrder::Molden, CartesianNormalisation::EachFunction);
    EXPECT_EQ(coefficientOf(molden[0], 4, 0, 0), 1.0);
    EXPECT_NEAR(coefficientOf(molden[14], 1, 1, 2), componentRatio(1, 1, 2), 1e-15); // zzxy
    const auto f = shellFunctions(3, false, CartesianOrder::Molden, CartesianNormalisation::Axial);
    EXPECT_EQ(coefficientOf(f[3], 1, 2, 0), 1.0); // xyy
    EXPECT_EQ(coefficientOf(f[9], 1, 1, 1), 1.0); // xyz
    // Spherical: m = 0, +1, -1, +2, -2.
    const auto d = shellFunctions(2, true, CartesianOrder::Molden, CartesianNormalisation::EachFunction);
    // Index 3 is m = +2 and index 4 is m = -2, so swapping the signs of m would put the x^2
    // coefficient in the wrong function.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_NEAR(coefficientOf(d[3], 2, 0, 0), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(coefficientOf(d[4], 1, 1, 0), std::sqrt(3.0), 1e-15);
}

// One Gaussian atom at the origin with one primitive shell; coefficient 1 on
// the monomial given, so the value is N x^a y^b z^c exp(-alpha r^2).
OrbitalModel onePrimitive(int a, int b, int c, double alphaPerBohr2, double factorPerBohr)
{
    // The degree follows from the exponents, and with it the number of coefficients: xy gives l =
    // 2 and 6 of them.
    const int l = a + b + c;
    const double a0 = gaussianBohrAngstrom;
    OrbitalModel model;
    model.elementSymbols = {"H"};
    OrbitalModel::Atom atom;
    atom.kind = OrbitalModel::AtomKind::Gaussian;
    atom.shellCount = 1;
    model.atoms.push_back(atom);
    OrbitalModel::GaussianShell shell;
    shell.angularMomentum = l;
    shell.primitiveCount = 1;
    model.gaussianShells.push_back(shell);
    // The model works in Angstrom and the arguments are in bohr. The exponent is divided by a0^2,
    // and the factor by a0 once per power of a coordinate, so that N (x / a0)^l keeps its value
    // when x is given in Angstrom.
    model.gaussianPrimitives.push_back({alphaPerBohr2 / (a0 * a0), factorPerBohr * std::pow(a0, -l)});
    model.gaussianCoefficients.assign(static_cast<std::size_t>(cartesianCount(l)), 0.0);
    model.gaussianCoefficients[static_cast<std::size_t>(canonicalIndex(a, b, c))] = 1.0;
    // Comes last because the reach depends on the shell's exponents and coefficients, which must
    // be in place.
    model.updateGaussianReach();
    return model;
}

TEST(GaussianShellsTest, PrimitivesAtAPointByHand)
{
    const double alpha = 0.8;
    const double a0 = gaussianBohrAngstrom;
    // The point (0.3, -0.4, 0.5) Angstrom at scale 2.
    const double x = 0.3 / a0, y = -0.4 / a0, z = 0.5 / a0, r2 = x * x + y * y + z * z;
    const double s = std::pow(2 * alpha / std::numbers::pi, 0.75);
    struct Case {
        int a, b, c;
        double norm;
        double polynomial;
    };
    // The norms are written out without the program's formula. For xxyy the axial factor s 16
    // alpha^2 / sqrt(105) times the ratio sqrt(105) / 3 leaves s 16 alpha^2 / 3.
    const Case cases[] = {
        {0, 0, 0, s, 1.0},
        {1, 0, 0, s * 2 * std::sqrt(alpha), x},
        {0, 1, 1, s * 4 * alpha, y * z},                     // d yz, normalised on its own
        {1, 1, 1, s * 8 * std::pow(alpha, 1.5), x * y * z}, // f xyz
        {2, 2, 0, s * 16 * alpha * alpha / 3, x * x * y * y}, // g xxyy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b) + std::to_string(c.c));
        OrbitalModel model = onePrimitive(c.a, c.b, c.c, alpha, c.norm);
        model.setScale(2.0f);
        model.setCutoff(3.5f);
        const double expected = c.norm * c.polynomial * std::exp(-alpha * r2);
        // The arguments are the point times the scale 2. The tolerance is relative, since valueAt
        // works with float coordinates and returns a float; fabs is needed because y is negative,
        // which makes the yz and xyz values negative.
        EXPECT_NEAR(model.valueAt(0.6f, -0.8f, 1.0f), expected, 1e-6 * std::fabs(expected));
        // The same factor from the program's own formula for a function normalised on its own.
        EXPECT_NEAR(axialNorm(c.a + c.b + c.c, alpha) * componentRatio(c.a, c.b, c.c), c.norm, 1e-12 * c.norm);
    }
}

TEST(GaussianShellsTest, ShellsAreLeftOutOnlyWhereTheyAddLessThanThePrecision)
{
    // A p function along x, sampled on the x axis below. On the y or z axis it would be 0 at any
    // distance and the test would show nothing.
    OrbitalModel model = onePrimitive(1, 0, 0, 0.5, 1.0);
    model.setScale(4.0f);
    model.setCutoff(3.5f);
    // The reach is in grid units, like the arguments of valueAt, so the two can be multiplied and
    // passed on directly.
    const double reach = std::sqrt(model.gaussianShells[0].reachSquared);
    // Beyond the reach nothing is added; just inside it the term is still near the precision.
    EXPECT_EQ(model.valueAt(static_cast<float>(reach * 1.01), 0.0f, 0.0f), 0.0f);
    const float inside = model.valueAt(static_cast<float>(reach * 0.99), 0.0f, 0.0f);
    EXPECT_GT(inside, 0.0f);
    EXPECT_LT(inside, 1e-9f);
    // The model's cutoff has to cover the shell's reach, although a fixed 3.5 was asked for.
    EXPECT_GE(static_cast<double>(model.cutoffSquared), model.gaussianShells[0].reachSquared);
}

TEST(GaussianShellsTest, TheBoxBoundHoldsEverywhereInTheBox)
{
    // A d and an f shell on two atoms, with mixed coefficients.
    OrbitalModel model = onePrimitive(1, 1, 0, 0.6, 2.0);
    // The copy keeps the Gaussian kind and the shell count of 1; the new position and first shell
    // are what set it apart.
    OrbitalModel::Atom second = model.atoms[0];
    second.x = 1.1f;
    second.y = -0.3f;
    second.firstShell = 1;
    model.atoms.push_back(second);
    OrbitalModel::GaussianShell f;
    f.angularMomentum = 3;
    // Primitive 0 belongs to the d shell, so this shell owns entries 1 and 2, pushed below.
    f.firstPrimitive = 1;
    f.primitiveCount = 2;
    // Read before the new coefficients are appended: the d shell fills 0 to 5, so the ten of the f
    // shell begin at 6.
    f.firstCoefficient = static_cast<std::uint32_t>(model.gaussianCoefficients.size());
    model.gaussianShells.push_back(f);
    model.gaussianPrimitives.push_back({1.5, 3.0});
    model.gaussianPrimitives.push_back({0.4, -0.7});
    // sin(1), sin(2) and so on give coefficients of both signs and no simple pattern, so terms
    // partly cancel, as they do in a real orbital.
    for (int k = 0; k < cartesianCount(3); ++k)
        model.gaussianCoefficients.push_back(std::sin(1.0 + k));
    model.setScale(5.0f);
    model.setCutoff(3.5f);
    // A fixed seed, so that a failing box comes up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> corner(-15.0, 15.0);
    std::uniform_real_distribution<double> size(0.5, 6.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::int32_t> reaching;
    for (int box = 0; box < 300; ++box) {
        double low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            // The corners are whole numbers: low from -15 to 14, and sides of 1 to 6 because sizes
            // from 0.5 are rounded up. No box is empty.
            low[axis] = std::floor(corner(random));
            high[axis] = low[axis] + std::ceil(size(random));
        }
        const OrbitalBoxBound bound = orbitalBoxBound(model, low, high, reaching);
        // An infinite magnitude would satisfy the comparison below for any value, so it is ruled
        // out first.
        ASSERT_TRUE(std::isfinite(bound.magnitude));
        const double centre[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
        const float v0 = model.valueAt(static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                                       static_cast<float>(centre[2]));
        for (int sample = 0; sample < 40; ++sample) {
            const double p[3] = {low[0] + unit(random) * (high[0] - low[0]), low[1] + unit(random) * (high[1] - low[1]),
                                 low[2] + unit(random) * (high[2] - low[2])};
            const float v = model.valueAt(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
            ASSERT_LE(std::fabs(v), bound.magnitude);
            // Exact equality: the atoms listed for the box must give the same float as the whole
            // model, so no atom that adds anything inside the box may be missing from the list.
            EXPECT_EQ(model.valueFromAtoms(reaching.data(), reaching.size(), static_cast<float>(p[0]),
                                           static_cast<float>(p[1]), static_cast<float>(p[2])),
                      v);
            const double distance = std::sqrt((p[0] - centre[0]) * (p[0] - centre[0]) +
                                              (p[1] - centre[1]) * (p[1] - centre[1]) +
                                              (p[2] - centre[2]) * (p[2] - centre[2]));
            // From the centre, |value| may fall by at most slope times distance, plus the jump,
            // which is allowed once however far the point is. With |v0| = 0.5, slope 0.1, distance
            // 2 and jump 0.01 the value must stay at 0.29 or more.
            ASSERT_GE(std::fabs(v), std::fabs(v0) - bound.slope * distance - bound.jump);
        }
    }
}

} // namespace
} // namespace orbiscribe
