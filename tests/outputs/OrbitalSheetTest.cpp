#include "outputs/OrbitalSheet.h"

#include "inputs/OrbitalEnergies.h"
#include "outputs/ElementColours.h"

#include <gtest/gtest.h>

namespace orbiscribe {
namespace {

TEST(OrbitalSheet, PicturesGoHighestEnergyFirst)
{
    const std::vector<SheetPicture> ordered = sheetOrder({
        {"a.png", "HOMO-1", 5, -14.5},
        {"b.png", "LUMO", 7, 1.2},
        {"c.png", "9", 9, std::nullopt},
        {"d.png", "HOMO", 6, -11.0},
        {"e.png", "10", 10, std::nullopt},
    });
    std::vector<std::string> paths;
    for (const SheetPicture& picture : ordered)
        paths.push_back(picture.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"b.png", "d.png", "a.png", "e.png", "c.png"}));
}

TEST(OrbitalSheet, CaptionsGiveLabelNumberAndEnergy)
{
    EXPECT_EQ(sheetCaption({"", "HOMO-1", 5, -14.5304}), "HOMO-1  (MO 5)  -14.530 eV");
    EXPECT_EQ(sheetCaption({"", "12", 12, std::nullopt}), "12");
}

// The eigenvalue line under each ROOT NO. heading of a classic file.
TEST(OrbitalEnergies, ClassicFilesGiveTheEigenvalueUnderTheRootNumber)
{
    InputDocument document;
    document.path = "inline.mno";
    document.layout = InputLayout::Classic;
    document.text = R"(
          ROOT NO.    1          2          3

                   -36.824    -17.574    -14.530

  S   O   1   0.1  0.2  0.3

          ROOT NO.    4          5

                   -12.318      4.063
)";
    EXPECT_EQ(orbitalEnergy(document, 2, Spin::Alpha), -17.574);
    EXPECT_EQ(orbitalEnergy(document, 5, Spin::Alpha), 4.063);
    EXPECT_EQ(orbitalEnergy(document, 6, Spin::Alpha), std::nullopt);
}

TEST(ElementColours, JmolColoursForAnySpellingAndAGreyPinkForTheUnknown)
{
    EXPECT_EQ(cpkColour("O"), (std::array<float, 3>{1.0f, 13.0f / 255.0f, 13.0f / 255.0f}));
    EXPECT_EQ(cpkColour("CL"), cpkColour("Cl"));
    EXPECT_EQ(cpkColour("cl"), (std::array<float, 3>{31.0f / 255.0f, 240.0f / 255.0f, 31.0f / 255.0f}));
    EXPECT_EQ(cpkColour("Xx"), (std::array<float, 3>{200.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f}));
    EXPECT_NE(cpkColour("Mt"), cpkColour("Xx"));
}

} // namespace
} // namespace orbiscribe
