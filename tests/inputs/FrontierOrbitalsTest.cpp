/*
 * Checks how HOMO and LUMO numbers follow from the count after the word LEVELS, on short texts in
 * temporary files and on real MOPAC outputs. Both helpers ask for the two orbitals, so a case
 * states just the HOMO's number or the message.
 */
#include "inputs/FrontierOrbitals.h"

#include "molecule/MoleculeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orbiscribe {
namespace {

using testing::TempFile;

// The LUMO is expected one above the HOMO after the raising to one, so LEVELS = 0 must give 1 and
// 2, not 1 and 1.
void expectFound(const std::string& path, int homo)
{
    const FrontierLookup homoLookup = lookUpFrontierOrbital(path, FrontierOrbital::Homo);
    const FrontierLookup lumoLookup = lookUpFrontierOrbital(path, FrontierOrbital::Lumo);
    EXPECT_EQ(homo, homoLookup.moNumber);
    EXPECT_EQ(homo + 1, lumoLookup.moNumber);
    EXPECT_EQ("", homoLookup.error);
}

void expectMessage(const std::string& path, const std::string& message)
{
    for (FrontierOrbital which : {FrontierOrbital::Homo, FrontierOrbital::Lumo}) {
        const FrontierLookup lookup = lookUpFrontierOrbital(path, which);
        EXPECT_FALSE(lookup.moNumber.has_value());
        EXPECT_EQ(message, lookup.error);
    }
}

TEST(FrontierOrbitalsTest, HomoIsTheCountAfterTheFirstLevelsWordRaisedToOne)
{
    struct Case {
        const char* text;
        int homo;
    };
    // The word must match exactly. In the last case XLEVELS, LEVELS:, LEVELS= and levels are
    // passed over, so the count is 3.
    const Case cases[] = {
        {"          NO. OF FILLED LEVELS    =          6\n", 6},
        {"LEVELS = 6\r\n", 6},
        {"LEVELS : 6", 6}, // any one word between
        {"LEVELS = 0\n", 1},
        {"LEVELS = -4\n", 1},
        {"DOUBLY OCCUPIED LEVELS = 4\n FILLED LEVELS = 9\n", 4},
        {"XLEVELS = 8\nLEVELS: 7 LEVELS= 5 levels = 2 LEVELS = 3\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TempFile file(c.text);
        expectFound(file.path(), c.homo);
    }

    // Raising to one belongs to the orbital lookup; findFilledLevels gives the count as written.
    const TempFile negative("LEVELS = -4\n");
    EXPECT_EQ(-4, findFilledLevels(negative.path()));
}

TEST(FrontierOrbitalsTest, RealOutputsGiveTheirFilledLevels)
{
    expectFound(testing::testDataPath("formaldehyde.mno"), 6);
    expectFound(testing::testDataPath("water.mno"), 4);
    expectFound(testing::testDataPath("benzene.mno"), 15);
}

TEST(FrontierOrbitalsTest, NoCountFoundGivesAMessage)
{
    const char* const texts[] = {
        "",
        "no keyword here\n",
        "A B LEVELS",      // last word, nothing behind it
        "A B LEVELS\n",     // nothing after it
        "LEVELS =\n",
        "LEVELS = six\n",   // not an integer
        "XLEVELS = 5 LEVELS:\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const TempFile file(text);
        expectMessage(file.path(), "Cannot find HOMO/LUMO");
    }
    expectMessage(testing::missingPath(), "Cannot find HOMO/LUMO");
    // An empty path has its own message, apart from that of a path where no count is found.
    expectMessage("", "No input file selected.");
}

} // namespace
} // namespace orbiscribe
