/*
 * Checks the quick magnitude estimates against exact evaluation. The first test measures
 * estimateExp against the library's exponential. The others list atom indices, pack them with
 * packAtoms, and ask whether the range from estimateMagnitude holds the absolute value of
 * valueFromAtoms over the same list. Packing has to come first, since the estimate reads the
 * packed atoms beside the model. An infinitely wide range or a packing that drops nothing would
 * pass those comparisons, so counters also require narrow ranges and dropped atoms.
 */
#include "orbital/OrbitalEstimate.h"

#include "orbital/OrbitalBound.h"
#include "orbital/OrbitalModel.h"
#include "RandomClassicModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace orbiscribe {
namespace {

using AtomKind = OrbitalModel::AtomKind;

TEST(EstimateExp, StaysFarInsideTheErrorTheRangeAllowsFor)
{
    // The range allows a relative 2^-30; the polynomial should be near 1e-10.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> argument(-700.0, 0.0);
    std::vector<double> arguments = {0.0, -0.0, -700.0, -std::log(2.0) / 2, -std::log(2.0), -1e-300, -0x1p-30};
    // Odd k draws evenly from the whole range; even k spreads arguments towards zero across many
    // binary orders. A draw of -350 at k = 2 becomes 0.5 scaled by 2^-2 and negated, so -0.125.
    for (int k = 0; k < 2000000; ++k)
        arguments.push_back(k % 2 ? argument(random) : -std::ldexp(argument(random) / -700.0, -(k % 40)));
    for (int n = 0; n <= 1010; ++n) { // both sides of every rounding edge of the reduction
        const double edge = -(n + 0.5) * std::log(2.0);
        arguments.push_back(std::nextafter(edge, 0.0));
        arguments.push_back(std::nextafter(edge, -1.0));
    }
    double worst = 0.0;
    for (double a : arguments) {
        // The last rounding edge, n = 1010, lies near -700.43 and is passed over here; n = 1009
        // gives about -699.73 and stays in.
        if (a < -700.0)
            continue;
        const long double exact = std::exp(static_cast<long double>(a));
        // The error is relative, so results near 1e-304 count as much as those near 1. Down to
        // -700 the exact value is never zero, which keeps the division defined.
        const double error =
            static_cast<double>(std::fabs((static_cast<long double>(estimateExp(a)) - exact) / exact));
        worst = std::max(worst, error);
    }
    EXPECT_LT(worst, 1e-9);
}

// Lists every atom index in ascending order, so that packing and exact evaluation work from the
// same list.
std::vector<std::int32_t> allAtoms(const OrbitalModel& model)
{
    std::vector<std::int32_t> atoms(model.atoms.size());
    std::iota(atoms.begin(), atoms.end(), 0);
    return atoms;
}

TEST(EstimateMagnitude, HoldsTheExactFloatWithinANarrowRange)
{
    std::mt19937 random(11);
    int narrow = 0;
    int samples = 0;
    for (int molecule = 0; molecule < 40; ++molecule) {
        const int atomCount = 1 + molecule % 13;
        OrbitalModel model = randomClassicModel(random, atomCount, 30.0f, 12.0f + molecule % 5);
        if (molecule % 2 == 1)
            giveOwnReaches(random, model);
        const std::vector<std::int32_t> atoms = allAtoms(model);
        PackedAtoms packed;
        packAtoms(model, atoms.data(), atoms.size(), packed);
        ASSERT_TRUE(packed.usable);
        std::uniform_real_distribution<float> position(-5.0f, 35.0f);
        for (int k = 0; k < 20000; ++k) {
            float x = position(random), y = position(random), z = position(random);
            // A term drops out of the sum at this radius, so a tiny difference in the computed
            // distance decides whether it counts. The estimate must decide as the exact code does,
            // or have a range wide enough for both outcomes.
            if (k % 2 == 1) { // where an atom is switched off
                const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(k) % model.atoms.size()];
                const SpherePoint p = pointOnSphere(random, atom, switchOffRadius(model, atom));
                x = p.x;
                y = p.y;
                z = p.z;
            }
            // The range is about magnitude, hence the absolute value. Widening the float to double
            // is exact, so the comparisons below add no rounding of their own.
            const double exact = std::fabs(static_cast<double>(model.valueFromAtoms(atoms.data(), atoms.size(), x, y, z)));
            const MagnitudeRange range = estimateMagnitude(model, packed, x, y, z);
            ASSERT_LE(range.low, exact) << "at " << x << ", " << y << ", " << z;
            ASSERT_GE(range.high, exact) << "at " << x << ", " << y << ", " << z;
            // Four at a time: this point and three lattice neighbours.
            const float xs[4] = {x, x + 1.0f, x, x + 1.0f};
            const float ys[4] = {y, y, y + 1.0f, y + 1.0f};
            const float zs[4] = {z, z, z, z};
            MagnitudeRange four[4];
            estimateFourMagnitudes(model, packed, xs, ys, zs, four);
            for (int p = 0; p < 4; ++p) {
                const double value =
                    std::fabs(static_cast<double>(model.valueFromAtoms(atoms.data(), atoms.size(), xs[p], ys[p], zs[p])));
                ASSERT_LE(four[p].low, value);
                ASSERT_GE(four[p].high, value);
            }
            ++samples;
            // An exact value of 0.02 counts as narrow up to a width of 2e-6; an exact zero counts
            // only when both ends coincide. Of the 800,000 samples more than 760,000 must pass.
            if (range.high - range.low <= 1e-4 * exact)
                ++narrow;
        }
    }
    // Cancelling terms widen the range relative to the value; that is rare.
    EXPECT_GT(narrow, samples * 95 / 100);
}

TEST(EstimateMagnitude, LeavesOutNegligibleAtomsAndWidensItsRangeByThem)
{
    std::mt19937 random(13);
    int droppedSomewhere = 0;
    for (int molecule = 0; molecule < 30; ++molecule) {
        const OrbitalModel model = randomClassicModel(random, 4 + molecule % 9, 40.0f, 30.0f);
        std::uniform_real_distribution<double> corner(0.0, 36.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int box = 0; box < 20; ++box) {
            const double low[3] = {corner(random), corner(random), corner(random)};
            const double high[3] = {low[0] + 4.0, low[1] + 4.0, low[2] + 1.0};
            std::vector<std::int32_t> atoms;
            std::vector<double> parts;
            // Fills atoms and parts in step: parts[i] belongs to atoms[i], and packAtoms relies on
            // that pairing when it picks what to leave out.
            orbitalBoxBound(model, low, high, atoms, &parts);
            ASSERT_EQ(atoms.size(), parts.size());
            // A budget that drops some atoms but not all.
            std::vector<double> sorted = parts;
            std::sort(sorted.begin(), sorted.end());
            // The middle part serves as the budget. For parts 1e-6, 1e-5, 1e-3 and 0.2 it is 1e-3:
            // the two smallest add up to 1.1e-5 and fit, while taking the third as well would
            // exceed it. A box with one atom or none gets a budget of zero.
            const double negligible = sorted.size() > 1 ? sorted[sorted.size() / 2] : 0.0;
            PackedAtoms packed;
            packAtoms(model, atoms.data(), atoms.size(), packed, parts.data(), negligible);
            ASSERT_TRUE(packed.usable);
            ASSERT_LE(packed.dropped, negligible * (1.0 + 1e-6));
            droppedSomewhere += packed.droppedTerms > 0;
            for (int k = 0; k < 300; ++k) {
                const float x = static_cast<float>(low[0] + 4.0 * unit(random));
                const float y = static_cast<float>(low[1] + 4.0 * unit(random));
                const float z = static_cast<float>(low[2] + unit(random));
                // Evaluated over the full list, dropped atoms included, so the range has to cover
                // what those atoms would have added. The parts describe this box, which is why the
                // samples are drawn from it.
                const double exact =
                    std::fabs(static_cast<double>(model.valueFromAtoms(atoms.data(), atoms.size(), x, y, z)));
                const MagnitudeRange range = estimateMagnitude(model, packed, x, y, z);
                ASSERT_LE(range.low, exact);
                ASSERT_GE(range.high, exact);
            }
        }
    }
    // Out of 600 boxes. Without this count, a packing that ignored its budget and kept every atom
    // would pass.
    EXPECT_GT(droppedSomewhere, 100);
}

TEST(EstimateMagnitude, SaysNothingWhereItCannotKeepItsRange)
{
    std::mt19937 random(5);
    // True only if packing refused the atoms and the estimate still answered with minus to plus
    // infinity, a range that holds for every value and so rules nothing out.
    const auto openRange = [](const OrbitalModel& model) {
        const std::vector<std::int32_t> atoms = allAtoms(model);
        PackedAtoms packed;
        packAtoms(model, atoms.data(), atoms.size(), packed);
        const MagnitudeRange range = estimateMagnitude(model, packed, 1.0f, 2.0f, 3.0f);
        return !packed.usable && std::isinf(range.low) && range.low < 0.0 && std::isinf(range.high);
    };
    // Each of these four models is spoiled in a single field, and that must be enough to refuse
    // the whole list, however ordinary the remaining atoms are.
    OrbitalModel general = randomClassicModel(random, 3, 5.0f, 10.0f);
    general.atoms[1].kind = AtomKind::General;
    EXPECT_TRUE(openRange(general));
    OrbitalModel zeroExponent = randomClassicModel(random, 3, 5.0f, 10.0f);
    zeroExponent.atoms[2].zetaP = 0.0f;
    EXPECT_TRUE(openRange(zeroExponent));
    OrbitalModel notANumber = randomClassicModel(random, 3, 5.0f, 10.0f);
    notANumber.atoms[0].coefS = std::nanf("");
    EXPECT_TRUE(openRange(notANumber));
    OrbitalModel endlessCutoff = randomClassicModel(random, 3, 5.0f, 10.0f);
    endlessCutoff.cutoffSquared = INFINITY;
    EXPECT_TRUE(openRange(endlessCutoff));

    // An exponent so steep that a term falls below the polynomial's range.
    OrbitalModel steep = randomClassicModel(random, 1, 1.0f, 10.0f);
    steep.atoms[0].zetaS = 1000.0f;
    const std::vector<std::int32_t> atoms = allAtoms(steep);
    PackedAtoms packed;
    packAtoms(steep, atoms.data(), atoms.size(), packed);
    // At distance 2 a decay e^(-zeta r) with zeta 1000 has the argument -2000, far below the -700
    // where the first test stops. This depends on the point as well as the atom, so the range is
    // checked and packed.usable is not.
    const MagnitudeRange range = estimateMagnitude(steep, packed, steep.atoms[0].x + 2.0f, steep.atoms[0].y, steep.atoms[0].z);
    EXPECT_TRUE(std::isinf(range.high));
}

} // namespace
} // namespace orbiscribe
