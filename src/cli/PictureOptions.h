#pragma once

#include "conversion/ConversionSettings.h"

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
// A colour name (red, blue, green, yellow, orange, purple, cyan, magenta,
// white, black, grey) or #RRGGBB.
std::optional<RgbColour> parseColour(const std::string& text);

} // namespace orbiscribe
