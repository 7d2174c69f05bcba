#pragma once

#include <array>
#include <cstdint>

namespace orbiscribe {

// How a picture (and its framed scene) looks; the lobe colours and opacity
// are the conversion's own.
struct PictureSettings {
    enum class View : std::int32_t { Best, AlongX, AlongY, AlongZ, Euler };
    enum class Background : std::int32_t { White, Black, Transparent };

    View view = View::Best;
    std::array<float, 3> eulerDegrees{}; // View::Euler: about z, then x, then z
    std::int32_t width = 1200;           // pixels
    std::int32_t height = 900;
    Background background = Background::White;
    bool keepScene = false; // keep the framed .pov beside the picture
};

} // namespace orbiscribe
