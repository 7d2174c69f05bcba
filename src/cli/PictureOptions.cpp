/*
 * Parses the values of the picture options into `PictureSettings`, and colours into `RgbColour`.
 * The three option parsers share one convention: an empty string means success, anything else is
 * the message to show. They write to `picture` only after the whole value has been accepted, so a
 * refused value leaves the earlier settings as they were. Names are matched exactly, in lower
 * case.
 */
#include "cli/PictureOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace orbiscribe {

namespace {

// `from_chars` does not take a leading plus, so it is removed first. It does accept "inf" and
// "nan", which the `isfinite` test refuses.
std::optional<double> parseNumber(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// No sign or unit is dropped here, so "+800" and "800px" both fail; the limits 16 and 16384 are
// themselves allowed.
std::optional<int> parsePixels(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 16 || value > 16384)
        return std::nullopt;
    return value;
}

} // namespace

std::string parseViewOption(const std::string& text, PictureSettings& picture)
{
    using View = PictureSettings::View;
    for (const auto& [name, view] : {std::pair{"best", View::Best}, std::pair{"x", View::AlongX},
                                     std::pair{"y", View::AlongY}, std::pair{"z", View::AlongZ}}) {
        if (text == name) {
            picture.view = view;
            return {};
        }
    }
    std::array<float, 3> angles{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t comma = text.find(',', start);
        // The first two angles must be followed by a comma and the third must not: "10,20" fails
        // at the second angle and "10,20,30,40" at the third.
        if ((k < 2) != (comma != std::string::npos))
            return "--view: '" + text + "' is not best, x, y, z or three angles A,B,C in degrees";
        const std::optional<double> angle =
            parseNumber(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!angle)
            return "--view: '" + text + "' is not best, x, y, z or three angles A,B,C in degrees";
        angles[k] = static_cast<float>(*angle);
        // After the third angle `comma` is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    // Set together once all three angles have parsed, so the Euler view is never paired with a
    // half-read triple.
    picture.view = View::Euler;
    picture.eulerDegrees = angles;
    return {};
}

std::string parseSizeOption(const std::string& text, PictureSettings& picture)
{
    // Splits at the first "x"; in "800x600x2" the height part is "600x2", which `parsePixels`
    // refuses.
    const std::size_t x = text.find('x');
    const std::optional<int> width = x == std::string::npos ? std::nullopt : parsePixels(std::string_view(text).substr(0, x));
    const std::optional<int> height = x == std::string::npos ? std::nullopt : parsePixels(std::string_view(text).substr(x + 1));
    if (!width || !height)
        return "--size: '" + text + "' is not WxH with each from 16 to 16384 pixels";
    picture.width = *width;
    picture.height = *height;
    return {};
}

std::string parseBackgroundOption(const std::string& text, PictureSettings& picture)
{
    using Background = PictureSettings::Background;
    for (const auto& [name, background] : {std::pair{"white", Background::White}, std::pair{"black", Background::Black},
                                           std::pair{"transparent", Background::Transparent}}) {
        if (text == name) {
            picture.background = background;
            return {};
        }
    }
    return "--background: '" + text + "' is not white, black or transparent";
}

// Takes a listed name or "#" with exactly six hex digits; the short "#rgb" form fails the length
// test.
std::optional<RgbColour> parseColour(const std::string& text)
{
    static constexpr std::pair<const char*, RgbColour> names[] = {
        {"red", {1.0f, 0.0f, 0.0f}},    {"blue", {0.0f, 0.0f, 1.0f}},   {"green", {0.0f, 0.5f, 0.0f}},
        {"yellow", {1.0f, 1.0f, 0.0f}}, {"orange", {1.0f, 0.5f, 0.0f}}, {"purple", {0.5f, 0.0f, 0.5f}},
        {"cyan", {0.0f, 1.0f, 1.0f}},   {"magenta", {1.0f, 0.0f, 1.0f}}, {"white", {1.0f, 1.0f, 1.0f}},
        {"grey", {0.5f, 0.5f, 0.5f}},   {"gray", {0.5f, 0.5f, 0.5f}},   {"black", {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& [name, rgb] : names)
        if (text == name)
            return rgb;
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    // `from_chars` stops at the first character that is not a hex digit, so the end check refuses
    // "#12345g".
    if (ec != std::errc() || ptr != text.data() + 7)
        return std::nullopt;
    // Red is in the top byte, then green, then blue, each scaled to 0..1: "#ff8000" gives 255,
    // 128, 0, or about 1.0, 0.502, 0.0.
    return RgbColour{static_cast<float>((value >> 16) & 0xff) / 255.0f, static_cast<float>((value >> 8) & 0xff) / 255.0f,
                     static_cast<float>(value & 0xff) / 255.0f};
}

} // namespace orbiscribe
