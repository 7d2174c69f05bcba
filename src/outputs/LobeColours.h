#pragma once

#include "outputs/RgbColour.h"

namespace orbiscribe {

// The lobes' colours unless the user chooses others: a gold (#E0B400) for
// the positive lobe and a purple (#E000E0) for the negative one. Red and
// blue are oxygen and nitrogen to a chemist; these two lie at least 0.25
// (linear RGB) from every element colour the structure wears, differ in
// lightness as well as hue (so they stay apart for every common colour-vision
// deficiency) and read on white and black. docs/colours.md tells why.
inline constexpr RgbColour defaultPositiveLobeColour{224.0f / 255.0f, 180.0f / 255.0f, 0.0f};
inline constexpr RgbColour defaultNegativeLobeColour{224.0f / 255.0f, 0.0f, 224.0f / 255.0f};
inline constexpr const char* defaultLobeColoursText = "#E0B400,#E000E0";

} // namespace orbiscribe
