/*
 * Tests readMopacAux on whole MOPAC .aux files and on a small hydrogen text kept inline. The
 * parameterised test compares the general shape of each run with numbers taken by hand; the single
 * tests then pin individual values, and one compares them with what readMopacOut gets from the
 * .out of the same molecule. The refusal tests change the inline text in one place, or cut a real
 * file short, and mostly compare the whole message including its line number. Results come as a
 * variant of orbitals or message, which orbitalsOf and errorOf unwrap, so an unexpected outcome
 * fails the test with a readable text.
 */
#include "inputs/MopacAuxReader.h"

#include "InputTestSupport.h"
#include "inputs/MopacOutReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace orbiscribe {
namespace {

using test::errorOf;
using test::mopac22Text;
using test::orbitalsOf;

// The bare name serves both to find the file and as the name the reader puts into its messages, so
// expected messages need no directory.
std::variant<MopacOrbitals, std::string> readFixture(const std::string& name)
{
    return readMopacAux(mopac22Text(name), name);
}

// Taken by hand from each file: ATOM_EL[n], AO_ATOMINDEX[n], SET_OF_MOS (or
// SET_OF_ALPHA_MOS and SET_OF_BETA_MOS), the last orbital with an occupancy
// of at least one, or NUM_ALPHA_ELECTRONS / NUM_BETA_ELECTRONS.
struct AuxCase {
    const char* file;
    const char* method;
    const char* title;
    std::size_t atoms;
    // Both the number of atomic orbitals and the highest number an orbital can have; first and
    // last below give the part of them the file prints.
    int orbitalCount;
    int first;
    int last;
    int homo;
    int betaHomo; // 0: an RHF run
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Without it a
// failing case would be shown as raw bytes instead of its file name.
void PrintTo(const AuxCase& c, std::ostream* out)
{
    *out << c.file;
}

class MopacAuxFixture : public testing::TestWithParam<AuxCase> {};

TEST_P(MopacAuxFixture, ReadsAtomsBasisWindowAndHomo)
{
    const AuxCase& expected = GetParam();
    MopacOrbitals orbitals = orbitalsOf(readFixture(expected.file));
    EXPECT_EQ(orbitals.layout, MopacOrbitals::Layout::Aux);
    EXPECT_EQ(orbitals.method, expected.method);
    EXPECT_EQ(orbitals.title, expected.title);
    EXPECT_EQ(orbitals.atoms.size(), expected.atoms);
    EXPECT_EQ(orbitals.orbitalCount, expected.orbitalCount);
    // An assertion that stops the test, because back() below needs a basis that is not empty and
    // the later loops take orbitalCount as the length of each orbital.
    ASSERT_EQ(orbitals.basis.size(), static_cast<std::size_t>(expected.orbitalCount));
    // Basis functions follow the order of the atoms and count them from 0, so the last function
    // sits on the last atom: 11 for the 12 atoms of benzene.
    EXPECT_EQ(orbitals.basis.back().atom, static_cast<int>(expected.atoms) - 1);
    for (const MopacOrbitals::BasisFunction& function : orbitals.basis) {
        // An .aux brings its own quantum numbers and exponents, whereas the .out reader leaves
        // both at 0.
        EXPECT_GE(function.principalQuantumNumber, 1);
        EXPECT_GT(function.zetaPerBohr, 0.0);
    }
    EXPECT_EQ(orbitals.unrestricted, expected.betaHomo != 0);
    std::vector<const MopacOrbitals::OrbitalSet*> sets{&orbitals.alpha};
    if (expected.betaHomo != 0)
        sets.push_back(&orbitals.beta);
    for (const MopacOrbitals::OrbitalSet* set : sets) {
        EXPECT_EQ(set->firstOrbital, expected.first);
        EXPECT_EQ(set->lastOrbital, expected.last);
        // Both ends are included. Benzene prints 6 to 25, which is 25 - 6 + 1 = 20 orbitals and 20
        // * 30 = 600 coefficients.
        const std::size_t printed = static_cast<std::size_t>(expected.last - expected.first + 1);
        EXPECT_EQ(set->energies.size(), printed);
        EXPECT_EQ(set->occupancies.size(), printed);
        EXPECT_EQ(set->coefficients.size(), printed * static_cast<std::size_t>(expected.orbitalCount));
        // Orbitals go by their number in the whole run, counted from 1, not by their place in the
        // printed window; atomic orbitals count from 0.
        for (int mo = set->firstOrbital; mo <= set->lastOrbital; ++mo) {
            double sumOfSquares = 0.0;
            for (int ao = 0; ao < orbitals.orbitalCount; ++ao)
                sumOfSquares += std::pow(set->coefficient(mo, ao, orbitals.orbitalCount), 2);
            // The sum also guards the layout: coefficients shifted by one place, or taken across
            // orbitals, would in general no longer add up to 1.
            EXPECT_NEAR(sumOfSquares, 1.0, 5e-4) << "orbital " << mo;
        }
    }
    // Comparing with a filled optional makes a missing homo a plain failure, with no need to look
    // inside it first.
    EXPECT_EQ(orbitals.alpha.homo, std::optional<int>(expected.homo));
    if (expected.betaHomo != 0) {
        EXPECT_EQ(orbitals.beta.homo, std::optional<int>(expected.betaHomo));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mopac22, MopacAuxFixture,
    testing::Values(AuxCase{"benzene-aux.aux", "PM3", "benzene PM3 AUX", 12, 30, 6, 25, 15, 0},
                    AuxCase{"benzyl-rhf.aux", "PM3", "benzyl radical PM3 RHF VECTORS (window)", 14, 35, 8, 27, 18, 0},
                    AuxCase{"benzyl-uhf.aux", "PM3", "benzyl radical PM3 UHF VECTORS (window)", 14, 35, 9, 28, 18, 17},
                    AuxCase{"disilane-pm6.aux", "PM6", "disilane PM6 VECTORS (window clamped at 1)", 8, 24, 1, 17, 7, 0},
                    AuxCase{"formaldehyde-zmatrix.aux", "PM3", "formaldehyde, internal coordinates with a dummy atom", 4,
                            10, 1, 10, 6, 0},
                    AuxCase{"halo-pm6.aux", "PM6", "halo PM6", 21, 82, 1, 82, 36, 0},
                    AuxCase{"water-uhf-mos3.aux", "PM3", "water PM3 UHF AUX(PRECISION=3,MOS=3)", 3, 6, 2, 6, 4, 4}),
    [](const testing::TestParamInfo<AuxCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ from each other: "benzyl-rhf.aux" becomes "benzyl_rhf".
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// Each silicon has nine functions (one s, three p, five d) and each hydrogen one. Functions 0 to 8
// are therefore on atom 0, 9 to 17 on atom 1, and 18 is the first hydrogen, which makes 2 * 9 + 6
// = 24.
TEST(MopacAuxReader, ReadsExponentsAndShellsOfDFunctions)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("disilane-pm6.aux"));
    EXPECT_EQ(orbitals.atoms[0].symbol, "Si");
    EXPECT_EQ(orbitals.atoms[7].symbol, "H");
    // ATOM_X_OPT, not the input geometry of ATOM_X.
    EXPECT_EQ(orbitals.atoms[1].x, 3.2954);
    // AO_ZETA " 1.7527  1.1984 ... 2.1286", ATOM_PQN "3 ... 1".
    EXPECT_EQ(orbitals.basis[0].zetaPerBohr, 1.7527);
    // Index 1 is the first p function and index 4 the first d function, so the three exponents
    // checked on this atom show that its s, p and d shells keep separate values.
    EXPECT_EQ(orbitals.basis[1].zetaPerBohr, 1.1984);
    EXPECT_EQ(orbitals.basis[4].type, AngularType::Dx2y2);
    EXPECT_EQ(orbitals.basis[4].zetaPerBohr, 2.1286);
    EXPECT_EQ(orbitals.basis[4].principalQuantumNumber, 3);
    EXPECT_EQ(orbitals.basis[8].type, AngularType::Dxy);
    EXPECT_EQ(orbitals.basis[17].atom, 1);
    EXPECT_EQ(orbitals.basis[18].principalQuantumNumber, 1);
    EXPECT_EQ(orbitals.basis[18].zetaPerBohr, 1.2686);
}

// The .out prints four decimals, so rounding alone can move a coefficient by up to 0.00005, which
// is the tolerance here. The signs must agree as well, since the values are compared directly.
TEST(MopacAuxReader, AgreesWithTheOutFileOfTheSameMolecule)
{
    struct Pair {
        const char* aux;
        const char* out;
        // The range has to lie within both windows: benzyl-uhf prints 9 to 28 in the .aux and 10
        // to 25 in the .out, which leaves 10 to 25.
        int first;
        int last;
    };
    // Orbitals printed in both files.
    const Pair pairs[] = {{"benzene-aux.aux", "benzene.out", 6, 25},
                          {"disilane-pm6.aux", "disilane-pm6.out", 1, 14},
                          {"formaldehyde-zmatrix.aux", "formaldehyde-zmatrix.out", 1, 10},
                          {"benzyl-uhf.aux", "benzyl-uhf.out", 10, 25}};
    for (const Pair& pair : pairs) {
        MopacOrbitals aux = orbitalsOf(readFixture(pair.aux));
        MopacOrbitals out = orbitalsOf(readMopacOut(mopac22Text(pair.out), pair.out));
        ASSERT_EQ(aux.orbitalCount, out.orbitalCount) << pair.aux;
        const int n = aux.orbitalCount;
        for (int mo = pair.first; mo <= pair.last; ++mo)
            for (int ao = 0; ao < n; ++ao) {
                ASSERT_NEAR(aux.alpha.coefficient(mo, ao, n), out.alpha.coefficient(mo, ao, n), 5e-5) << pair.aux;
                // A restricted run fills only the alpha set, so there is no beta coefficient to
                // look up.
                if (aux.unrestricted) {
                    ASSERT_NEAR(aux.beta.coefficient(mo, ao, n), out.beta.coefficient(mo, ao, n), 5e-5) << pair.aux;
                }
            }
        for (std::size_t a = 0; a < aux.atoms.size(); ++a) {
            EXPECT_EQ(aux.atoms[a].symbol, out.atoms[a].symbol);
            EXPECT_NEAR(aux.atoms[a].z, out.atoms[a].z, 5e-5) << pair.aux;
        }
    }
}

// This file has fewer digits than the others and a window that starts at 2. The first number of
// its array belongs to orbital 2, and coefficient (4, 3) is the one at index (4 - 2) * 6 + 3 = 15.
// A reader that counted from orbital 1 would miss both.
TEST(MopacAuxReader, ReadsNumbersOfAnyPrecision)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("water-uhf-mos3.aux"));
    // ALPHA_EIGENVECTORS "   0.0001500   0.6271026 ..." starting with orbital 2.
    EXPECT_EQ(orbitals.alpha.coefficient(2, 0, 6), 0.0001500);
    EXPECT_EQ(orbitals.alpha.coefficient(2, 1, 6), 0.6271026);
    EXPECT_EQ(orbitals.alpha.coefficient(4, 3, 6), 0.9996397);
    EXPECT_EQ(orbitals.atoms[2].y, -0.8961047);
}

// Hydrogen, written the way MOPAC writes an .aux; lines numbered in the comments.
constexpr const char* smallAux = R"( START OF MOPAC FILE
 METHOD=PM3
 TITLE="hydrogen molecule"
 ATOM_EL[02]=
  H  H
 ATOM_X:ANGSTROMS[06]=
    0.0000    0.0000    0.0000
    0.7000    0.0000    0.0000
 AO_ATOMINDEX[02]=
  1  2
 ATOM_SYMTYPE[02]=
  S  S
 AO_ZETA[02]=
  0.9678  0.9678
 ATOM_PQN[02]=
 1 1
 ATOM_X_OPT:ANGSTROMS[06]=
    0.0000000000000    0.0000000000000    0.0000000000000
    0.7400000000000    0.0000000000000    0.0000000000000
 SET_OF_MOS=       1       2
 # To print all the molecular orbitals, add keyword LARGE or use MOS=99999 in AUX  #
 EIGENVECTORS[0004]=
   0.6   0.8
 #  a comment inside the array
   0.8   -0.6
 EIGENVALUES[02]=
  -0.146535D+02   +0.4D+01
 MOLECULAR_ORBITAL_OCCUPANCIES[00002]=
 2.0000 0.0000
 END OF MOPAC FILE
)";
// 1 START, 4 ATOM_EL, 9 AO_ATOMINDEX, 11 ATOM_SYMTYPE, 15 ATOM_PQN, 17 ATOM_X_OPT,
// 20 SET_OF_MOS, 22 EIGENVECTORS, 23 and 25 its numbers, 26 EIGENVALUES.

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence changes, so the search text must be long enough to hit the
    // intended place. A text that is not found fails the test here; otherwise the case would run
    // on the unchanged file.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(MopacAuxReader, ReadsASmallInlineFileWithCrLf)
{
    // The same expectations hold for both kinds of line end. The text also covers a comment line
    // between the two orbitals of EIGENVECTORS, and exponents written with D: -0.146535D+02 is
    // -14.6535.
    for (const std::string& text : {std::string(smallAux), test::withCrLf(smallAux)}) {
        MopacOrbitals orbitals = orbitalsOf(readMopacAux(text, "small.aux"));
        EXPECT_EQ(orbitals.title, "hydrogen molecule");
        // Orbital-major: orbital 1 is (0.6, 0.8), orbital 2 (0.8, -0.6).
        EXPECT_EQ(orbitals.alpha.coefficient(1, 1, 2), 0.8);
        EXPECT_EQ(orbitals.alpha.coefficient(2, 0, 2), 0.8);
        EXPECT_EQ(orbitals.alpha.coefficient(2, 1, 2), -0.6);
        EXPECT_EQ(orbitals.alpha.energies[0], -14.6535);
        EXPECT_EQ(orbitals.alpha.energies[1], 4.0);
        // The input geometry has 0.7 in this place, so 0.74 shows that the optimised one was
        // taken.
        EXPECT_EQ(orbitals.atoms[1].x, 0.74);
        // The occupancies are 2 and 0, so orbital 1 is the last with at least one electron.
        EXPECT_EQ(orbitals.alpha.homo, 1);
    }
}

TEST(MopacAuxReader, NamesTheLineOfAMalformedFile)
{
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // A bad value is mostly reported on its own line, a wrong count on the line that opens the
    // array. Of the two huge counts, the first fits a 64-bit integer and the second does not, yet
    // both must give the same refusal. The last two cases concern the file as a whole and carry no
    // line number; in the very last, ATOM_X is still present, but the input geometry is no
    // substitute for the final one.
    const Case cases[] = {
        {"  S  S", "  S  Q", ", line 12: 'Q' in ATOM_SYMTYPE is not an atomic orbital MOPAC uses."},
        {"1       2", "1       3", ", line 20: SET_OF_MOS must name two orbitals from 1 to 2."},
        {"0.8   -0.6", "0.8   -0.6x", ", line 25: '-0.6x' in EIGENVECTORS is not a number."},
        {"   0.8   -0.6\n", "", ", line 22: EIGENVECTORS[0004] holds 2 of its 4 values."},
        {"0.8   -0.6", "0.8   -0.6   0.1", ", line 25: EIGENVECTORS[0004] holds more values than its count."},
        {"EIGENVECTORS[0004]", "EIGENVECTORS[0006]",
         ", line 22: EIGENVECTORS should hold 4 coefficients: 2 orbitals of 2 atomic orbitals."},
        {"ATOM_EL[02]", "ATOM_EL[1000000000000]",
         ", line 4: ATOM_EL[1000000000000] claims more values than this file can hold."},
        {"ATOM_EL[02]", "ATOM_EL[99999999999999999999999]",
         ", line 4: ATOM_EL[99999999999999999999999] claims more values than this file can hold."},
        {"  H  H", "  H  h", ", line 5: 'h' in ATOM_EL is not an element symbol."},
        {"  1  2", "  1  3", ", line 9: AO_ATOMINDEX names atom 3 out of order."},
        {" 1 1", " 1 0", ", line 15: ATOM_PQN holds 0, not a principal quantum number."},
        {"    0.7400000000000    0.0000000000000    0.0000000000000\n", "",
         ", line 17: ATOM_X_OPT:ANGSTROMS[06] holds 3 of its 6 values."},
        {"  -0.146535D+02   +0.4D+01", "  -0.146535D+02", ", line 26: EIGENVALUES[02] holds 1 of its 2 values."},
        {" END OF MOPAC FILE", "", ": the file ends before END OF MOPAC FILE; is it complete?"},
        {" ATOM_X_OPT", " ATOM_X_UPDATED", ": no final geometry (ATOM_X_OPT) in this file; is it complete?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(readMopacAux(replaced(smallAux, c.from, c.to), "small.aux")),
                  std::string("small.aux") + c.message)
            << c.to;
}

// Each eigenvector of MOPAC's methods is normalised on an orthonormal basis
// (sum of squares 1), so no coefficient lies outside -1 to 1.
TEST(MopacAuxReader, RefusesCoefficientsNoNormalisedOrbitalHolds)
{
    // 1e308 is a valid double, so parsing it succeeds and only the range check can refuse it. The
    // message quotes the number as the file writes it, D exponent included.
    const char* limit = "' is outside -1 to 1, where every coefficient of a normalised orbital lies.";
    EXPECT_EQ(errorOf(readMopacAux(replaced(smallAux, "0.8   -0.6", "0.8   1e308"), "small.aux")),
              std::string("small.aux, line 25: the coefficient '1e308") + limit);
    EXPECT_EQ(errorOf(readMopacAux(replaced(smallAux, "   0.6   0.8", "   -1.5D+00   0.8"), "small.aux")),
              std::string("small.aux, line 23: the coefficient '-1.5D+00") + limit);
    // The limits themselves are allowed. The squares of this orbital add up to 2 and it is still
    // read, because the reader tests single coefficients and not the norm.
    MopacOrbitals orbitals =
        orbitalsOf(readMopacAux(replaced(smallAux, "   0.6   0.8", "   1.0000000   -1.0000000"), "small.aux"));
    EXPECT_EQ(orbitals.alpha.coefficient(1, 0, 2), 1.0);
    EXPECT_EQ(orbitals.alpha.coefficient(1, 1, 2), -1.0);
}

// Both texts close with END OF MOPAC FILE, so they count as complete and the reader has to explain
// the missing eigenvectors by the keywords of the run.
TEST(MopacAuxReader, RefusesFilesWithoutWholeEigenvectors)
{
    // AUX(COMP): per orbital, the indices and values of its largest coefficients.
    constexpr const char* compressed = R"( START OF MOPAC FILE
 METHOD=PM3
 ATOM_EL[03]=
  O  H  H
 SET_OF_MOS=       1       6
 MO_INDICES[006]=
 1 6 5 3 2 4
 MO_COEFFICIENTS[006]=
   0.8779   0.3305   0.3303  -0.0858   0.0606  -0.0023
 END OF MOPAC FILE
)";
    // AUX(XW): no orbitals at all.
    constexpr const char* without = R"( START OF MOPAC FILE
 METHOD=PM3
 ATOM_EL[03]=
  O  H  H
 MOLECULAR_ORBITAL_OCCUPANCIES[00006]=
 2.0000 2.0000 2.0000 2.0000 0.0000 0.0000
 END OF MOPAC FILE
)";
    EXPECT_EQ(errorOf(readMopacAux(compressed, "water.aux")),
              "water.aux: this file was written with AUX(COMP), which keeps only the largest coefficients; "
              "rerun MOPAC with AUX(MOS=99999) without COMP.");
    EXPECT_EQ(errorOf(readMopacAux(without, "water.aux")),
              "water.aux: no molecular orbitals in this file; rerun MOPAC with AUX(MOS=99999) (and without XW).");
}

TEST(MopacAuxReader, NamesTheArrayWhereAFileIsCutShort)
{
    const std::string text = mopac22Text("benzene-aux.aux");
    // Line 307 opens EIGENVECTORS[0600]; lines 308 to 330 hold ten numbers each.
    std::size_t end = 0;
    // Each pass moves just behind the next line feed, so after 330 passes the text up to end holds
    // exactly 330 whole lines, with 23 * 10 = 230 values of the array.
    for (int line = 0; line < 330; ++line)
        end = text.find('\n', end) + 1;
    // The array runs into the file's end (no END OF MOPAC FILE): the file is cut.
    EXPECT_EQ(errorOf(readMopacAux(text.substr(0, end), "benzene-aux.aux")),
              "benzene-aux.aux ends early, inside EIGENVECTORS[0600] (line 307): it holds 230 of its 600 values. It "
              "is cut or incomplete (a run still going, a full disk, a partial copy); nothing is drawn from it.");
    // Cut before the orbitals: nothing to say but that the file is incomplete.
    EXPECT_EQ(errorOf(readMopacAux(text.substr(0, text.find(" SET_OF_MOS")), "benzene-aux.aux")),
              "benzene-aux.aux: the file ends before END OF MOPAC FILE; is it complete?");
}

TEST(MopacAuxReader, EveryCutBeforeTheEndIsAnError)
{
    const std::string text = mopac22Text("water-uhf-mos3.aux");
    const std::size_t end = text.find(" END OF MOPAC FILE");
    ASSERT_NE(end, std::string::npos);
    // Starts with the empty text and includes the cut right before the closing line, where all the
    // data is present: without END OF MOPAC FILE even that must be refused.
    for (std::size_t cut = 0; cut <= end; ++cut)
        ASSERT_TRUE(std::holds_alternative<std::string>(readMopacAux(text.substr(0, cut), "cut.aux")))
            << "cut at byte " << cut;
}

} // namespace
} // namespace orbiscribe
