/*
 * Requires the vector evaluation to give the same bits as the scalar one, with no tolerance. The
 * exponential is compared with std::exp first, then whole orbital values: packLaneAtoms prepares a
 * list of atoms, and valueInLanes and fourValuesInLanes must match valueFromAtoms over that list.
 * Those two tests count mismatches and assert zero at the end, so a failure shows how widespread
 * the difference is. They skip themselves where lanes are unavailable; the last test, about
 * packing alone, does not.
 */
#include "orbital/OrbitalLanes.h"

#include "orbital/OrbitalModel.h"
#include "RandomClassicModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace orbiscribe {
namespace {

using AtomKind = OrbitalModel::AtomKind;

// The development machines and CI have AVX2 and FMA; elsewhere the lanes
// stand aside and these tests have nothing to check.
#define SKIP_WITHOUT_LANES()                                                  \
    if (!lanesAvailable())                                                    \
    GTEST_SKIP() << "no AVX2 and FMA, or the C library's exp differs here"

TEST(LibmExpInLanes, GivesTheLibrarysBitsOverTheWholeRangeOfTerms)
{
    SKIP_WITHOUT_LANES();
    std::mt19937_64 random(17);
    // Reaches past the point near -745.13 below which exp rounds to zero, and so also through the
    // subnormal results that begin near -708.4. Two thirds of the draws come from the narrower
    // range instead.
    std::uniform_real_distribution<double> wide(-760.0, 0.0);
    std::uniform_real_distribution<double> narrow(-40.0, 0.0);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    std::vector<double> arguments;
    for (int k = 0; k < 4000000; ++k)
        arguments.push_back(k % 3 == 0 ? wide(random) : narrow(random));
    for (int k = 0; k < 400000; ++k) { // any double at all, NaN and infinities included
        arguments.push_back(std::bit_cast<double>(anyBits(random)));
    }
    // Values on either side of a change in behaviour: 2^-54 and 512 in magnitude, each with its
    // neighbour nearer zero, a result that underflows to zero, one just inside the subnormals, and
    // one close to overflow.
    for (const double extra : {0.0, -0.0, 1.0, -0x1p-54, -0x1.fffffffffffffp-55, -512.0, -0x1.fffffffffffffp8,
                               -745.2, -708.4, 709.0, 1e-300, -1e-300})
        arguments.push_back(extra);
    // libmExpInLanes takes four doubles per call, so an incomplete last group would be read past
    // the end. The 4,400,012 arguments already divide by four; the padding matters once their
    // number changes.
    while (arguments.size() % 4 != 0)
        arguments.push_back(-1.0);
    std::size_t differ = 0;
    double results[4];
    for (std::size_t k = 0; k < arguments.size(); k += 4) {
        libmExpInLanes(arguments.data() + k, results);
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const double expected = std::exp(arguments[k + lane]);
            // Comparing bits tells 0.0 from -0.0, which == would not. Two NaNs count as equal
            // whatever their payload.
            if (std::bit_cast<std::uint64_t>(results[lane]) != std::bit_cast<std::uint64_t>(expected) &&
                !(std::isnan(expected) && std::isnan(results[lane])))
                ++differ;
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST(ValueInLanes, EqualsTheScalarEvaluationBitForBit)
{
    SKIP_WITHOUT_LANES();
    std::mt19937 random(23);
    std::size_t differ = 0;
    for (int molecule = 0; molecule < 60; ++molecule) {
        const int atomCount = 1 + molecule % 14; // full and partly empty groups
        OrbitalModel model = randomClassicModel(random, atomCount, 30.0f, 10.0f + molecule % 7);
        if (molecule % 2 == 1)
            giveOwnReaches(random, model);
        std::vector<std::int32_t> atoms(model.atoms.size());
        std::iota(atoms.begin(), atoms.end(), 0);
        // Every other atom too, so that groups mix kinds in other ways.
        std::vector<std::int32_t> some;
        // Five atoms give {0, 2, 4}. Atom 0 is always taken, so the list is never empty and the
        // remainder by its size below is defined.
        for (std::size_t k = 0; k < atoms.size(); k += 2)
            some.push_back(atoms[k]);
        for (const auto* list : {&atoms, &some}) {
            LaneAtoms packed;
            packLaneAtoms(model, list->data(), list->size(), packed);
            ASSERT_TRUE(packed.usable);
            std::uniform_real_distribution<float> position(-5.0f, 35.0f);
            for (int k = 0; k < 6000; ++k) {
                float x = position(random), y = position(random), z = position(random);
                // The index goes through the list, so the sample is placed around an atom that is
                // really evaluated: with {0, 2, 4}, k = 4 selects position 1, which is atom 2.
                const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>((*list)[static_cast<std::size_t>(k) % list->size()])];
                if (k % 3 == 1) { // on an atom's cutoff sphere, or that of its own reach
                    const SpherePoint p = pointOnSphere(random, atom, switchOffRadius(model, atom));
                    x = p.x;
                    y = p.y;
                    z = p.z;
                } else if (k % 3 == 2) { // at or next to an atom, where exp meets 0 and tiny arguments
                    // k = 5 lands exactly on the atom, k = 2 one float step beside it.
                    x = k % 2 ? atom.x : std::nextafter(atom.x, 1e9f);
                    y = atom.y;
                    z = atom.z;
                }
                const float expected = model.valueFromAtoms(list->data(), list->size(), x, y, z);
                const float actual = valueInLanes(model, packed, x, y, z);
                if (std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(actual))
                    ++differ;
                // Four at a time: this point with three neighbours a gradient step away.
                const float xs[4] = {x, x + 0.01f, x, x};
                const float ys[4] = {y, y, y + 0.01f, y};
                const float zs[4] = {z, z, z, z + 0.01f};
                float four[4];
                fourValuesInLanes(model, packed, xs, ys, zs, four);
                // This k hides the sample counter. Point 0 was already checked alone, so the
                // single and four-point routes are held to the same bits there.
                for (int k = 0; k < 4; ++k) {
                    const float alone = model.valueFromAtoms(list->data(), list->size(), xs[k], ys[k], zs[k]);
                    if (std::bit_cast<std::uint32_t>(alone) != std::bit_cast<std::uint32_t>(four[k]))
                        ++differ;
                }
            }
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST(ValueInLanes, LeavesGeneralAtomsToTheScalarEvaluation)
{
    std::mt19937 random(3);
    OrbitalModel model = randomClassicModel(random, 5, 10.0f, 10.0f);
    // One General atom among five must make the whole list unusable, not just its own group.
    model.atoms[3].kind = AtomKind::General;
    const std::vector<std::int32_t> atoms = {0, 1, 2, 3, 4};
    LaneAtoms packed;
    packLaneAtoms(model, atoms.data(), atoms.size(), packed);
    EXPECT_FALSE(packed.usable);
}

} // namespace
} // namespace orbiscribe
