// Whole runs that write pictures, batches and sheets, with POV-Ray rendering
// (kept small: 160x120 pixels).
#include "CliTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

using namespace cli_testing;

class PictureRun : public CliTest {};

// The box around the pixels that differ from the white background.
struct InkBox {
    int width = 0, height = 0;
    // right and bottom start below left and top, so left > right means that no ink was found.
    int left = 0, right = -1, top = 0, bottom = -1;
};

InkBox inkOf(const std::string& png)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    InkBox box;
    // Cairo reports a failed load through the status of the surface it returns, which still has to
    // be destroyed. The box then keeps its width of 0, which the callers' size checks catch.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return box;
    }
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(image);
    box.width = cairo_image_surface_get_width(image);
    box.height = cairo_image_surface_get_height(image);
    // Starting at the far edges lets the first ink pixel set all four sides. A blank 160 pixel
    // wide image keeps left 160 and right -1.
    box.left = box.width;
    box.top = box.height;
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            // Rows are stepped by the stride, which may exceed four bytes times the width. Each
            // pixel is one native-endian 32-bit word, so the shifts give the channels on any byte
            // order.
            const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            // Near-white counts as background: (245, 245, 245) sums to 735 and is skipped, while
            // (244, 245, 245) is ink.
            if (r + g + b < 3 * 245) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    cairo_surface_destroy(image);
    return box;
}

TEST_F(PictureRun, EachFixtureIsFramedCentredAndFillsHalfTheFrame)
{
    for (const char* fixture : {"water.mno", "formaldehyde.mno", "benzene.mno", "glycine.mno"}) {
        const std::string picture = path(std::string(fixture) + ".png");
        const Transcript t =
            run({dataDir + "/" + fixture, "-o", picture, "--mo", "homo", "--structure", "--size", "160x120", "-q"});
        ASSERT_EQ(t.exitCode, 0) << fixture << ": " << t.err;
        const InkBox ink = inkOf(picture);
        ASSERT_EQ(ink.width, 160) << fixture;
        ASSERT_EQ(ink.height, 120) << fixture;
        // A blank picture has to stop here, since its starting values would make the sums below
        // meaningless.
        ASSERT_LE(ink.left, ink.right) << fixture << ": nothing drawn";
        // Centred: the drawing's middle within a tenth of the frame of the frame's middle.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 79.5, 16.0) << fixture;
        // Rows run from 0 to 119, so their middle is 59.5, and 12 is a tenth of the height. The
        // columns are treated alike, with 79.5 and 16.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 59.5, 12.0) << fixture;
        // And it fills at least half the frame in one direction.
        const bool wide = ink.right - ink.left + 1 >= 80;
        // Both end rows belong to the drawing, hence the + 1: ink from row 30 to row 89 is 60
        // rows, just enough.
        const bool tall = ink.bottom - ink.top + 1 >= 60;
        EXPECT_TRUE(wide || tall) << fixture << ": " << ink.right - ink.left + 1 << " x "
                                  << ink.bottom - ink.top + 1;
    }
}

TEST_F(PictureRun, ABatchWritesExactlyTheFilesItNamesAndTheSheet)
{
    const Transcript t = run({dataDir + "/water.mno", "--mo", "homo-1..lumo", "-o", path("water-{label}.png"),
                              "--size", "160x120", "--sheet", path("frontier.png"), "--keep-scene", "-q"});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    // The whole directory is compared, so a leftover working file would fail the test too. Labels
    // are lower case in file names, and homo-1 comes before homo because '-' sorts before '.'.
    EXPECT_EQ(names(), (std::vector<std::string>{"frontier.png", "water-homo-1.png", "water-homo-1.pov",
                                                 "water-homo.png", "water-homo.pov", "water-lumo.png",
                                                 "water-lumo.pov"}));
    // Three pictures on a 2 x 2 grid of cells as wide as the pictures.
    const InkBox sheet = inkOf(path("frontier.png"));
    // Two columns of 160 and three strips of 24 make 392 pixels.
    EXPECT_EQ(sheet.width, 24 * 3 + 160 * 2);
}

TEST_F(PictureRun, ABatchOfScenesNamesEachByNumber)
{
    const Transcript t =
        run({dataDir + "/formaldehyde.mno", "--mo", "3..4,7", "-o", path("mo{mo}.pov"), "--surface", "smooth", "-q"});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"mo3.pov", "mo4.pov", "mo7.pov"}));
}

TEST_F(PictureRun, OneBadOrbitalStopsTheBatchBeforeAnythingIsWritten)
{
    // The HOMO alone could be drawn, so the empty directory below shows that orbital 60 is
    // rejected before the first scene is written.
    const Transcript t = run({dataDir + "/water.mno", "--mo", "homo,60", "-o", path("w-{mo}.pov"), "-q"});
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_NE(t.err.find("Orbital 60"), std::string::npos) << t.err;
    EXPECT_TRUE(names().empty());
}

TEST_F(PictureRun, SeveralOrbitalsNeedANameForEach)
{
    const Transcript t = run({dataDir + "/water.mno", "--mo", "homo-1..lumo", "-o", path("water.png"), "-q"});
    // A command line that cannot be carried out as written ends with 2, whereas an orbital the
    // molecule lacks or a missing renderer ends with 1.
    EXPECT_EQ(t.exitCode, 2);
    EXPECT_NE(t.err.find("{mo} or {label}"), std::string::npos) << t.err;
    EXPECT_TRUE(names().empty());
}

TEST_F(PictureRun, WithoutPovRayThePictureFailsNamingThePackage)
{
    // PATH belongs to the whole process, so it is copied before being changed and put back
    // straight after the run, ahead of the checks. The copy matters because setenv may invalidate
    // the pointer from getenv. Meanwhile PATH names only the test's own directory, where there is
    // no renderer to find.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir.c_str(), 1);
    const Transcript t = run({dataDir + "/water.mno", "-o", path("water.png"), "-q"});
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_NE(t.err.find("Debian package povray"), std::string::npos) << t.err;
    // The failed run must leave nothing behind, neither a partial picture nor the scene made for
    // it.
    EXPECT_TRUE(names().empty());
}

} // namespace
} // namespace orbiscribe
