// The default lobe colours against the element colours, the backgrounds and
// the common colour-vision deficiencies.

#include "orbital/AtomicNumbers.h"
#include "outputs/ElementColours.h"
#include "outputs/LobeColours.h"
#include "outputs/OutputSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace orbiscribe {
namespace {

using Linear = std::array<double, 3>;

Linear linearOf(const RgbColour& srgb)
{
    const RgbColour l = linearFromSrgb(srgb);
    return {l.red, l.green, l.blue};
}

double distance(const Linear& a, const Linear& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Relative luminance (Rec. 709 primaries) of a linear colour.
double luminance(const Linear& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

TEST(LobeColours, NoElementWearsADefaultLobeColour)
{
    const OutputSettings settings;
    EXPECT_EQ(settings.positiveColour, defaultPositiveLobeColour);
    EXPECT_EQ(settings.negativeColour, defaultNegativeLobeColour);
    int elements = 0;
    for (int z = 1; z <= 118; ++z) {
        const std::string symbol(elementSymbolOf(z));
        ASSERT_FALSE(symbol.empty()) << z;
        ++elements;
        const Linear element = linearOf(cpkColour(symbol));
        for (const RgbColour& lobe : {defaultPositiveLobeColour, defaultNegativeLobeColour})
            EXPECT_GE(distance(linearOf(lobe), element), 0.25) << symbol;
    }
    EXPECT_EQ(elements, 118);
    // A symbol that names no element: its own colour.
    for (const RgbColour& lobe : {defaultPositiveLobeColour, defaultNegativeLobeColour})
        EXPECT_GE(distance(linearOf(lobe), linearOf(cpkColour("Xx"))), 0.25);
}

// Each deficiency simulated at full severity (Machado, Oliveira and Fernandes
// 2009, on linear RGB): the two lobes stay apart in colour and in lightness,
// and each stands off both backgrounds (a luminance contrast of at least
// 1.8 to white and 4 to black, as WCAG reckons contrast).
TEST(LobeColours, LobesStayApartForColourVisionDeficiencies)
{
    using Matrix = std::array<std::array<double, 3>, 3>;
    struct Vision {
        const char* name;
        Matrix m;
    };
    const Vision visions[] = {
        {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
        {"tritanopia",
         {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
    };
    for (const Vision& vision : visions) {
        const auto seen = [&vision](const RgbColour& colour) {
            const Linear c = linearOf(colour);
            Linear out{};
            for (int i = 0; i < 3; ++i)
                out[i] = std::clamp(vision.m[i][0] * c[0] + vision.m[i][1] * c[1] + vision.m[i][2] * c[2], 0.0, 1.0);
            return out;
        };
        const Linear positive = seen(defaultPositiveLobeColour);
        const Linear negative = seen(defaultNegativeLobeColour);
        EXPECT_GT(distance(positive, negative), 0.3) << vision.name;
        const double lighter = std::max(luminance(positive), luminance(negative));
        const double darker = std::min(luminance(positive), luminance(negative));
        EXPECT_GT((lighter + 0.05) / (darker + 0.05), 1.6) << vision.name;
        for (const Linear& lobe : {positive, negative}) {
            EXPECT_GE((1.0 + 0.05) / (luminance(lobe) + 0.05), 1.8) << vision.name << " on white";
            EXPECT_GE((luminance(lobe) + 0.05) / 0.05, 4.0) << vision.name << " on black";
        }
    }
    // Red and blue, which oxygen and nitrogen wear, fail the first test.
    EXPECT_LT(distance(linearOf({1, 0, 0}), linearOf(cpkColour("O"))), 0.25);
    EXPECT_LT(distance(linearOf({0, 0, 1}), linearOf(cpkColour("N"))), 0.25);
}

} // namespace
} // namespace orbiscribe
