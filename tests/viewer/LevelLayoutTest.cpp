#include "viewer/LevelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orbiscribe {
namespace {

std::string data(const std::string& name) { return std::string(ORBISCRIBE_TEST_DATA) + "/" + name; }

LevelLayout layOut(const OrbitalTable& table, double width, double height, int chosen = -1,
                   double marginEv = LevelLayoutInput::defaultMarginEv)
{
    LevelLayoutInput input;
    input.table = &table;
    input.width = width;
    input.height = height;
    input.chosenRow = chosen;
    input.marginEv = marginEv;
    input.lineHeight = 15;
    input.textWidth = [](const std::string& text) { return 7.0 * static_cast<double>(text.size()); };
    return layOutLevels(input);
}

std::vector<std::string> textsOf(const LevelLayout& layout, DiagramText::Kind kind)
{
    std::vector<std::string> texts;
    for (const DiagramText& text : layout.texts)
        if (text.kind == kind)
            texts.push_back(text.text);
    return texts;
}

const DiagramLevel* levelOf(const LevelLayout& layout, int row)
{
    for (const DiagramLevel& level : layout.levels)
        if (level.row == row)
            return &level;
    return nullptr;
}

// Every text of the diagram, at every size, for all-electron, unrestricted,
// semi-empirical and cube files, with the chosen level anywhere: no text
// overprints another and none leaves the widget.
TEST(LevelLayout, TextsNeverOverprintNorLeaveTheWidget)
{
    const char* files[] = {"gto/psi4/water-tz-pure/water-tz-pure.molden", "gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk",
                           "mopac22/benzyl-uhf.out", "formaldehyde.mno", "gto/psi4/water-tz-pure/Psi_a_5_5-A.cube"};
    const std::pair<double, double> sizes[] = {{160, 160}, {220, 260}, {330, 600}, {600, 180}};
    for (const char* file : files) {
        const OrbitalTable table = listOrbitals(openInputDocument(data(file)));
        ASSERT_FALSE(table.entries.empty()) << file;
        for (const auto& [width, height] : sizes) {
            for (int chosen : {-1, 0, table.homoRow(), table.homoRow() + 1, static_cast<int>(table.entries.size()) - 1}) {
                for (double margin : {0.25, 4.0, 2000.0}) {
                    const LevelLayout layout = layOut(table, width, height, chosen, margin);
                    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
                        const LevelRect& r = layout.texts[i].rect;
                        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right() <= width && r.bottom() <= height)
                            << file << " " << width << "x" << height << ": " << layout.texts[i].text;
                        for (std::size_t j = i + 1; j < layout.texts.size(); ++j)
                            EXPECT_FALSE(r.intersects(layout.texts[j].rect))
                                << file << " " << width << "x" << height << " chosen " << chosen << " margin "
                                << margin << ": '" << layout.texts[i].text << "' and '" << layout.texts[j].text << "'";
                    }
                }
            }
        }
    }
}

// Water, all electrons (Psi4 RHF/cc-pVTZ): HOMO -0.50444 and LUMO 0.14221
// hartree, a gap of 17.60 eV; below the window (HOMO - 4 eV) lie three
// levels down to O 1s at -20.5548 hartree = -559.3 eV.
TEST(LevelLayout, CoreLevelsAreMarkedOffScaleAndTheFrontierFillsTheHeight)
{
    const OrbitalTable table = listOrbitals(openInputDocument(data("gto/psi4/water-tz-pure/water-tz-pure.molden")));
    const LevelLayout layout = layOut(table, 220, 260);
    EXPECT_EQ(textsOf(layout, DiagramText::Gap), std::vector<std::string>{"gap 17.60 eV"});
    const std::vector<std::string> offScale = textsOf(layout, DiagramText::OffScale);
    ASSERT_EQ(offScale.size(), 2u);
    EXPECT_EQ(offScale[1], "\u25BC 3 to -559 eV");
    const DiagramLevel* homo = levelOf(layout, table.homoRow());
    const DiagramLevel* lumo = levelOf(layout, table.homoRow() + 1);
    ASSERT_TRUE(homo && lumo);
    // 17.6 eV of a 25.6 eV window.
    EXPECT_NEAR((homo->y - lumo->y) / (layout.plotBottom - layout.plotTop), 17.596 / 25.596, 0.01);
    EXPECT_EQ(layout.rowAt((homo->x0 + homo->x1) / 2, homo->y + 3), table.homoRow());

    // Widened all the way, every level is inside and nothing is off-scale.
    const LevelLayout wide = layOut(table, 220, 260, -1, 2000.0);
    EXPECT_TRUE(textsOf(wide, DiagramText::OffScale).empty());
    EXPECT_EQ(wide.levels.size(), table.entries.size());
}

// OH, UHF (Psi4): alpha HOMO 5 at -0.5556128 and LUMO at 0.1430364 hartree
// (19.01 eV apart), beta HOMO 4 at -0.5097116 and LUMO at 0.1129392 (16.94 eV).
TEST(LevelLayout, UnrestrictedRunsGetTwoHeadedColumnsWithTheirOwnGaps)
{
    const OrbitalTable table = listOrbitals(openInputDocument(data("gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk")));
    const LevelLayout layout = layOut(table, 320, 300);
    EXPECT_EQ(textsOf(layout, DiagramText::Heading), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(textsOf(layout, DiagramText::Gap), (std::vector<std::string>{"gap 19.01 eV", "gap 16.94 eV"}));
    ASSERT_EQ(layout.gaps.size(), 2u);
    for (const DiagramText& text : layout.texts) {
        if (text.kind != DiagramText::LevelLabel)
            continue;
        // Each spin's labels on its own side: alpha's left of the middle, beta's right.
        const int row = layout.rowAt(text.anchorX, text.anchorY, 1);
        ASSERT_GE(row, 0) << text.text;
        if (table.entries[static_cast<std::size_t>(row)].spin == Spin::Beta)
            EXPECT_GT(text.rect.left, 160) << text.text;
        else
            EXPECT_LT(text.rect.right(), 160) << text.text;
    }
    // Narrowed, the gaps drop the word "gap" before they are cut.
    EXPECT_EQ(textsOf(layOut(table, 220, 300), DiagramText::Gap), (std::vector<std::string>{"19.01 eV", "16.94 eV"}));
}

TEST(LevelLayout, AFileWithoutEnergiesSaysSo)
{
    const OrbitalTable table = listOrbitals(openInputDocument(data("gto/psi4/water-tz-pure/Psi_a_5_5-A.cube")));
    const LevelLayout layout = layOut(table, 220, 260);
    EXPECT_TRUE(layout.levels.empty());
    EXPECT_EQ(textsOf(layout, DiagramText::Note), std::vector<std::string>{"No orbital energies in this file"});
}

} // namespace
} // namespace orbiscribe
