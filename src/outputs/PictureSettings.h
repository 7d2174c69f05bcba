#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orbiscribe {

// Where a picture's camera stands, in grid units: it looks from
// centre - distance * view toward centre, with `right` across the picture
// and `up` up (right = view x up, all unit vectors).
struct PictureCamera {
    std::array<double, 3> centre{};
    double distance = 1.0;
    std::array<double, 3> right{1.0, 0.0, 0.0};
    std::array<double, 3> up{0.0, 1.0, 0.0};
    std::array<double, 3> view{0.0, 0.0, -1.0};
};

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
    // The camera shared by the pictures of one run; empty: framed on this
    // picture's own orbital.
    std::optional<PictureCamera> camera;
    std::string caption; // printed under the picture when not empty
    // What the scene draws, in one line ("orbital 5 (HOMO, B1) of water.molden,
    // ..."), written as a comment at the framed scene's head when not empty.
    std::string sceneComment;
};

} // namespace orbiscribe
