/*
 * Turns element symbols into display colours, and display colours into the linear light that
 * renderers work in. A symbol is first resolved to an atomic number, which indexes a fixed table,
 * and the packed entry is split into three channels from 0 to 1. The two functions share no state;
 * the first returns sRGB, so a caller that needs linear values passes its result through the
 * second.
 */
#include "outputs/ElementColours.h"

#include "orbital/AtomicNumbers.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace orbiscribe {

namespace {

// Jmol's element colours as 0xRRGGBB, hydrogen to meitnerium by atomic number.
constexpr std::array<std::uint32_t, 109> jmolColours{
    0xFFFFFF, 0xD9FFFF, 0xCC80FF, 0xC2FF00, 0xFFB5B5, 0x909090, 0x3050F8, 0xFF0D0D, 0x90E050,
    0xB3E3F5, 0xAB5CF2, 0x8AFF00, 0xBFA6A6, 0xF0C8A0, 0xFF8000, 0xFFFF30, 0x1FF01F, 0x80D1E3,
    0x8F40D4, 0x3DFF00, 0xE6E6E6, 0xBFC2C7, 0xA6A6AB, 0x8A99C7, 0x9C7AC7, 0xE06633, 0xF090A0,
    0x50D050, 0xC88033, 0x7D80B0, 0xC28F8F, 0x668F8F, 0xBD80E3, 0xFFA100, 0xA62929, 0x5CB8D1,
    0x702EB0, 0x00FF00, 0x94FFFF, 0x94E0E0, 0x73C2C9, 0x54B5B5, 0x3B9E9E, 0x248F8F, 0x0A7D8C,
    0x006985, 0xC0C0C0, 0xFFD98F, 0xA67573, 0x668080, 0x9E63B5, 0xD47A00, 0x940094, 0x429EB0,
    0x57178F, 0x00C900, 0x70D4FF, 0xFFFFC7, 0xD9FFC7, 0xC7FFC7, 0xA3FFC7, 0x8FFFC7, 0x61FFC7,
    0x45FFC7, 0x30FFC7, 0x1FFFC7, 0x00FF9C, 0x00E675, 0x00D452, 0x00BF38, 0x00AB24, 0x4DC2FF,
    0x4DA6FF, 0x2194D6, 0x267DAB, 0x266696, 0x175487, 0xD0D0E0, 0xFFD123, 0xB8B8D0, 0xA6544D,
    0x575961, 0x9E4FB5, 0xAB5C00, 0x754F45, 0x428296, 0x420066, 0x007D00, 0x70ABFA, 0x00BAFF,
    0x00A1FF, 0x008FFF, 0x0080FF, 0x006BFF, 0x545CF2, 0x785CE3, 0x8A4FE3, 0xA136D4, 0xB31FD4,
    0xB31FBA, 0xB30DA6, 0xBD0D87, 0xC70066, 0xCC0059, 0xD1004F, 0xD90045, 0xE00038, 0xE6002E,
    0xEB0026,
};

constexpr std::uint32_t unknownElementColour = 0xFF1493;

} // namespace

RgbColour cpkColour(std::string_view symbol)
{
    const int number = atomicNumber(symbol);
    // The range check comes before the cast, because 0 or a negative number would turn into a huge
    // index. Number 1 reads entry 0 and number 109 the last one.
    const std::uint32_t rgb = number >= 1 && number <= static_cast<int>(jmolColours.size())
                                  ? jmolColours[static_cast<std::size_t>(number - 1)]
                                  : unknownElementColour;
    // 0xFF8000, for example, splits into 255, 128 and 0, so the result is 1, about 0.502 and 0.
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

RgbColour linearFromSrgb(const RgbColour& srgb)
{
    // The curve is a straight line near black and a power above it: 0 and 1 stay as they are,
    // while 0.5 becomes about 0.214.
    const auto channel = [](float c) {
        const double v = c;
        return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    };
    return {channel(srgb.red), channel(srgb.green), channel(srgb.blue)};
}

} // namespace orbiscribe
