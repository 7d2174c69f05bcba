#pragma once

#include "outputs/RgbColour.h"

#include <string_view>

namespace orbiscribe {

// The CPK colour of an element as molecular viewers show it (Jmol's table:
// H white, C grey, N blue, O red, ...). The case of the symbol's letters does
// not matter; a symbol that names no element gets deep pink.
RgbColour cpkColour(std::string_view symbol);

// An sRGB colour (as colour pickers, CSS and the tables above give them) as
// linear light, what a renderer with gamma 1 and glTF's colour factors take:
// the sRGB transfer function undone on each channel (IEC 61966-2-1).
RgbColour linearFromSrgb(const RgbColour& srgb);

} // namespace orbiscribe
