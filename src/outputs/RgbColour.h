#pragma once

namespace orbiscribe {

// A colour as red, green and blue from 0 to 1.
struct RgbColour {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

} // namespace orbiscribe
