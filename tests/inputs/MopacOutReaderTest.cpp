/*
 * Tests readMopacOut on whole MOPAC .out files and on a shortened water output kept inline. A
 * parameterised test compares atoms, orbital window and homo with numbers counted by hand, and
 * single tests cover what differs between runs: debug output, a dummy atom, d functions, a window,
 * two spin sets and line ends. The halo run is also checked against its .aux, read by
 * readMopacAux. The refusal tests use runs without usable eigenvectors, texts cut short and single
 * changes to the inline text, and most expect the exact message with its line number.
 */
#include "inputs/MopacOutReader.h"

#include "InputTestSupport.h"
#include "inputs/MopacAuxReader.h"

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

// The .aux tests have a function of the same name; the unnamed namespace keeps the two apart when
// both files are linked into one program.
std::variant<MopacOrbitals, std::string> readFixture(const std::string& name)
{
    return readMopacOut(mopac22Text(name), name);
}

// Counted by hand in each file: atoms of the final CARTESIAN COORDINATES,
// rows of a block, the "Root No." numbers of the first and last block, and
// the levels of the summary (filled plus open; UHF: alpha and beta electrons).
struct OutCase {
    const char* file;
    const char* method;
    std::size_t atoms;
    // The rows of one block, one for each atomic orbital, which is also the number of orbitals the
    // whole run has.
    int orbitalCount;
    int first;
    int last;
    // Benzyl has 35 valence electrons. The RHF run fills 17 levels and leaves one half filled,
    // giving 18; the UHF run has 18 alpha and 17 beta electrons, giving 18 and 17.
    int homo;
    int betaHomo; // 0: an RHF run
};

// GoogleTest calls this to describe a case, so a failure shows the file name rather than the bytes
// of the struct.
void PrintTo(const OutCase& c, std::ostream* out)
{
    *out << c.file;
}

class MopacOutFixture : public testing::TestWithParam<OutCase> {};

TEST_P(MopacOutFixture, ReadsAtomsWindowAndHomo)
{
    const OutCase& expected = GetParam();
    MopacOrbitals orbitals = orbitalsOf(readFixture(expected.file));
    EXPECT_EQ(orbitals.layout, MopacOrbitals::Layout::Out);
    EXPECT_EQ(orbitals.method, expected.method);
    EXPECT_EQ(orbitals.atoms.size(), expected.atoms);
    EXPECT_EQ(orbitals.orbitalCount, expected.orbitalCount);
    // Stops the test on a wrong size, since back() and the loops over atomic orbitals below depend
    // on it.
    ASSERT_EQ(orbitals.basis.size(), static_cast<std::size_t>(expected.orbitalCount));
    EXPECT_EQ(orbitals.basis.back().atom, static_cast<int>(expected.atoms) - 1);
    EXPECT_EQ(orbitals.unrestricted, expected.betaHomo != 0);
    std::vector<const MopacOrbitals::OrbitalSet*> sets{&orbitals.alpha};
    // Only an unrestricted run has a second set to check; its window must be the same as that of
    // the alpha set.
    if (expected.betaHomo != 0)
        sets.push_back(&orbitals.beta);
    for (const MopacOrbitals::OrbitalSet* set : sets) {
        EXPECT_EQ(set->firstOrbital, expected.first);
        EXPECT_EQ(set->lastOrbital, expected.last);
        // Both ends count: benzene-window prints 7 to 22, so 16 energies and 16 * 30 = 480
        // coefficients.
        const std::size_t printed = static_cast<std::size_t>(expected.last - expected.first + 1);
        EXPECT_EQ(set->energies.size(), printed);
        EXPECT_EQ(set->coefficients.size(), printed * static_cast<std::size_t>(expected.orbitalCount));
        // The .out reader gives no occupancies. The homo comes from the level counts of the
        // summary instead, for example 4 filled levels in water.
        EXPECT_TRUE(set->occupancies.empty());
        // Each orbital is normalised in MOPAC's basis; four decimals leave
        // about 2e-4 of slack.
        for (int mo = set->firstOrbital; mo <= set->lastOrbital; ++mo) {
            double sumOfSquares = 0.0;
            for (int ao = 0; ao < orbitals.orbitalCount; ++ao)
                sumOfSquares += std::pow(set->coefficient(mo, ao, orbitals.orbitalCount), 2);
            EXPECT_NEAR(sumOfSquares, 1.0, 5e-4) << "orbital " << mo;
        }
    }
    EXPECT_EQ(orbitals.alpha.homo, std::optional<int>(expected.homo));
    if (expected.betaHomo != 0) {
        EXPECT_EQ(orbitals.beta.homo, std::optional<int>(expected.betaHomo));
    }
    // Zeros stand for "not given by this file". For such a function the exponent has to come from
    // the tables of the method when the orbital is built.
    for (const MopacOrbitals::BasisFunction& function : orbitals.basis) {
        EXPECT_EQ(function.principalQuantumNumber, 0);
        EXPECT_EQ(function.zetaPerBohr, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Mopac22, MopacOutFixture,
                         testing::Values(OutCase{"water-allvec.out", "PM3", 3, 6, 1, 6, 4, 0},
                                         OutCase{"water.out", "PM3", 3, 6, 1, 6, 4, 0},
                                         OutCase{"water-debug.out", "PM3", 3, 6, 1, 6, 4, 0},
                                         OutCase{"formaldehyde-allvec.out", "PM3", 4, 10, 1, 10, 6, 0},
                                         OutCase{"formaldehyde.out", "PM3", 4, 10, 1, 10, 6, 0},
                                         OutCase{"formaldehyde-zmatrix.out", "PM3", 4, 10, 1, 10, 6, 0},
                                         OutCase{"benzene.out", "PM3", 12, 30, 1, 30, 15, 0},
                                         OutCase{"benzene-window.out", "PM3", 12, 30, 7, 22, 15, 0},
                                         OutCase{"glycine.out", "PM3", 10, 25, 1, 25, 15, 0},
                                         OutCase{"disilane-pm6.out", "PM6", 8, 24, 1, 14, 7, 0},
                                         OutCase{"halo-pm6.out", "PM6", 21, 82, 1, 82, 36, 0},
                                         OutCase{"benzyl-rhf.out", "PM3", 14, 35, 9, 24, 18, 0},
                                         OutCase{"benzyl-uhf.out", "PM3", 14, 35, 10, 25, 18, 17}),
                         [](const testing::TestParamInfo<OutCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes and dashes change: "water-debug.out" becomes
                             // "water_debug".
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The title is the line after the keywords, as each run's .mop gives it
// (its second line).
TEST(MopacOutReader, ReadsTheTitleAfterTheKeywords)
{
    for (const auto& [file, title] :
         {std::pair{"uridine.out", "uridine"}, std::pair{"water-allvec.out", "water PM3 VECTORS ALLVEC"},
          std::pair{"benzyl-uhf.out", "benzyl radical PM3 UHF VECTORS (window)"},
          std::pair{"formaldehyde-zmatrix.out", "formaldehyde, internal coordinates with a dummy atom"}})
        EXPECT_EQ(orbitalsOf(readFixture(file)).title, title) << file;
}

// A debug run prints vectors during the iterations too. Taking the first set found would give
// plausible but unconverged numbers, which is why exact values of the final section are checked.
TEST(MopacOutReader, DebugRunGivesTheFinalSectionNotTheIterations)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("water-debug.out"));
    // Final section: "S O 1 0.8798 ...", eigenvalue -36.518; the first
    // iteration printed -0.91430 and -33.41395.
    EXPECT_EQ(orbitals.alpha.coefficient(1, 0, 6), 0.8798);
    // Oxygen takes rows 0 to 3, so row 4 is the s function of atom 2, here in the last of the six
    // columns.
    EXPECT_EQ(orbitals.alpha.coefficient(6, 4, 6), 0.5450); // S H 2
    EXPECT_EQ(orbitals.alpha.energies.front(), -36.518);
    // A 1SCF run: the final block holds the input geometry.
    EXPECT_EQ(orbitals.atoms[1].x, 1.900050000);
}

// The atoms close up once the dummy is left out: hydrogen is at index 2 and 3 with no gap. The
// atom numbers in the basis must follow the same count, or the orbitals would be placed on the
// wrong centres.
TEST(MopacOutReader, ZMatrixRunLeavesTheDummyAtomOut)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("formaldehyde-zmatrix.out"));
    ASSERT_EQ(orbitals.atoms.size(), 4u);
    EXPECT_EQ(orbitals.atoms[0].symbol, "O");
    EXPECT_EQ(orbitals.atoms[1].symbol, "C");
    EXPECT_EQ(orbitals.atoms[2].symbol, "H");
    EXPECT_EQ(orbitals.atoms[3].symbol, "H");
    EXPECT_EQ(orbitals.atoms[1].x, 1.202163768);
    EXPECT_EQ(orbitals.atoms[2].z, 0.926707067);
}

TEST(MopacOutReader, ReadsDRowsOfSilicon)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("disilane-pm6.out"));
    EXPECT_EQ(orbitals.atoms[0].symbol, "Si");
    EXPECT_EQ(orbitals.atoms[0].x, 1.109405196);
    // The d functions come in the order of the printed rows: x2, xz, z2, yz, xy. A different order
    // here would attach coefficients to the wrong shapes without any error.
    const AngularType order[] = {AngularType::S,     AngularType::Px,  AngularType::Py,
                                 AngularType::Pz,    AngularType::Dx2y2, AngularType::Dxz,
                                 AngularType::Dz2,   AngularType::Dyz, AngularType::Dxy};
    // Nine functions for each silicon: function 13 gives atom 13 / 9 = 1 and order[13 % 9] =
    // order[4], the x2 row.
    for (int ao = 0; ao < 18; ++ao) {
        EXPECT_EQ(orbitals.basis[ao].atom, ao / 9);
        EXPECT_EQ(orbitals.basis[ao].type, order[ao % 9]);
    }
    EXPECT_EQ(orbitals.basis[18].type, AngularType::S);
    EXPECT_EQ(orbitals.basis[18].atom, 2);
    // "  x2 Si    1    0.0224 ... -0.1511", "  z2 Si    1  ... 0.0700"
    EXPECT_EQ(orbitals.alpha.coefficient(1, 4, 24), 0.0224);
    EXPECT_EQ(orbitals.alpha.coefficient(8, 4, 24), -0.1511);
    // Row 6 is the z2 row of the first silicon, two rows below x2.
    EXPECT_EQ(orbitals.alpha.coefficient(8, 6, 24), 0.0700);
}

// Both runs print the same digits, so the values must be equal exactly. The window may change
// which orbitals are present, but not the numbers by which they are looked up.
TEST(MopacOutReader, WindowEqualsTheSameColumnsOfTheAllvecRun)
{
    MopacOrbitals window = orbitalsOf(readFixture("benzene-window.out"));
    MopacOrbitals all = orbitalsOf(readFixture("benzene.out"));
    ASSERT_EQ(window.orbitalCount, all.orbitalCount);
    for (int mo = 7; mo <= 22; ++mo) {
        for (int ao = 0; ao < all.orbitalCount; ++ao)
            EXPECT_EQ(window.alpha.coefficient(mo, ao, 30), all.alpha.coefficient(mo, ao, 30))
                << "orbital " << mo << ", atomic orbital " << ao;
        // Energies are indexed by their place in the printed window, unlike coefficient(), which
        // takes the orbital number. Orbital 8 is at index 1 in the window run and at index 7 in
        // the full one.
        EXPECT_EQ(window.alpha.energies[static_cast<std::size_t>(mo - 7)],
                  all.alpha.energies[static_cast<std::size_t>(mo - 1)]);
    }
    EXPECT_EQ(window.alpha.coefficient(8, 0, 30), -0.2253);
}

TEST(MopacOutReader, UhfRunReadsBothSets)
{
    MopacOrbitals orbitals = orbitalsOf(readFixture("benzyl-uhf.out"));
    // BETA set, first block: "  S   C    1    0.0002    0.0016 ...", "  Px  C    1   -0.0007   -0.3264"
    EXPECT_EQ(orbitals.beta.coefficient(10, 0, 35), 0.0002);
    // The window starts at 10, so orbital 11 is the second column of the block, and atomic orbital
    // 1 is its Px row.
    EXPECT_EQ(orbitals.beta.coefficient(11, 1, 35), -0.3264);
    // Shows that the beta block was not simply read into both sets.
    EXPECT_NE(orbitals.alpha.coefficient(11, 1, 35), orbitals.beta.coefficient(11, 1, 35));
}

TEST(MopacOutReader, HaloRunAgreesWithItsAuxFile)
{
    MopacOrbitals out = orbitalsOf(readFixture("halo-pm6.out"));
    MopacOrbitals aux = orbitalsOf(readMopacAux(mopac22Text("halo-pm6.aux"), "halo-pm6.aux"));
    ASSERT_EQ(out.atoms.size(), aux.atoms.size());
    for (std::size_t a = 0; a < out.atoms.size(); ++a) {
        EXPECT_EQ(out.atoms[a].symbol, aux.atoms[a].symbol);
        // Coordinates are printed with nine decimals, so rounding accounts for at most 5e-10; the
        // tolerance leaves some room above that.
        EXPECT_NEAR(out.atoms[a].x, aux.atoms[a].x, 1e-8);
        EXPECT_NEAR(out.atoms[a].y, aux.atoms[a].y, 1e-8);
        EXPECT_NEAR(out.atoms[a].z, aux.atoms[a].z, 1e-8);
    }
    ASSERT_EQ(out.basis.size(), aux.basis.size());
    for (std::size_t ao = 0; ao < out.basis.size(); ++ao) {
        EXPECT_EQ(out.basis[ao].atom, aux.basis[ao].atom);
        EXPECT_EQ(out.basis[ao].type, aux.basis[ao].type);
    }
    // The loops below use fixed bounds of 82, so the .aux has to hold the full window first.
    ASSERT_EQ(aux.alpha.firstOrbital, 1);
    ASSERT_EQ(aux.alpha.lastOrbital, 82);
    for (int mo = 1; mo <= 82; ++mo)
        for (int ao = 0; ao < 82; ++ao)
            ASSERT_NEAR(out.alpha.coefficient(mo, ao, 82), aux.alpha.coefficient(mo, ao, 82), 5e-5)
                << "orbital " << mo << ", atomic orbital " << ao;
    // The .out gives energies to three decimals, which rounding can put off by up to 0.0005.
    for (std::size_t i = 0; i < 82; ++i)
        EXPECT_NEAR(out.alpha.energies[i], aux.alpha.energies[i], 5e-4);
    // The two values have different sources, the level counts in the .out and the occupancies in
    // the .aux, so agreement checks both.
    EXPECT_EQ(out.alpha.homo, aux.alpha.homo);
}

// A carriage return left in place would stick to the last item of a line, or make a blank line
// look filled. Hence the check of z below, which ends its line, and of whole coefficient sets,
// which include the last column.
TEST(MopacOutReader, CrLfLineEndsReadTheSame)
{
    const std::string text = mopac22Text("benzyl-uhf.out");
    MopacOrbitals lf = orbitalsOf(readMopacOut(text, "benzyl-uhf.out"));
    MopacOrbitals crlf = orbitalsOf(readMopacOut(test::withCrLf(text), "benzyl-uhf.out"));
    EXPECT_EQ(lf.alpha.coefficients, crlf.alpha.coefficients);
    EXPECT_EQ(lf.beta.coefficients, crlf.beta.coefficients);
    EXPECT_EQ(lf.alpha.energies, crlf.alpha.energies);
    ASSERT_EQ(crlf.atoms.size(), lf.atoms.size());
    EXPECT_EQ(crlf.atoms.back().symbol, lf.atoms.back().symbol);
    EXPECT_EQ(crlf.atoms.back().z, lf.atoms.back().z);
    EXPECT_EQ(crlf.beta.homo, 17);
}

// The part of the message after the file name, shared by the runs that printed no vectors at all.
constexpr const char* noVectors =
    ": no eigenvectors in this file; rerun MOPAC with the keywords VECTORS ALLVEC, "
    "or open the .aux file of a run with AUX(MOS=99999).";
constexpr const char* mozyme = ": this MOZYME run holds localized orbitals, not the eigenvectors this program "
                               "draws; rerun MOPAC without MOZYME, with the keywords VECTORS ALLVEC.";

// Each file is a complete run, so the message must name the keyword to change rather than call the
// file incomplete. The MOZYME runs get their own text, since asking for VECTORS alone would not
// give them ordinary eigenvectors.
TEST(MopacOutReader, RefusesRunsWithoutOrdinaryEigenvectors)
{
    const std::pair<const char*, std::string> cases[] = {
        {"water-pm7-default.out", noVectors},
        {"benzene-aux.out", noVectors},
        {"water-mozyme.out", mozyme},
        {"water-mozyme-eigen.out", mozyme},
        {"water-output.out",
         ": the keyword OUTPUT left the final geometry out of this file; rerun MOPAC without OUTPUT."},
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ(errorOf(readFixture(file)), file + message);
}

TEST(MopacOutReader, NamesTheLineWhereAFileIsCutShort)
{
    const std::string text = mopac22Text("water-allvec.out");
    const std::size_t row = text.find("  Py  O    1   -0.0858    0.4434");
    ASSERT_NE(row, std::string::npos);
    // Includes the line feed, so the first cut leaves a whole row and only the rows after it are
    // lacking.
    const std::size_t rowEnd = text.find('\n', row) + 1;
    // Line 144 is the Py row of the only block.
    EXPECT_EQ(errorOf(readMopacOut(text.substr(0, rowEnd), "water-allvec.out")),
              "water-allvec.out, line 144: the file ends inside the eigenvectors; is it complete?");
    // The 32 characters are the label "  Py  O    1" (12) and two coefficients of 10 each. The
    // text then ends inside a row, which gets its own message, with 2 of 6 coefficients found.
    EXPECT_EQ(errorOf(readMopacOut(text.substr(0, row + 32), "water-allvec.out")),
              "water-allvec.out ends early, inside line 144: this row has 2 coefficients, its block 6 orbitals. It is "
              "cut or incomplete (a run still going, a full disk, a partial copy); nothing is drawn from it.");
}

TEST(MopacOutReader, EveryCutBeforeTheEndOfTheVectorsIsAnError)
{
    const std::string text = mopac22Text("water-allvec.out");
    const std::size_t end = text.find("NET ATOMIC CHARGES");
    ASSERT_NE(end, std::string::npos);
    // The cuts go up to the last characters before the heading, so they include texts that have
    // all six rows and then only blanks. These are refused too: nothing in them shows that the
    // block is over.
    for (std::size_t cut = 0; cut < end; ++cut)
        ASSERT_TRUE(std::holds_alternative<std::string>(readMopacOut(text.substr(0, cut), "cut.out")))
            << "cut at byte " << cut;
    // One character more, the N of the heading, is enough to close the block and make the same
    // text readable.
    EXPECT_TRUE(std::holds_alternative<MopacOrbitals>(readMopacOut(text.substr(0, end + 1), "cut.out")));
}

// Water, PM3, as MOPAC 22 writes it, shortened; line 10 is the title, 13 the
// Root No. line, 17 the eigenvalues, 19 to 24 the rows.
constexpr const char* smallOut = R"( **                              MOPAC v22.0.6                                **
                              PM3 CALCULATION RESULTS
          NO. OF FILLED LEVELS    =          4
                             CARTESIAN COORDINATES

   1    O        0.938803146     0.005287235    -0.083904665
   2    H        1.889972066    -0.010684450    -0.084336976
   3    H        0.636920192    -0.896094143    -0.108108385

                EIGENVECTORS  


   Root No.       1         2         3         4         5         6

                 1 a1      1 b2      2 a1      1 b1      3 a1      2 b2  

               -36.824   -17.574   -14.530   -12.318     4.063     5.325
  
  S   O    1    0.8779    0.0002    0.3334    0.0000   -0.3438   -0.0006
  Px  O    1    0.0606    0.6271   -0.4818    0.0000   -0.3131    0.5224
  Py  O    1   -0.0858    0.4434    0.6810   -0.0268    0.4411    0.3701
  Pz  O    1   -0.0023    0.0119    0.0183    0.9996    0.0118    0.0099
  S   H    2    0.3303    0.4528   -0.3104   -0.0000    0.5435   -0.5424
  S   H    3    0.3305   -0.4528   -0.3102   -0.0000    0.5420    0.5439


              NET ATOMIC CHARGES AND DIPOLE CONTRIBUTIONS
)";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Replaces the first occurrence only, in a copy of the text. If the search text is absent, the
    // test fails here and not later with a misleading message.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(MopacOutReader, ReadsASmallInlineFile)
{
    MopacOrbitals orbitals = orbitalsOf(readMopacOut(smallOut, "small.out"));
    // Orbitals are columns in the file, so (4, 3) is the fourth number of the Pz row, and (2, 5)
    // the second number of the last row.
    EXPECT_EQ(orbitals.alpha.coefficient(4, 3, 6), 0.9996);
    EXPECT_EQ(orbitals.alpha.coefficient(2, 5, 6), -0.4528);
    EXPECT_EQ(orbitals.alpha.energies[4], 4.063);
    EXPECT_EQ(orbitals.atoms[2].y, -0.896094143);
    EXPECT_EQ(orbitals.basis[5].atom, 2);
    EXPECT_EQ(orbitals.alpha.homo, 4);
}

TEST(MopacOutReader, TakesBlankLinesBetweenAtomsAndAMissingLabelLineInStride)
{
    // The symmetry labels together with the blank line after them. The spacing, with the two
    // blanks at the end, must match the inline text, or replaced() reports it as not found.
    const std::string labels = "                 1 a1      1 b2      2 a1      1 b1      3 a1      2 b2  \n\n";
    // Blank lines between two atoms, inside the rows of one atom and with stray spaces in them;
    // the last text has no label line.
    const std::string variants[] = {
        replaced(smallOut, "  S   H    2", "\n  S   H    2"),
        replaced(replaced(smallOut, "  Px  O    1", "\n  Px  O    1"), "  S   H    3", "  \n\n  S   H    3"),
        replaced(smallOut, labels, ""),
    };
    MopacOrbitals plain = orbitalsOf(readMopacOut(smallOut, "small.out"));
    for (const std::string& text : variants) {
        MopacOrbitals orbitals = orbitalsOf(readMopacOut(text, "small.out"));
        EXPECT_EQ(orbitals.alpha.coefficients, plain.alpha.coefficients) << text;
        EXPECT_EQ(orbitals.alpha.energies, plain.alpha.energies) << text;
    }
}

TEST(MopacOutReader, NamesTheLineOfAMalformedBlock)
{
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"0.4434", "0.44x4", "line 21: the coefficient '0.44x4' is not a number."},
        {"  Py  O    1", "  Py  O     ", "line 21: an orbital row must read label, element, atom number and coefficients."},
        {"   -0.0268", "", "line 21: this row has 5 coefficients, its block 6 orbitals."},
        {"  Pz  O    1", "  S   O    2",
         "line 19: atom 1 has 3 atomic orbitals; 1, 4 or 9 expected."},
        {"  S   H    2", "  S   C    2", "line 23: atom 2 is H in the geometry."},
        {"  Py  O    1", "  Pz  O    1", "line 21: row 'Pz O 1' out of order."},
        {"  S   H    3", "  S   H    4", "line 24: row 'S H 3' expected."},
        {"3         4         5", "4         4         5", "line 13: orbital 3 expected, not 4."},
        {"4.063     5.325", "4.063", "line 17: 6 eigenvalues expected."},
        {"   3    H        0.636920192    -0.896094143    -0.108108385\n",
         "   3    H        0.636920192    -0.896094143    -0.108108385\n   4    H        1.0 2.0 3.0\n",
         "line 11: the eigenvectors cover 3 atoms, the geometry 4."},
        {"1         2         3         4         5         6",
         "7         8         9        10        11        12", "line 10: orbital 12 of only 6 atomic orbitals."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(readMopacOut(replaced(smallOut, c.from, c.to), "small.out")),
                  std::string("small.out, ") + c.message)
            << c.from;
}

// Each eigenvector of MOPAC's methods is normalised on an orthonormal basis
// (sum of squares 1), so no coefficient lies outside -1 to 1.
TEST(MopacOutReader, RefusesCoefficientsNoNormalisedOrbitalHolds)
{
    const char* limit = "' is outside -1 to 1, where every coefficient of a normalised orbital lies.";
    // 1.0002 is refused although it is close: a value of at most 1, rounded to four decimals,
    // prints as 1.0000 at most, so rounding calls for no extra margin.
    for (const char* absurd : {"1e308", "-1.5", "2.0000", "1.0002"})
        EXPECT_EQ(errorOf(readMopacOut(replaced(smallOut, "0.9996", absurd), "small.out")),
                  std::string("small.out, line 22: the coefficient '") + absurd + limit);
    // Exactly 1 and -1 are accepted. With -0.0268 left in the same column the squares add up to
    // slightly more than 1, which does not matter because each coefficient is tested by itself.
    for (const char* extreme : {"1.0000", "-1.0000"}) {
        MopacOrbitals orbitals = orbitalsOf(readMopacOut(replaced(smallOut, "0.9996", extreme), "small.out"));
        EXPECT_EQ(std::fabs(orbitals.alpha.coefficient(4, 3, 6)), 1.0);
    }
}

TEST(MopacOutReader, LaterBlocksMustRepeatTheRowsOfTheFirst)
{
    const std::string text = mopac22Text("formaldehyde-allvec.out");
    // The second block (orbitals 9 and 10) with its H row for atom 4 turned into atom 3.
    const std::size_t second = text.find("Root No.       9");
    ASSERT_NE(second, std::string::npos);
    std::string broken = text;
    // Searching from the second heading leaves the first block intact, which is the pattern the
    // later rows are compared with.
    const std::size_t row = broken.find("  S   H    4", second);
    ASSERT_NE(row, std::string::npos);
    // Old and new label are both 12 characters long, so the columns behind them stay where they
    // were.
    broken.replace(row, 12, "  S   H    3");
    // Only the end of the message is compared, so the test does not depend on the line number in
    // this long file.
    const std::string error = errorOf(readMopacOut(broken, "formaldehyde-allvec.out"));
    EXPECT_NE(error.find("row 'S H 4' expected, as in the first block."), std::string::npos) << error;
}

} // namespace
} // namespace orbiscribe
