#pragma once

#include "conversion/PictureSettings.h"

#include <array>
#include <optional>
#include <string>

namespace orbiscribe {

// The picture options of the command line, each read from its text; every
// parser returns the message to show on a mistake, or an empty string.

// "best", "x", "y", "z", or three angles in degrees "A,B,C".
std::string parseViewOption(const std::string& text, PictureSettings& picture);
// "WxH", each from 16 to 16384 pixels.
std::string parseSizeOption(const std::string& text, PictureSettings& picture);
// "white", "black" or "transparent".
std::string parseBackgroundOption(const std::string& text, PictureSettings& picture);
// "POS,NEG": each a colour name (red, blue, green, yellow, orange, purple,
// cyan, magenta, white, black, grey) or #RRGGBB.
std::string parseColoursOption(const std::string& text, PictureSettings& picture);
// A number from 0 (exclusive) to 1.
std::string parseOpacityOption(const std::string& text, PictureSettings& picture);

std::optional<std::array<float, 3>> parseColour(const std::string& text);

} // namespace orbiscribe
