#include "ExchangeTestSupport.h"

#include "outputs/SoftwarePicture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace orbiscribe {
namespace {

struct PngReader {
    const std::string* bytes;
    std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->at + length > reader->bytes->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// A square facing +z, from (x0, y0) to (x1, y1) at height z, as two triangles.
void addSquare(LobeMesh& mesh, float x0, float y0, float x1, float y1, float z)
{
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    mesh.triangles.push_back({base, base + 1, base + 2});
    mesh.triangles.push_back({base, base + 2, base + 3});
}

// Squares seen from 20 units up the z axis, with x to the right and y up, in
// a 200 x 100 picture of the pictures' 20-degree horizontal field: a unit of
// x at depth 20 spans 100 / tan(10 degrees) / 20 = 28.36 pixels. A red
// square over x 1..3, y -1..1 lies at pixels 128..185 across and 22..78
// down; a blue one over x -3..-1 at 15..72; a blue one nearer the camera
// (z 2) over x 1.5..2.5 hides the red in its middle (156, 50).
TEST(SoftwarePictureTest, SquaresLandWhereTheCameraSeesThemNearestInFront)
{
    const OrbitalModel molecule = fixtureModel("water.mno", 4, 8);
    OrbitalSurface surface;
    addSquare(surface.positive, 1, -1, 3, 1, 0);
    addSquare(surface.negative, -3, -1, -1, 1, 0);
    addSquare(surface.negative, 1.5f, -0.3f, 2.5f, 0.3f, 2);
    OutputSettings settings;
    settings.scale = 8;
    // Pure red and blue lobes, so that each pixel's colour tells its lobe.
    settings.positiveColour = RgbColour{1, 0, 0};
    settings.negativeColour = RgbColour{0, 0, 1};
    settings.picture.width = 200;
    settings.picture.height = 100;
    settings.picture.camera = PictureCamera{{0, 0, 0}, 20, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    const std::string png = softwarePicturePng(molecule, surface, settings);
    ASSERT_FALSE(png.empty());
    PngReader reader{&png};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
        cairo_image_surface_create_from_png_stream(readBytes, &reader), cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 200);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 100);
    const unsigned char* pixels = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // Cairo's pixels are native 32-bit words: 0xAARRGGBB.
    const auto at = [&](int x, int y) {
        std::uint32_t word;
        std::memcpy(&word, pixels + y * stride + 4 * x, 4);
        return std::array<int, 3>{static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
                                  static_cast<int>(word & 0xff)};
    };
    struct Case {
        int x, y;
        const char* expected; // "red", "blue" or "white"
    };
    const Case cases[] = {
        {135, 30, "red"}, {178, 70, "red"}, {22, 30, "blue"}, {65, 70, "blue"}, {156, 50, "blue"},
        {100, 50, "white"}, {156, 12, "white"}, {156, 88, "white"}, {192, 50, "white"}, {8, 50, "white"},
    };
    for (const Case& c : cases) {
        const auto [r, g, b] = at(c.x, c.y);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + ": " + std::to_string(r) + " " +
                     std::to_string(g) + " " + std::to_string(b));
        if (std::string(c.expected) == "red")
            EXPECT_TRUE(r > 100 && g < 20 && b < 20);
        else if (std::string(c.expected) == "blue")
            EXPECT_TRUE(b > 100 && r < 20 && g < 20);
        else
            EXPECT_TRUE(r == 255 && g == 255 && b == 255);
    }
}

} // namespace
} // namespace orbiscribe
