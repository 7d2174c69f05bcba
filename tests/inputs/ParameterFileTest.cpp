/*
 * Checks how readParameters turns a whitespace-separated element table into BasisParameters, and
 * when it gives the built-in table instead. Path and RecordingSink go in; the returned table, the
 * recorded messages and a global "already warned" flag are then compared with expectations.
 * Because that flag decides whether a fallback is reported, tests that expect a message must begin
 * with it cleared. The last test carries a table on into a Molecule and the MOPAC reader, to see
 * which entry the atoms pick.
 */
#include "inputs/ParameterFile.h"

#include "inputs/ClassicMopacReader.h"
#include "molecule/Molecule.h"

#include "molecule/MoleculeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace orbiscribe {
namespace {

using testing::RecordingSink;
using testing::TempFile;

const std::string defaultTableText =
    "4\nH 0.967807 1\nC 1.565085 1.842345 2\nN 2.028094 2.313728 2\nO 3.796544 2.389402 2\n";

// Gets the built-in table by reading a path that doesn't exist. This also sets the global warning
// flag, while the message itself is dropped with the local sink, so a caller that expects a
// warning afterwards must reset the flag first.
BasisParameters builtInTable()
{
    RecordingSink sink;
    return readParameters(testing::missingPath(), sink);
}

// Compares the fields that carry meaning: p exponent and factor are
// meaningless for "H".
void expectSameTable(const BasisParameters& expected, const BasisParameters& actual)
{
    // A fatal assertion leaves only this helper, not the calling test; it keeps the loop from
    // comparing entries that one table doesn't have.
    ASSERT_EQ(expected.elementCount, actual.elementCount);
    for (int e = 0; e < expected.elementCount; ++e) {
        SCOPED_TRACE(e);
        EXPECT_STREQ(expected.elementSymbol[e].data(), actual.elementSymbol[e].data());
        // Exact float equality is intended: values parsed from text must convert to the same bits
        // as the built-in ones.
        EXPECT_EQ(expected.zetaS[e], actual.zetaS[e]);
        EXPECT_EQ(expected.normS[e], actual.normS[e]);
        EXPECT_EQ(expected.shellCount[e], actual.shellCount[e]);
        if (std::strcmp(expected.elementSymbol[e].data(), "H") != 0) {
            EXPECT_EQ(expected.zetaP[e], actual.zetaP[e]);
            EXPECT_EQ(expected.normP[e], actual.normP[e]);
        }
    }
}

class ParameterFileTest : public ::testing::Test {
protected:
    // The flag outlives a single test, so clearing it on both sides keeps results independent of
    // the order in which tests run.
    void SetUp() override { resetDefaultParametersWarning(); }
    void TearDown() override { resetDefaultParametersWarning(); }
};

TEST_F(ParameterFileTest, BuiltInTableHoldsThePm3ExponentsConvertedToAngstrom)
{
    // Worked from the formulas with the program's constants: the factors come
    // from the exponents per bohr, the exponents are then divided by a0.
    const double pi = 3.14159f;
    // The constants are float literals widened to double, so they keep float's rounding; plain
    // double literals could change the last bit and break the exact comparisons below.
    const double a0 = 0.52918f;
    struct Entry {
        const char* symbol;
        float zs;
        float zp;
        std::int16_t shells;
    };
    const Entry entries[] = {
        {"H", 0.967807f, 0.0f, 1},
        {"C", 1.565085f, 1.842345f, 2},
        {"N", 2.028094f, 2.313728f, 2},
        {"O", 3.796544f, 2.389402f, 2},
    };

    const BasisParameters table = builtInTable();
    ASSERT_EQ(4, table.elementCount);
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE(entries[e].symbol);
        // Widening first means the formulas run in double and are rounded to float once, in the
        // final cast.
        const double zs = entries[e].zs;
        const double zp = entries[e].zp;
        EXPECT_STREQ(entries[e].symbol, table.elementSymbol[e].data());
        EXPECT_EQ(entries[e].shells, table.shellCount[e]);
        // For H, 0.967807 / 0.52918 gives about 1.829 per Angstrom.
        EXPECT_EQ(static_cast<float>(zs / a0), table.zetaS[e]);
        if (e == 0) {
            EXPECT_EQ(static_cast<float>(std::sqrt(std::pow(zs, 3) / pi)), table.normS[e]);
        } else {
            // A 2s or 2p function contains one power of r, so with r in Angstrom its factor takes
            // one division by a0, which the 1s factor of H doesn't. For C the s factor is about
            // 0.998 / 0.52918 = 1.886.
            EXPECT_EQ(static_cast<float>(std::sqrt(std::pow(zs, 5) / (3 * pi)) / a0), table.normS[e]);
            EXPECT_EQ(static_cast<float>(std::sqrt(std::pow(zp, 5) / pi) / a0), table.normP[e]);
            EXPECT_EQ(static_cast<float>(zp / a0), table.zetaP[e]);
        }
    }

    // The rounded values as a chemist would recognise them.
    EXPECT_NEAR(1.83, table.zetaS[0], 0.005);
    EXPECT_NEAR(0.54, table.normS[0], 0.005);
    EXPECT_NEAR(2.96, table.zetaS[1], 0.005);
    EXPECT_NEAR(3.48, table.zetaP[1], 0.005);
    EXPECT_NEAR(1.89, table.normS[1], 0.005);
    EXPECT_NEAR(4.91, table.normP[1], 0.005);
}

TEST_F(ParameterFileTest, ParameterFileWithTheDefaultTableReadsLikeTheDefaults)
{
    const BasisParameters defaults = builtInTable();
    ASSERT_TRUE(defaultParametersWarningShown());

    // The bundled file, then the same words with other line breaks: line
    // breaks carry no meaning.
    const TempFile oneLine(
        "4 H 0.967807 1 C 1.565085 1.842345 2 N 2.028094 2.313728 2 O 3.796544 2.389402 2");
    // Mixes CRLF, blank lines, tabs, a vertical tab and a form feed, all of which must separate
    // words just as a space does.
    const TempFile wordPerLine("\r\n4\r\n\r\nH\r\n0.967807\r\n1\r\nC\r\n1.565085\r\n1.842345\r\n2\r\n"
                               "N\t2.028094\n\n2.313728 \n 2 O\n3.796544\v2.389402\f2\r\n");
    for (const std::string& path : {testing::testDataPath("pm3r.txt"), oneLine.path(), wordPerLine.path()}) {
        SCOPED_TRACE(path);
        resetDefaultParametersWarning();
        builtInTable(); // sets the flag
        RecordingSink sink;
        const BasisParameters table = readParameters(path, sink);
        EXPECT_TRUE(sink.messages.empty());
        // builtInTable() had set the flag, so finding it clear shows that the successful read
        // cleared it.
        EXPECT_FALSE(defaultParametersWarningShown());
        expectSameTable(defaults, table);
    }
}

TEST_F(ParameterFileTest, DefaultWarningIsShownOnceUntilAFileIsReadAgain)
{
    // Announces three entries but ends after the first symbol.
    const TempFile malformed("3 H");
    RecordingSink sink;
    BasisParameters table = readParameters(testing::missingPath(), sink);
    ASSERT_EQ(1u, sink.messages.size());
    EXPECT_EQ("Using default PM3 parameters.", sink.messages[0]);
    EXPECT_TRUE(defaultParametersWarningShown());

    // One sink collects the messages of the whole test, so warningsAfter is a running total that
    // starts from the one warning above. The steps depend on their order, since each begins with
    // the flag the previous one left.
    struct Step {
        std::string path;
        std::size_t warningsAfter;
        bool flagAfter;
    };
    const Step steps[] = {
        {testing::missingPath(), 1, true},           // second fallback in a row: silent
        {malformed.path(), 1, true},                 // a refused file falls back like a missing one
        {testing::testDataPath("pm3r.txt"), 1, false}, // a readable file clears the flag
        {"", 2, true},                               // an empty path warns again
        {testing::testDataPath("pm3r.txt"), 2, false},
        {malformed.path(), 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        table = readParameters(step.path, sink);
        EXPECT_EQ(step.warningsAfter, sink.messages.size());
        EXPECT_EQ(step.flagAfter, defaultParametersWarningShown());
    }
}

TEST_F(ParameterFileTest, FileNotFollowingTheFormatGivesTheWholeBuiltInTable)
{
    const BasisParameters defaults = builtInTable();
    // Each text breaks one rule: a missing, non-numeric, negative or too large count, a
    // three-letter symbol, a missing or non-numeric value, or a shell count of 0 or 3. The eleven
    // H entries are well formed and repeated symbols are allowed, so only the count above ten is
    // at fault there.
    const char* const malformedFiles[] = {
        "",
        "   \n\n",
        "four H 0.967807 1",
        "-1",
        "11 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1 H 0.9 1",
        "70000 H 0.967807 1",
        "1 Cxy 1.565085 1.842345 2",
        "1 H",
        "2 H 0.967807 1 C 1.565085",
        "1 H abc 1",
        "1 C 1.565085 p 2",
        "1 H 0.967807",
        "1 C 1.565085 1.842345",
        "1 H 0.967807 x",
        "1 H 0.967807 0",
        "1 C 1.565085 1.842345 3",
        // Five good entries and a broken sixth: nothing of the first five stays.
        "6 H 0.5 1 C 1.0 1.1 2 N 1.2 1.3 2 O 1.4 1.5 2 F 1.6 1.7 2 Cl 1.8",
    };
    for (const char* text : malformedFiles) {
        SCOPED_TRACE(text);
        // The call to builtInTable() and each refused file leave the flag set; without this reset
        // the fallback would be silent and the message count 0.
        resetDefaultParametersWarning();
        const TempFile file(text);
        RecordingSink sink;
        const BasisParameters table = readParameters(file.path(), sink);
        ASSERT_EQ(1u, sink.messages.size());
        EXPECT_EQ("Using default PM3 parameters.", sink.messages[0]);
        expectSameTable(defaults, table);
    }
}

TEST_F(ParameterFileTest, CountsFromZeroToTenAreAccepted)
{
    std::string ten = "10";
    const char* const symbols[] = {"H", "C", "N", "O", "F", "Si", "P", "S", "Cl", "Br"};
    // H takes one exponent and a shell count, the others an s and a p exponent before it, so the
    // text begins "10 H 1.0 1 C 2.0 1.5 2".
    for (const char* symbol : symbols)
        ten += std::string(" ") + symbol + (std::strcmp(symbol, "H") == 0 ? " 1.0 1" : " 2.0 1.5 2");

    // A count of zero is a valid, empty table and not a reason to fall back.
    const TempFile empty("0");
    const TempFile full(ten);
    RecordingSink sink;
    const BasisParameters none = readParameters(empty.path(), sink);
    EXPECT_EQ(0, none.elementCount);
    const BasisParameters all = readParameters(full.path(), sink);
    ASSERT_EQ(10, all.elementCount);
    EXPECT_STREQ("Br", all.elementSymbol[9].data());
    EXPECT_EQ(2, all.shellCount[9]);
    EXPECT_EQ(8, all.findElement("Cl"));
    // SetUp cleared the flag, so a fallback in either read would have left a message here.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ParameterFileTest, AtomsTakeTheFirstOfTwoEntriesWithTheSameSymbol)
{
    // C is entry 0 and the two H entries are 1 and 2, with different exponents.
    const TempFile parameters("3 C 1.5 1.8 2 H 0.9 1 H 1.2 1");
    RecordingSink sink;
    Molecule molecule(readParameters(parameters.path(), sink));
    // Makes sure the table came from the file: the built-in one has a single H, at index 0, and
    // would make the check below meaningless.
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(3, molecule.basis.elementCount);

    std::istringstream hydrogenMolecule(R"(
 EIGENVECTORS EIGENVECTORS
          ROOT NO.    1          2
                   -10.000     3.000
  S    H   1       0.7071     0.7071
  S    H   2       0.7071    -0.7071
 NET ATOMIC CHARGES
          CARTESIAN COORDINATES
    NO.       ATOM         X         Y         Z
     1         H       0.0000    0.0000    0.0000
     2         H       0.7400    0.0000    0.0000
)");
    ASSERT_TRUE(readClassicMopacOutput(molecule, hydrogenMolecule, 1));
    ASSERT_EQ(2, molecule.atomCount);
    // Both atoms must point to index 1, the first H; a search that kept the last match would give
    // 2.
    EXPECT_EQ(1, molecule.atomElement[0]);
    EXPECT_EQ(1, molecule.atomElement[1]);
}

} // namespace
} // namespace orbiscribe
