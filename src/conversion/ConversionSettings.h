#pragma once

#include "inputs/Spin.h"
#include "outputs/OutputSettings.h"

#include <cstdint>
#include <string>

namespace orbiscribe {

// The classic scenes keep their numbers; the others follow.
enum class OutputKind : std::int32_t { PovRay = 0, LScript = 1, Png, Gltf, Obj, Ply, Cube };

// The settings of the window and of one conversion: the surface's and the
// writers' (the layers below), and what the job itself chooses. The window
// owns one for its whole life; the command line fills one from its arguments.
struct ConversionSettings : OutputSettings {
    std::int32_t moNumber = 1;       // orbital to draw, from 1
    Spin spin = Spin::Alpha;         // the set of a UHF run
    OutputKind outputKind = OutputKind::LScript;
    bool inputChosen = false;
    bool outputChosen = false;
};

} // namespace orbiscribe
