#pragma once

#include <array>
#include <cstdint>

namespace orbiscribe {

// Which surface extraction a conversion uses. ByOutput: the classic walk for
// the classic scenes (.pov and .ls, whose bytes stay as they were), the
// smooth surface for every other output.
enum class SurfaceKind : std::int32_t { ByOutput, Classic, Smooth };

// How a picture (and its framed scene) looks.
struct PictureSettings {
    enum class View : std::int32_t { Best, AlongX, AlongY, AlongZ, Euler };
    enum class Background : std::int32_t { White, Black, Transparent };

    View view = View::Best;
    std::array<float, 3> eulerDegrees{}; // View::Euler: about z, then x, then z
    std::int32_t width = 1200;           // pixels
    std::int32_t height = 900;
    Background background = Background::White;
    std::array<float, 3> positiveColour{1.0f, 0.0f, 0.0f}; // red, green, blue from 0 to 1
    std::array<float, 3> negativeColour{0.0f, 0.0f, 1.0f};
    float opacity = 1.0f;  // of the lobes: 1 opaque, toward 0 translucent
    bool keepScene = false; // keep the framed .pov beside the picture
};

} // namespace orbiscribe
