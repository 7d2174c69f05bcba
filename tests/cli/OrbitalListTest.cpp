/*
 * Checks how the text of an orbital list becomes orbital numbers, and how those numbers become
 * labels and file names. A list is parsed first, without a molecule, so malformed text fails
 * there. Resolving then turns HOMO and LUMO terms into numbers through a callback and holds them
 * to an upper limit. A fixed callback stands in for the molecule, so no input file is needed.
 */
#include "cli/OrbitalList.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbiscribe {
namespace {

// A molecule whose HOMO is orbital 6 (LUMO 7), like formaldehyde.
FrontierLookup formaldehydeFrontier(FrontierOrbital which)
{
    return {which == FrontierOrbital::Homo ? 6 : 7, {}};
}

TEST(OrbitalList, ListsAndRangesResolveToAscendingNumbersEachOnce)
{
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    // In the last case homo-1..lumo gives 5 to 7, then 2 and 6 follow; the result is sorted and
    // the repeated 6 appears once.
    for (const Case& c : std::vector<Case>{
             {"3", {3}},
             {"homo", {6}},
             {"lumo+2", {9}},
             {"10,12,15", {10, 12, 15}},
             {"3..8", {3, 4, 5, 6, 7, 8}},
             {"8..3", {3, 4, 5, 6, 7, 8}},
             {"homo-2..lumo+2", {4, 5, 6, 7, 8, 9}},
             {"homo-1..lumo,2,homo", {2, 5, 6, 7}},
         }) {
        const auto list = parseOrbitalList(c.text);
        // The list is dereferenced next, so a failed parse has to end the test here.
        ASSERT_TRUE(list) << c.text;
        const ResolvedOrbitals resolved = resolveOrbitalList(*list, formaldehydeFrontier, 32767);
        EXPECT_EQ(resolved.error, "") << c.text;
        EXPECT_EQ(resolved.numbers, c.numbers) << c.text;
    }
}

TEST(OrbitalList, MalformedListsAreRefused)
{
    // 32768 is refused although parsing is given no limit, and 2147483648 is one more than a
    // 32-bit int holds.
    for (const char* text : {"", ",", "3,", "..", "3..", "..4", "0", "32768", "homo+", "homo*2", "3...5", "3..4..5",
                             "lumo-x", "homo--1", "homo+2147483648"})
        EXPECT_FALSE(parseOrbitalList(text)) << text;
}

TEST(OrbitalList, AFrontierOrbitalBelowOneIsNamedInTheError)
{
    // Here homo-9 is 6 - 9 = -3, and the valid 1 beside it is not returned either.
    const ResolvedOrbitals resolved = resolveOrbitalList(*parseOrbitalList("1,homo-9"), formaldehydeFrontier, 32767);
    EXPECT_TRUE(resolved.numbers.empty());
    EXPECT_TRUE(resolved.outOfRange);
    EXPECT_EQ(resolved.error, "'homo-9' is orbital -3, outside the orbitals 1 to 32767 that can be drawn");
    // The range starts at 6, within the limit of 10, but ends at 7 + 5 = 12, so the message quotes
    // only that end.
    EXPECT_EQ(resolveOrbitalList(*parseOrbitalList("homo..lumo+5"), formaldehydeFrontier, 10).error,
              "'lumo+5' is orbital 12, outside the orbitals 1 to 10 that can be drawn");
}

TEST(OrbitalList, LabelsCountFromTheHomo)
{
    EXPECT_EQ(orbitalLabel(6, 6), "HOMO");
    EXPECT_EQ(orbitalLabel(4, 6), "HOMO-2");
    EXPECT_EQ(orbitalLabel(7, 6), "LUMO");
    EXPECT_EQ(orbitalLabel(9, 6), "LUMO+2");
    // Without a known HOMO there is nothing to count from, and the plain number is the label.
    EXPECT_EQ(orbitalLabel(9, std::nullopt), "9");
}

TEST(OrbitalList, OutputNamesTakeTheNumberAndTheLabel)
{
    EXPECT_TRUE(namesEachOrbital("water-{label}.png"));
    EXPECT_TRUE(namesEachOrbital("mo{mo}.pov"));
    EXPECT_FALSE(namesEachOrbital("water.png"));
    EXPECT_FALSE(namesEachOrbital("{MO}.png"));
    EXPECT_EQ(expandOutputName("w-{label}-{mo}{mo}.png", 5, "HOMO-1"), "w-HOMO-1-55.png");
    // Only an exact {mo} or {label} is replaced; the braces around the inner {mo} stay as text.
    EXPECT_EQ(expandOutputName("{lab{mo}el}", 5, "HOMO-1"), "{lab5el}");
}

} // namespace
} // namespace orbiscribe
