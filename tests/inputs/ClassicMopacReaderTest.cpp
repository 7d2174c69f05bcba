/*
 * Feeds MOPAC output text to readClassicMopacOutput and compares the filled Molecule with values
 * known from the text. Most tests start from a small carbon and hydrogen listing or a generated
 * row of hydrogens, change one detail with edited(), and read it through the fixture's stream
 * helper; others read real outputs by path. The reader is followed along its way through a file:
 * two EIGENVECTORS words, the ROOT line of the right block, the atom rows, then the coordinates
 * behind CARTESIAN. Reads within one test share the fixture's molecule, so values from an earlier
 * read can still stand in it when a later one fails.
 */
#include "inputs/ClassicMopacReader.h"

#include "molecule/Molecule.h"

#include "molecule/MoleculeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace orbiscribe {
namespace {

using testing::RecordingSink;
using testing::TempFile;

// A carbon and a hydrogen, two orbitals per block, laid out as MOPAC prints
// them. Orbital 1: C (0.5, 0.2, 0.3, 0.4), H 0.6; orbital 2: C (0.1, -0.2,
// 0.3, -0.4), H 0.7. Coordinates after the block: C (1, 2, 3), H (4, 5, 6).
const std::string carbonHydrogen = R"( *  VECTORS    - FINAL EIGENVECTORS TO BE PRINTED

          EIGENVECTORS

          ROOT NO.    1          2

                   -20.000    -10.000

  S    C   1       0.5000     0.1000
  PX   C   1       0.2000    -0.2000
  PY   C   1       0.3000     0.3000
  PZ   C   1       0.4000    -0.4000

  S    H   2       0.6000     0.7000

 NET ATOMIC CHARGES

          CARTESIAN COORDINATES

    NO.       ATOM         X         Y         Z

     1         C       1.0000    2.0000    3.0000
     2         H       4.0000    5.0000    6.0000
)";

// Replaces the one occurrence of `from`; a fixture edit that misses its
// place must not pass silently.
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    // When the text is not found, at is npos and at + 1 wraps round to 0. The second search then
    // repeats the first, finds nothing and reports no second failure. The replacement is skipped,
    // as replace() at npos would throw.
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    EXPECT_EQ(std::string::npos, text.find(from, at + 1)) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Expects text with bare LF line ends: a CR LF already there would come out as CR CR LF.
std::string withCrLf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

// `count` hydrogen atoms in one block of `columns` orbitals, and their coordinates.
std::string hydrogens(int count, int columns)
{
    // The header holds the least the reader asks for: two EIGENVECTORS words, a ROOT line and a
    // line of eigenvalues. There is one eigenvalue whatever the number of columns, since the tests
    // look at the coefficients only.
    std::string text = "EIGENVECTORS\nEIGENVECTORS\n ROOT NO. 1\n\n -5.0\n\n";
    for (int i = 1; i <= count; ++i) {
        // Column c + 1 holds 0.(c + 1), the same for each atom, so with two columns orbital 2
        // reads as 0.2. From the tenth column on the values would repeat, 0.10 being 0.1 again.
        text += "  S    H " + std::to_string(i);
        for (int c = 0; c < columns; ++c)
            text += "  0." + std::to_string(c + 1);
        text += "\n\n";
    }
    // The NET line stands between the last atom and CARTESIAN because some other word has to end
    // the atom list before the coordinate heading can be found.
    text += " NET ATOMIC CHARGES\n\n CARTESIAN COORDINATES\n NO. ATOM X Y Z\n";
    // Atom i lies at x = i, so a test can tell from atomX alone whether a row went to the right
    // atom.
    for (int i = 1; i <= count; ++i)
        text += "  " + std::to_string(i) + " H " + std::to_string(i) + ".0 0.0 0.0\n";
    return text;
}

// GoogleTest builds a new fixture for each test, so a molecule is shared by the reads of one test
// but not between tests. The read() helper takes text and returns the reader's own verdict; tests
// on real outputs call the overload that takes a path.
class MopacReaderTest : public ::testing::Test {
protected:
    bool read(const std::string& text, std::int16_t moNumber)
    {
        std::istringstream in(text);
        return readClassicMopacOutput(molecule, in, moNumber);
    }

    RecordingSink sink;
    Molecule molecule{BasisParameters::builtInPm3()}; // built-in table: H, C, N, O
};

TEST_F(MopacReaderTest, ReadsAtomsCoefficientsAndCoordinatesOfTheChosenOrbital)
{
    ASSERT_TRUE(read(carbonHydrogen, 2));
    ASSERT_EQ(2, molecule.atomCount);
    // Elements are stored as places in the parameter table, counted from 0 in the order H, C, N,
    // O: carbon is 1 and hydrogen 0.
    EXPECT_EQ(1, molecule.atomElement[0]);
    EXPECT_EQ(0, molecule.atomElement[1]);
    EXPECT_EQ(0.1f, molecule.coefS[0]);
    EXPECT_EQ(-0.2f, molecule.coefPx[0]);
    EXPECT_EQ(0.3f, molecule.coefPy[0]);
    EXPECT_EQ(-0.4f, molecule.coefPz[0]);
    // Only the s coefficient is checked for hydrogen, which has no p rows in the listing.
    EXPECT_EQ(0.7f, molecule.coefS[1]);
    const float expected[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(expected[i][0], molecule.atomX[i]);
        EXPECT_EQ(expected[i][1], molecule.atomY[i]);
        EXPECT_EQ(expected[i][2], molecule.atomZ[i]);
    }
}

// A block holds six orbitals, so the number gives both block and column: orbital 8 is column 2 of
// the second block, and orbital 25 is column 1 of the fifth. The picks take first and last
// columns, first and last atoms, and rows next to a page break line, where a miscounted word would
// show.
TEST_F(MopacReaderTest, OrbitalNumberSelectsBlockAndColumnInRealOutputs)
{
    struct Pick {
        const char* file;
        std::int16_t mo;
        int atom;
        float s, px, py, pz; // p ignored for hydrogen
    };
    // Copied by hand from the files' eigenvector blocks.
    const Pick picks[] = {
        {"benzene.mno", 1, 0, 0.3770f, -0.0964f, 0.0151f, -0.0004f},
        {"benzene.mno", 1, 11, 0.1225f, 0, 0, 0}, // behind a "1" line
        {"benzene.mno", 6, 0, 0.0131f, 0.3338f, -0.0523f, 0.0012f},
        {"benzene.mno", 6, 11, 0.2289f, 0, 0, 0},
        {"benzene.mno", 7, 0, 0.0000f, 0.0631f, 0.4034f, 0.0038f},
        {"benzene.mno", 7, 1, -0.0000f, -0.3808f, -0.1470f, -0.0032f},
        {"benzene.mno", 7, 11, -0.0002f, 0, 0, 0},
        {"benzene.mno", 12, 0, 0.0066f, 0.0176f, -0.3546f, -0.0019f},
        {"benzene.mno", 12, 11, 0.2323f, 0, 0, 0},
        {"benzene.mno", 13, 0, -0.0289f, -0.3238f, -0.0300f, -0.0018f},
        {"benzene.mno", 30, 0, -0.0000f, 0.0632f, 0.4034f, 0.0038f},
        {"benzene.mno", 30, 11, -0.0001f, 0, 0, 0},
        {"glycine.mno", 8, 2, 0.1365f, 0.2022f, -0.0468f, 0.2457f}, // "1" line between two carbons
        {"glycine.mno", 8, 3, -0.0664f, 0.0565f, -0.0495f, 0.2733f},
        {"glycine.mno", 25, 0, -0.0074f, -0.0328f, -0.0141f, -0.0024f}, // one-column block
        {"glycine.mno", 25, 9, -0.1113f, 0, 0, 0},
        {"water.mno", 4, 0, 0.0000f, 0.0000f, -0.0268f, 0.9996f},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(std::string(pick.file) + " orbital " + std::to_string(pick.mo) + " atom " +
                     std::to_string(pick.atom));
        ASSERT_TRUE(readClassicMopacOutput(molecule, testing::testDataPath(pick.file), pick.mo));
        // Compared exactly, without a tolerance: the reader has to give the same float as the
        // decimal printed in the file.
        EXPECT_EQ(pick.s, molecule.coefS[pick.atom]);
        // Element 0 is hydrogen. Its p entries are not written by a read and may still hold
        // numbers from an earlier pick, so they are not compared.
        if (molecule.atomElement[pick.atom] != 0) {
            EXPECT_EQ(pick.px, molecule.coefPx[pick.atom]);
            EXPECT_EQ(pick.py, molecule.coefPy[pick.atom]);
            EXPECT_EQ(pick.pz, molecule.coefPz[pick.atom]);
        }
    }
}

// Goes through the orbitals of each file because the atoms and coordinates must come out the same
// whichever block the coefficients are taken from. The last atom is the one checked for position,
// since a row lost or counted twice on the way would shift it.
TEST_F(MopacReaderTest, RealOutputsGiveAtomsAndTheCoordinatesAfterTheEigenvectors)
{
    struct Expected {
        const char* file;
        std::int16_t orbitals;
        std::int16_t atoms;
        const char* elements; // symbol of each atom, one letter each
        int lastAtom;
        float x, y, z; // the last atom, from the block after the eigenvectors
    };
    const Expected files[] = {
        {"water.mno", 6, 3, "OHH", 2, 0.6369f, -0.8961f, -0.1081f},
        {"formaldehyde.mno", 10, 4, "COHH", 3, 0.4400f, 0.7119f, -0.5421f},
        {"benzene.mno", 30, 12, "CCCCCCHHHHHH", 11, 1.5665f, 1.9288f, 0.0244f},
        {"glycine.mno", 25, 10, "NCCOOHHHHH", 9, 1.6250f, 2.3150f, 0.0118f},
    };
    for (const Expected& file : files) {
        SCOPED_TRACE(file.file);
        const std::string path = testing::testDataPath(file.file);
        // Every orbital the file prints reads, the first one beyond does not.
        for (std::int16_t mo = 1; mo <= file.orbitals; ++mo) {
            SCOPED_TRACE(mo);
            ASSERT_TRUE(readClassicMopacOutput(molecule, path, mo));
            ASSERT_EQ(file.atoms, molecule.atomCount);
            for (int i = 0; i < file.atoms; ++i)
                EXPECT_STREQ(std::string(1, file.elements[i]).c_str(),
                             molecule.basis.elementSymbol[molecule.atomElement[i]].data());
            EXPECT_EQ(file.x, molecule.atomX[file.lastAtom]);
            EXPECT_EQ(file.y, molecule.atomY[file.lastAtom]);
            EXPECT_EQ(file.z, molecule.atomZ[file.lastAtom]);
        }
        // One past the last orbital fails in two ways. Benzene's 31 would open a sixth block that
        // is not there, while glycine's 26 falls in the last block, which has a single column.
        EXPECT_FALSE(readClassicMopacOutput(molecule, path, file.orbitals + 1));
    }
}

TEST_F(MopacReaderTest, WholeFileWithCrLfLineEndsReadsLikeLf)
{
    const std::string text = testing::readTestData("formaldehyde.mno");
    for (std::int16_t mo = 1; mo <= 10; ++mo) {
        SCOPED_TRACE(mo);
        ASSERT_TRUE(read(text, mo));
        // Taken before the second read, which fills the same molecule.
        const auto coefS = molecule.coefS;
        const auto coefPz = molecule.coefPz;
        const auto atomZ = molecule.atomZ;
        ASSERT_TRUE(read(withCrLf(text), mo));
        EXPECT_EQ(4, molecule.atomCount);
        EXPECT_EQ(coefS, molecule.coefS);
        EXPECT_EQ(coefPz, molecule.coefPz);
        EXPECT_EQ(atomZ, molecule.atomZ);
    }
    // The file prints ten orbitals, and the added CR must not pass for an eleventh column.
    EXPECT_FALSE(read(withCrLf(text), 11));
}

// Both limits belong to the range: 1.0 and -1.0 are read, 1.0001 and -1.0001 are refused. Words
// that are no finite number are refused too, among them the asterisks Fortran prints when a value
// does not fit its field.
TEST_F(MopacReaderTest, CoefficientsMustLieBetweenMinusOneAndOne)
{
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"1.0", true}, {"-1.0", true}, {"1", true}, {"-1.0000", true},
        {"1.0001", false}, {"-1.0001", false}, {"2", false}, {"1e10", false},
        {"nan", false}, {"abc", false}, {"*****", false},
    };
    // The checked coefficient stands on a carbon's s row, its last p row,
    // or a hydrogen's row.
    const char* const rows[] = {"  S    C   1       0.5000", "  PZ   C   1       0.4000",
                                "  S    H   2       0.6000"};
    for (const char* row : rows) {
        // Cuts off the six characters of the old coefficient, such as 0.5000, and keeps the label
        // and the spacing. The new value then stands in column 1, the column that orbital 1 reads.
        const std::string prefix = std::string(row).substr(0, std::string(row).size() - 6);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(row) + " <- " + c.value);
            const std::string text = edited(carbonHydrogen, row, prefix + c.value);
            EXPECT_EQ(c.accepted, read(text, 1));
        }
    }
    // Acceptance alone does not show what was stored, so the lower limit is also read back.
    ASSERT_TRUE(read(edited(carbonHydrogen, "  PZ   C   1       0.4000", "  PZ   C   1       -1.0"), 1));
    EXPECT_EQ(-1.0f, molecule.coefPz[0]);
}

// A lone 1 is what a page break leaves between two atoms. It is passed over once for each gap; a
// second one in a row counts as a word that is no atom label and ends the list.
TEST_F(MopacReaderTest, OnePageBreakLineBetweenAtomsIsPassedOverTwoEndTheAtomList)
{
    ASSERT_TRUE(read(edited(carbonHydrogen, "\n  S    H   2", "\n1\n  S    H   2"), 1));
    EXPECT_EQ(2, molecule.atomCount);
    EXPECT_EQ(0.6f, molecule.coefS[1]);

    ASSERT_TRUE(read(edited(carbonHydrogen, "\n  S    H   2", "\n1\n1\n  S    H   2"), 1));
    // The file is still accepted, with the carbon alone. Its coordinates come from the first row
    // of the table, and the hydrogen's row is left unread.
    EXPECT_EQ(1, molecule.atomCount);
    EXPECT_EQ(0.4f, molecule.coefPz[0]);
    EXPECT_EQ(3.0f, molecule.atomZ[0]);
}

// The marks 7, 8 and 9 lie outside the range allowed for a coefficient, so no read could have
// produced them. Code that uses the p arrays must therefore look at the element first, because a
// hydrogen's entries say nothing about the orbital just read.
TEST_F(MopacReaderTest, HydrogenOnlyMoleculeLeavesPCoefficientsUntouched)
{
    for (int i = 0; i < 3; ++i) {
        molecule.coefPx[i] = 7.0f;
        molecule.coefPy[i] = 8.0f;
        molecule.coefPz[i] = 9.0f;
    }
    ASSERT_TRUE(read(hydrogens(3, 2), 2));
    ASSERT_EQ(3, molecule.atomCount);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0.2f, molecule.coefS[i]);
        EXPECT_EQ(7.0f, molecule.coefPx[i]);
        EXPECT_EQ(8.0f, molecule.coefPy[i]);
        EXPECT_EQ(9.0f, molecule.coefPz[i]);
        EXPECT_EQ(static_cast<float>(i + 1), molecule.atomX[i]);
    }
}

// The word that ends the atom list is used up by that. If it is CARTESIAN itself, the search for
// the heading starts behind it and needs another one further on.
TEST_F(MopacReaderTest, CartesianRightAfterTheLastAtomDoesNotCount)
{
    const std::string direct = edited(carbonHydrogen, " NET ATOMIC CHARGES\n", "");
    EXPECT_FALSE(read(direct, 1));

    // With a second heading the read succeeds, and the numbers are those behind it (7 to 12), not
    // the 1 to 6 of the first table.
    ASSERT_TRUE(read(direct + " CARTESIAN COORDINATES NO. ATOM X Y Z\n 1 C 7 8 9\n 2 H 10 11 12\n", 1));
    EXPECT_EQ(7.0f, molecule.atomX[0]);
    EXPECT_EQ(12.0f, molecule.atomZ[1]);
}

// The two words before the numbers are skipped unread, so the atom number and symbol there are not
// held against the eigenvector rows. The order of the rows alone ties a position to its atom.
TEST_F(MopacReaderTest, CoordinateRowsNeedTwoLeadingWordsAndThreeNumbers)
{
    ASSERT_TRUE(read(edited(carbonHydrogen, "     2         H       4.0000", "  any words 4.0000"), 1));
    EXPECT_EQ(4.0f, molecule.atomX[1]);
    EXPECT_EQ(6.0f, molecule.atomZ[1]);

    // These drop the last number of the table, drop a number in the middle of it, and put a word
    // where a number is due. No missing coordinate is filled in with a default.
    EXPECT_FALSE(read(edited(carbonHydrogen, "    6.0000\n", "\n"), 1));
    EXPECT_FALSE(read(edited(carbonHydrogen, "    3.0000\n", "\n"), 1));
    EXPECT_FALSE(read(edited(carbonHydrogen, "    2.0000", "    y"), 1));
}

// Each case takes away one thing the reader steers by. The heading must occur twice as a whole
// word in capitals, and CARTESIAN must come after the eigenvectors.
TEST_F(MopacReaderTest, MissingLandmarksFail)
{
    const std::string noCartesian = carbonHydrogen.substr(0, carbonHydrogen.find("          CARTESIAN"));
    // The coordinates here are complete and correct but stand before the eigenvectors. The search
    // only moves forward, so they are not found.
    const std::string cartesianOnlyBefore =
        " CARTESIAN COORDINATES NO. ATOM X Y Z 1 C 1 2 3 2 H 4 5 6\n" + noCartesian;
    const std::string oneEigenvectors = edited(carbonHydrogen, "FINAL EIGENVECTORS", "FINAL");
    // Built on the text that has one heading left: the colon makes EIGENVECTORS: a different word,
    // so the count stays at one.
    const std::string glued = edited(oneEigenvectors, "          EIGENVECTORS", " EIGENVECTORS: EIGENVECTORS");
    const std::string lowerCase = edited(oneEigenvectors, "          EIGENVECTORS", " eigenvectors EIGENVECTORS");
    const std::string lastWordKeyword = carbonHydrogen.substr(0, carbonHydrogen.find("\n\n          ROOT"));

    struct Case {
        const char* name;
        std::string text;
        std::int16_t mo;
    };
    // The last two cases differ in where they fail. Orbital 7 needs a second ROOT block, and the
    // fixture has one; orbital 3 is in the first block, which prints two columns.
    const Case cases[] = {
        {"no CARTESIAN", noCartesian, 1},
        {"CARTESIAN only before the eigenvectors", cartesianOnlyBefore, 1},
        {"one EIGENVECTORS", oneEigenvectors, 1},
        {"glued EIGENVECTORS:", glued, 1},
        {"lower-case eigenvectors", lowerCase, 1},
        {"EIGENVECTORS as the very last word", lastWordKeyword, 1},
        {"no second block", carbonHydrogen, 7},
        {"column beyond the block", carbonHydrogen, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.text, c.mo));
    }
}

// Whatever follows the part of a line the reader needs is limited to 99 characters. The limit is
// tried at each place where a rest of line is passed over, once at 99 and once at 100.
TEST_F(MopacReaderTest, RestOfLineHoldsAtMostNinetyNineCharacters)
{
    struct Place {
        const char* line; // as in the fixture
        std::size_t keep; // characters of it that stay before the long rest
    };
    const Place places[] = {
        {"          ROOT NO.    1          2", 14},        // behind "ROOT"
        {"                   -20.000    -10.000", 26},     // behind the first eigenvalue
        {"  S    C   1       0.5000     0.1000", 25},      // behind an s coefficient
        {"  PZ   C   1       0.4000    -0.4000", 25},      // behind a p coefficient
        {"  S    H   2       0.6000     0.7000", 25},      // behind the last atom's coefficient
    };
    struct Rest {
        std::size_t length;
        const char* lineEnd;
        bool accepted;
    };
    // A CR before the line end is not counted: 99 characters and CR LF are accepted although 100
    // characters precede the LF.
    const Rest rests[] = {{99, "\n", true}, {100, "\n", false}, {99, "\r\n", true}, {100, "\r\n", false}};
    for (const Place& place : places) {
        const std::string line = place.line;
        for (const Rest& rest : rests) {
            SCOPED_TRACE(line + " + " + std::to_string(rest.length) + (rest.lineEnd[0] == '\r' ? " CR LF" : " LF"));
            // The leading space counts towards the length and keeps the filler from sticking to
            // the number or word before it.
            const std::string longRest = " " + std::string(rest.length - 1, 'x');
            const std::string text = edited(carbonHydrogen, line + "\n", line.substr(0, place.keep) + longRest + rest.lineEnd);
            EXPECT_EQ(rest.accepted, read(text, 1));
        }
    }
}

TEST_F(MopacReaderTest, CoefficientBeyondTheColumnsOfAShortRowFails)
{
    // One column printed, orbital 5 asked for: skipping five words would
    // cross into the next hydrogen's row and take its coefficient.
    const std::string oneColumn = hydrogens(4, 1);
    // Orbital 1 must read first, so that the failures below can only come from the missing
    // columns.
    ASSERT_TRUE(read(oneColumn, 1));
    EXPECT_EQ(4, molecule.atomCount);
    for (std::int16_t mo = 2; mo <= 6; ++mo) {
        SCOPED_TRACE(mo);
        EXPECT_FALSE(read(oneColumn, mo));
    }

    // The same on a heavy atom, whose p rows start on a new row.
    const std::string carbonOneColumn = edited(edited(edited(edited(edited(carbonHydrogen,
        "0.5000     0.1000", "0.5000"), "0.2000    -0.2000", "0.2000"), "0.3000     0.3000", "0.3000"),
        "0.4000    -0.4000", "0.4000"), "0.6000     0.7000", "0.6000");
    ASSERT_TRUE(read(carbonOneColumn, 1));
    for (std::int16_t mo = 2; mo <= 6; ++mo) {
        SCOPED_TRACE(mo);
        EXPECT_FALSE(read(carbonOneColumn, mo));
    }

    // Glycine's last block prints orbital 25 only.
    for (std::int16_t mo = 26; mo <= 30; ++mo) {
        SCOPED_TRACE(mo);
        EXPECT_FALSE(readClassicMopacOutput(molecule, testing::testDataPath("glycine.mno"), mo));
    }
}

// Tries sizes on both sides of each limit: 200 atoms and 201, words of 99 characters and 100, and
// the ends of the orbital number's type. A symbol has to match whole, so CCC is not taken for C,
// and Si is refused because the table in use has H, C, N and O only.
TEST_F(MopacReaderTest, InputOutsideWhatTheArraysHoldFails)
{
    const std::string longWord99(99, 'W');
    const std::string longWord100(100, 'W');
    struct Case {
        const char* name;
        std::string text;
        std::int16_t mo;
        bool accepted;
    };
    const Case cases[] = {
        {"unknown element", edited(carbonHydrogen, "S    H   2", "S    Si  2"), 1, false},
        {"three-character symbol", edited(carbonHydrogen, "S    H   2", "S    Hxy 2"), 1, false},
        {"three-character symbol starting like C", edited(carbonHydrogen, "S    C   1", "S    CCC 1"), 1, false},
        {"200 atoms", hydrogens(200, 1), 1, true},
        {"201 atoms", hydrogens(201, 1), 1, false},
        {"99-character word ends the list", edited(carbonHydrogen, "NET", longWord99), 1, true},
        {"100-character word ends the list", edited(carbonHydrogen, "NET", longWord100), 1, false},
        {"100-character word after a 1 line", edited(carbonHydrogen, "NET", "1\n" + longWord100), 1, false},
        {"99-character word after a 1 line", edited(carbonHydrogen, "NET", "1\n" + longWord99), 1, true},
        {"orbital 0", carbonHydrogen, 0, false},
        {"orbital -1", carbonHydrogen, -1, false},
        {"orbital -32768", carbonHydrogen, INT16_MIN, false},
        {"orbital 32767", carbonHydrogen, INT16_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, read(c.text, c.mo));
        // Holds after a refusal as well: a file with too many atoms must not leave a count that
        // sends later loops past the arrays.
        EXPECT_LE(molecule.atomCount, maxAtoms);
    }
    // The loop above looks at the verdict only; this confirms that the last place, index 199, was
    // filled from the 200th row.
    ASSERT_TRUE(read(hydrogens(200, 1), 1));
    EXPECT_EQ(200, molecule.atomCount);
    EXPECT_EQ(200.0f, molecule.atomX[199]);
}

TEST_F(MopacReaderTest, FilesThatCannotBeReadFail)
{
    const TempFile empty("");
    EXPECT_FALSE(readClassicMopacOutput(molecule, std::string(), 1));
    EXPECT_FALSE(readClassicMopacOutput(molecule, testing::missingPath(), 1));
    EXPECT_FALSE(readClassicMopacOutput(molecule, empty.path(), 1));
    // None of the three inputs gets as far as an atom, so the count of the new molecule is still
    // 0.
    EXPECT_EQ(0, molecule.atomCount);
}

TEST_F(MopacReaderTest, GarbageAndTruncatedInputFailWithoutHarm)
{
    // The seed is fixed, so a failure comes back on the next run.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t size : {1u, 7u, 100u, 4096u, 65536u}) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(byte(random));
        EXPECT_FALSE(read(bytes, 1)) << size;
        // With the landmarks in front the noise reaches the code that reads the blocks and rows;
        // bare noise ends at the search for the first heading.
        EXPECT_FALSE(read("EIGENVECTORS EIGENVECTORS ROOT\n" + bytes, 1)) << size;
    }
    // One word of 1,048,576 characters, first where a heading is sought and then where ROOT is,
    // tries the search with a word of extreme length.
    EXPECT_FALSE(read(std::string(1 << 20, 'x'), 1));
    EXPECT_FALSE(read("EIGENVECTORS EIGENVECTORS " + std::string(1 << 20, 'x'), 7));

    // Cut anywhere before the last coordinate's line end, a real output fails.
    const std::string text = testing::readTestData("formaldehyde.mno");
    const std::size_t lastNumber = text.rfind("-0.5421");
    ASSERT_NE(std::string::npos, lastNumber);
    for (std::size_t cut = 0; cut <= lastNumber + 7; cut += (cut < lastNumber ? 41 : 1)) {
        SCOPED_TRACE(cut);
        // Orbital 1 is in the first block and orbital 8 in the second, so the cuts hit both the
        // direct way in and the way past a block.
        EXPECT_FALSE(read(text.substr(0, cut), 1));
        EXPECT_FALSE(read(text.substr(0, cut), 8));
    }
    // The number -0.5421 has seven characters; the eighth is the line end behind it, and with that
    // the file is complete.
    EXPECT_TRUE(read(text.substr(0, lastNumber + 8), 1));

    // Damaged copies of a real output: whatever the result, no read strays
    // outside the arrays (the sanitizer build watches).
    for (int copy = 0; copy < 300; ++copy) {
        std::string damaged = text;
        // Up to twelve bytes change in each copy, fewer if a place is hit twice. The orbital
        // numbers run from 1 to 12, and as the file prints ten, some copies also ask for a column
        // that is not there.
        for (int hit = 0; hit < 12; ++hit)
            damaged[random() % damaged.size()] = static_cast<char>(byte(random));
        read(damaged, static_cast<std::int16_t>(1 + copy % 12));
        EXPECT_LE(molecule.atomCount, maxAtoms);
    }
}

// The keyword must be a word of its own, in the same case, with white space behind it; at the very
// end of the input it does not count. The word read next shows that the stream is left just behind
// the keyword.
TEST_F(MopacReaderTest, SkipToKeywordMatchesWholeWordsAndNeedsWhiteSpaceBehind)
{
    struct Case {
        const char* text;
        bool found;
        const char* nextWord;
    };
    const Case cases[] = {
        {"A B ROOT C", true, "C"},
        {"ROOT\nC", true, "C"},
        {"A ROOT\n", true, ""},
        {"A ROOT", false, ""},
        {"ROOTS XROOT Root ROOT:", false, ""},
        {"", false, ""},
        {"   \n ", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(c.found, skipToKeyword(in, "ROOT"));
        if (c.found) {
            std::string next;
            in >> next;
            // For "A ROOT" with a line end the keyword is found but nothing follows: the
            // extraction fails and next stays empty.
            EXPECT_EQ(c.nextWord, next);
        }
    }

    // A count of zero or less skips nothing, so the next word is still the first one.
    for (std::int16_t count : {-3, 0, 2}) {
        std::istringstream in("one two three");
        skipWords(in, count);
        std::string next;
        in >> next;
        EXPECT_EQ(count == 2 ? "three" : "one", next) << count;
    }
}

} // namespace
} // namespace orbiscribe
