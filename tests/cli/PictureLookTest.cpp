// How pictures look: rendered by POV-Ray (small sizes) and judged by their
// pixels, and the cameras their kept scenes hold.
#include "cli/CommandLine.h"

#include "inputs/ParameterFile.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

const std::string dataDir = ORBISCRIBE_TEST_DATA;

struct Pixel {
    int r, g, b;
};

// A PNG's pixels, row by row; empty when it cannot be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    const Pixel& at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Picture readPicture(const std::string& path)
{
    Picture picture;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        picture.width = cairo_image_surface_get_width(image);
        picture.height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const auto p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                picture.pixels.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
            }
    }
    cairo_surface_destroy(image);
    return picture;
}

class PictureLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDefaultParametersWarning();
        dir = fs::temp_directory_path() / ("orbiscribe-look-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Runs the command line; the exit code and what it printed on standard error.
    std::pair<int, std::string> run(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> words{"orbiscribe-cli"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        std::ostringstream out;
        std::ostringstream err;
        const int code = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false);
        return {code, err.str()};
    }
    fs::path dir;
};

bool isBackground(const Pixel& p) { return p.r + p.g + p.b >= 3 * 245; }

// The content fills at least 80% of the picture's limiting side and
// touches no edge, whatever the picture's shape and with or without the
// structure.
TEST_F(PictureLook, ContentFillsTheLimitingSide)
{
    struct Case {
        const char* input;
        const char* size;
        bool structure;
    };
    for (const Case& c : {Case{"benzene.mno", "160x120", false}, Case{"benzene.mno", "100x160", true},
                          Case{"glycine.mno", "200x80", true}, Case{"formaldehyde.mno", "160x120", true},
                          Case{"mopac22/uridine.out", "160x120", true}}) {
        const std::string picture = path("fill.png");
        std::vector<std::string> arguments{dataDir + "/" + c.input, "-o", picture, "--mo", "homo", "--size", c.size, "-q"};
        if (c.structure)
            arguments.push_back("--structure");
        const auto [code, err] = run(arguments);
        ASSERT_EQ(code, 0) << c.input << ": " << err;
        const Picture p = readPicture(picture);
        ASSERT_GT(p.width, 0);
        int left = p.width, right = -1, top = p.height, bottom = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (!isBackground(p.at(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const std::string what = std::string(c.input) + " " + c.size;
        ASSERT_LE(left, right) << what << ": nothing drawn";
        EXPECT_GT(left, 0) << what;
        EXPECT_GT(top, 0) << what;
        EXPECT_LT(right, p.width - 1) << what;
        EXPECT_LT(bottom, p.height - 1) << what;
        const double across = double(right - left + 1) / p.width;
        const double up = double(bottom - top + 1) / p.height;
        EXPECT_GE(std::max(across, up), 0.8) << what << ": " << across << " x " << up;
    }
}

// The lobes cast no shadows, on themselves or from the atoms. A lobe point
// in the key light's shadow that turns from the fill light shows only the
// ambient term, 0.18 of its colour in linear light: sRGB 118 in its own
// channel. Lit points come near that only at the outline, which the
// interior (every pixel within 3 of the same lobe colour) leaves out. So no
// interior pixel of a red or blue lobe may fall below 135 in its channel.
TEST_F(PictureLook, FlatLitLobesHaveNoDarkPatch)
{
    for (const bool structure : {false, true}) {
        const std::string picture = path("benzene.png");
        std::vector<std::string> arguments{dataDir + "/benzene.mno", "-o", picture, "--mo", "homo", "--size", "320x240",
                                           "--colors", "red,blue", "-q"};
        if (structure)
            arguments.push_back("--structure");
        const auto [code, err] = run(arguments);
        ASSERT_EQ(code, 0) << err;
        const Picture p = readPicture(picture);
        ASSERT_EQ(p.width, 320);
        const auto lobeOf = [&p](int x, int y) {
            const Pixel& q = p.at(x, y);
            return q.r > q.g + 40 && q.r > q.b + 40 ? 1 : q.b > q.r + 40 && q.b > q.g + 40 ? 2 : 0;
        };
        int interior = 0;
        int dark = 0;
        for (int y = 3; y < p.height - 3; ++y)
            for (int x = 3; x < p.width - 3; ++x) {
                const int lobe = lobeOf(x, y);
                bool inside = lobe != 0;
                for (int dy = -3; dy <= 3 && inside; ++dy)
                    for (int dx = -3; dx <= 3 && inside; ++dx)
                        inside = lobeOf(x + dx, y + dy) == lobe;
                if (!inside)
                    continue;
                ++interior;
                if ((lobe == 1 ? p.at(x, y).r : p.at(x, y).b) < 135)
                    ++dark;
            }
        EXPECT_GT(interior, 10000) << "structure " << structure;
        EXPECT_EQ(dark, 0) << "structure " << structure;
    }
}

// The scene's colours are linear light: nitrogen shows its CPK colour
// (48, 80, 248). Shading scales a colour's linear value, which keeps its
// sRGB channels' ratios nearly (the transfer is close to a power); sRGB
// values taken for linear ones would wash it out to about (127, 151, 233).
// No lobe here (the threshold is above every value), only glycine's atoms.
TEST_F(PictureLook, NitrogenShowsItsOwnColour)
{
    const std::string picture = path("glycine.png");
    const auto [code, err] = run({dataDir + "/glycine.mno", "-o", picture, "--mo", "homo", "--structure",
                                  "--threshold", "10", "--size", "320x240", "-q"});
    ASSERT_EQ(code, 0) << err;
    const Picture p = readPicture(picture);
    std::vector<double> redRatios;
    std::vector<double> greenRatios;
    for (const Pixel& q : p.pixels)
        if (q.b > q.r + 60 && q.b > q.g + 60) {
            redRatios.push_back(double(q.r) / q.b);
            greenRatios.push_back(double(q.g) / q.b);
        }
    ASSERT_GT(redRatios.size(), 50u) << "no nitrogen to see";
    for (auto* ratios : {&redRatios, &greenRatios})
        std::nth_element(ratios->begin(), ratios->begin() + std::ptrdiff_t(ratios->size() / 2), ratios->end());
    EXPECT_NEAR(redRatios[redRatios.size() / 2], 48.0 / 248.0, 0.08);
    EXPECT_NEAR(greenRatios[greenRatios.size() / 2], 80.0 / 248.0, 0.08);
}

// The camera block of a kept scene.
std::string cameraOf(const std::string& scene)
{
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::size_t start = all.find("camera {");
    return start == std::string::npos ? std::string() : all.substr(start, all.find('}', start) - start);
}

// The pictures of one run share the view, the centre and the distance, and
// that camera holds every one of them.
TEST_F(PictureLook, ABatchSharesOneCamera)
{
    const auto [code, err] = run({dataDir + "/formaldehyde.mno", "--mo", "homo-1..lumo+1", "--structure", "-o",
                                  path("f-{label}.png"), "--size", "160x120", "--keep-scene", "-q"});
    ASSERT_EQ(code, 0) << err;
    const std::string first = cameraOf(path("f-homo-1.pov"));
    ASSERT_NE(first.find("location"), std::string::npos);
    for (const char* label : {"homo", "lumo", "lumo+1"})
        EXPECT_EQ(cameraOf(path(std::string("f-") + label + ".pov")), first) << label;
    for (const char* label : {"homo-1", "homo", "lumo", "lumo+1"}) {
        const Picture p = readPicture(path(std::string("f-") + label + ".png"));
        ASSERT_EQ(p.width, 160);
        for (int x = 0; x < p.width; ++x)
            for (const int y : {0, p.height - 1})
                EXPECT_TRUE(isBackground(p.at(x, y))) << label << ": cut at the top or bottom";
        for (int y = 0; y < p.height; ++y)
            for (const int x : {0, p.width - 1})
                EXPECT_TRUE(isBackground(p.at(x, y))) << label << ": cut at a side";
    }
}

// --caption prints the label, the number and the energy under a single
// picture, within the picture's size.
TEST_F(PictureLook, ACaptionGoesUnderTheSinglePicture)
{
    const auto [code, err] = run({dataDir + "/water.mno", "-o", path("w.png"), "--mo", "homo", "--caption",
                                  "--size", "240x180", "-q"});
    ASSERT_EQ(code, 0) << err;
    const Picture p = readPicture(path("w.png"));
    ASSERT_EQ(p.width, 240);
    ASSERT_EQ(p.height, 180);
    // Dark grey text in the bottom strip, which the lobes leave free.
    int text = 0;
    for (int y = 166; y < 180; ++y)
        for (int x = 0; x < p.width; ++x)
            text += p.at(x, y).r < 100 && p.at(x, y).g < 100 && p.at(x, y).b < 100;
    EXPECT_GT(text, 20);
}

} // namespace
} // namespace orbiscribe
