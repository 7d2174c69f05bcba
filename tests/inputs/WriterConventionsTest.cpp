// The writers' departures as factors on a shell's functions, and how the
// readings are chosen: by the orbitals' orthonormality, by the file's words
// only where the numbers cannot tell.
#include "inputs/GaussianOrbitals.h"
#include "inputs/WriterConventions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbiscribe {
namespace {

TEST(WriterConventionsTest, FactorsOfEachFunction)
{
    struct Case {
        int l;
        bool spherical;
        int function;
        bool scale;
        bool flip;
        double factor;
    };
    const Case cases[] = {
        {2, false, 0, true, false, std::sqrt(3.0)},   // Cartesian d: sqrt(3!!)
        {2, false, 5, true, false, std::sqrt(3.0)},   // every component alike
        {3, false, 9, true, false, std::sqrt(15.0)},  // f: sqrt(5!!)
        {4, false, 14, true, false, std::sqrt(105.0)}, // g: sqrt(7!!)
        {1, false, 2, true, false, 1.0},              // p: nothing
        {3, false, 0, false, false, 1.0},
        // Spherical f: m = 0, +1, -1, +2, -2, +3, -3.
        {3, true, 4, false, true, 1.0},   // -2
        {3, true, 5, false, true, -1.0},  // +3
        {3, true, 6, false, true, -1.0},  // -3
        {4, true, 7, false, true, -1.0},  // g +4
        {4, true, 8, false, true, -1.0},  // g -4
        {5, true, 9, false, true, 1.0},   // h +5
        {5, true, 6, false, true, -1.0},  // h -3
        {4, true, 8, false, false, 1.0},
        {3, true, 5, true, false, 1.0},   // the Cartesian factor leaves spherical shells alone
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(writerFactor(c.l, c.spherical, c.function, c.scale, c.flip), c.factor)
            << "l " << c.l << " function " << c.function;
}

// One atom with a spherical f shell and an s shell: the functions never
// overlap, so flipping the |m| = 3 signs leaves the orbitals orthonormal and
// only the writer's words can tell. A second centre makes the numbers tell.
TEST(WriterConventionsTest, WordsDecideOnlyWhereNumbersCannot)
{
    const auto make = [](bool twoAtoms, const std::string& writer, bool flippedInFile) {
        GaussianOrbitals file;
        file.atoms.push_back({9, "F", false, 0.0, 0.0, 0.0});
        GaussianOrbitals::Shell f;
        f.angularMomentum = 3;
        f.spherical = true;
        f.exponents = {0.8, 2.0};
        f.coefficients = {0.5, 0.5};
        file.shells.push_back(f);
        GaussianOrbitals::Shell s;
        s.atom = twoAtoms ? 1 : 0;
        s.exponents = {0.5, 1.5};
        s.coefficients = {0.6, 0.4};
        if (twoAtoms)
            file.atoms.push_back({1, "H", false, 1.1, 0.7, 0.4});
        file.shells.push_back(s);
        file.basisSize = 8;
        file.writer = writer;
        // Orbital 1: the f(+3) function; orbital 2: f(0), or with two atoms
        // an orbital mixing f(+3) and s, orthogonal to it under the true reading.
        GaussianOrbitals::Orbital one;
        one.coefficients.assign(8, 0.0);
        one.coefficients[5] = flippedInFile ? -1.0 : 1.0;
        GaussianOrbitals::Orbital two;
        two.coefficients.assign(8, 0.0);
        two.coefficients[0] = 1.0;
        file.alpha.orbitals = {one, two};
        if (twoAtoms) {
            GaussianOrbitals truth = file;
            truth.writer.clear();
            truth.alpha.orbitals[0].coefficients[5] = 1.0;
            const std::vector<double> overlap = basisOverlap(truth);
            const double fs = overlap[5 * 8 + 7];
            GaussianOrbitals::Orbital three;
            three.coefficients.assign(8, 0.0);
            // s - <f3|s> f3, normalised: orthogonal to f(+3) under the true reading.
            const double norm = std::sqrt(1.0 - fs * fs);
            three.coefficients[7] = 1.0 / norm;
            three.coefficients[5] = -fs / norm * (flippedInFile ? -1.0 : 1.0);
            // (f(0) overlaps the s function under any reading: it goes.)
            file.alpha.orbitals = {file.alpha.orbitals[0], three};
        }
        return file;
    };
    struct Case {
        bool twoAtoms;
        const char* writer;
        bool flippedInFile;
        bool expectFlipped;
    };
    const Case cases[] = {
        {false, "", false, false},    // one atom, no words: the format's reading
        {false, "orca", true, true},  // one atom, ORCA's words: ORCA's signs
        {true, "", true, true},       // two atoms: the numbers show ORCA's signs without words
        {true, "orca", false, false}, // and overrule words that do not fit
    };
    for (const Case& c : cases) {
        GaussianOrbitals file = make(c.twoAtoms, c.writer, c.flippedInFile);
        settleNormalisation(file);
        EXPECT_EQ(file.flippedSphericalSigns, c.expectFlipped)
            << (c.twoAtoms ? "two atoms" : "one atom") << ", writer '" << c.writer << "'";
        EXPECT_LT(readingError(file), 1e-9);
    }
}

} // namespace
} // namespace orbiscribe
