#pragma once

#include "outputs/RgbColour.h"

#include <string_view>

namespace orbiscribe {

// The CPK colour of an element as molecular viewers show it (Jmol's table:
// H white, C grey, N blue, O red, ...). The case of the symbol's letters does
// not matter; a symbol that names no element gets deep pink.
RgbColour cpkColour(std::string_view symbol);

} // namespace orbiscribe
