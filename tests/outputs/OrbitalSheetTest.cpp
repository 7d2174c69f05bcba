#include "outputs/OrbitalSheet.h"

#include <cairo.h>
#include <cstdio>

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

// A title as long as a file's title line (here 78 characters) on a sheet of
// two small pictures: set smaller to fit, it leaves the page's margins white
// rather than running off both edges.
TEST(OrbitalSheet, ALongTitleFitsTheSheet)
{
    const std::string folder = ::testing::TempDir();
    std::vector<SheetPicture> pictures;
    for (const char* name : {"homo", "lumo"}) {
        const std::string path = folder + "sheet-" + name + ".png";
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 150);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(image);
        pictures.push_back({path, name, name[0] == 'h' ? 6 : 7, name[0] == 'h' ? -10.0 : 0.4});
    }
    const std::string sheet = folder + "sheet-long-title.png";
    ASSERT_EQ(composeOrbitalSheet(sheet,
                                  "formaldehyde, geometry from Open Babel (--gen3d), optimised by MOPAC with PM7",
                                  pictures),
              "");
    cairo_surface_t* page = cairo_image_surface_create_from_png(sheet.c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(page);
    const int stride = cairo_image_surface_get_stride(page);
    const unsigned char* data = cairo_image_surface_get_data(page);
    // The title's band: dark ink within it, none in the outer 4 pixels of either side.
    int ink = 0;
    int inkAtTheEdges = 0;
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = data + y * stride + 4 * x;
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
                ++ink;
                inkAtTheEdges += x < 4 || x >= width - 4;
            }
        }
    }
    cairo_surface_destroy(page);
    EXPECT_GT(ink, 200);
    EXPECT_EQ(inkAtTheEdges, 0);
    for (const SheetPicture& picture : pictures)
        std::remove(picture.path.c_str());
    std::remove(sheet.c_str());
}

TEST(OrbitalSheet, CaptionsGiveLabelNumberAndEnergy)
{
    EXPECT_EQ(sheetCaption({"", "HOMO-1", 5, -14.5304}), "HOMO-1  (MO 5)  -14.530 eV");
    EXPECT_EQ(sheetCaption({"", "12", 12, std::nullopt}), "MO 12");
    EXPECT_EQ(sheetCaption({"", "", 13, std::nullopt}), "MO 13");
    EXPECT_EQ(sheetCaption({"", "SOMO", 18, -8.25}), "SOMO  (MO 18)  -8.250 eV");
    // The set of a UHF run is named.
    EXPECT_EQ(sheetCaption({"", "LUMO", 24, 0.25, "beta"}), "LUMO  (MO 24)  0.250 eV  beta");
}

// The grid reads as an orbital diagram: energies rise upward, the HOMO (or
// SOMO) right under the LUMO, whatever the counts on either side of the gap.
TEST(OrbitalSheet, TheGridPutsTheHomoUnderTheLumo)
{
    struct Case {
        std::vector<std::string> labels; // in sheetOrder, highest first
        int columns;
        std::vector<std::pair<int, int>> cells; // (row, column) of each
    };
    const std::vector<Case> cases{
        // LUMO+2 .. HOMO-1 on three columns: the unoccupied row above.
        {{"LUMO+2", "LUMO+1", "LUMO", "HOMO", "HOMO-1"}, 3, {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        // Two on two columns: one above the other.
        {{"LUMO", "HOMO"}, 2, {{0, 0}, {1, 0}}},
        // More occupied than a row holds: the farther ones a row lower.
        {{"LUMO", "HOMO", "HOMO-1", "HOMO-2"}, 2, {{0, 0}, {1, 0}, {1, 1}, {2, 0}}},
        // Four unoccupied on three columns: the LUMO's row next to the gap.
        {{"LUMO+3", "LUMO+2", "LUMO+1", "LUMO", "SOMO"}, 3, {{0, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 0}}},
        // Only occupied ones: from the top.
        {{"HOMO", "HOMO-1", "HOMO-2"}, 2, {{0, 0}, {0, 1}, {1, 0}}},
        // A picture without a frontier label: row by row.
        {{"LUMO", "13", "HOMO"}, 2, {{0, 0}, {0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<SheetPicture> pictures;
        for (const std::string& label : c.labels)
            pictures.push_back({label + ".png", label, 0, std::nullopt});
        std::vector<std::pair<int, int>> cells;
        for (const SheetCell& cell : sheetGrid(pictures, c.columns))
            cells.emplace_back(cell.row, cell.column);
        EXPECT_EQ(cells, c.cells) << c.labels.front() << " ... " << c.labels.back() << " on " << c.columns;
    }
}

} // namespace
} // namespace orbiscribe
