#include "outputs/OrbitalSheet.h"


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
    // The set of a UHF run is named.
    EXPECT_EQ(sheetCaption({"", "LUMO", 24, 0.25, "beta"}), "LUMO  (MO 24)  0.250 eV  beta");
}

} // namespace
} // namespace orbiscribe
