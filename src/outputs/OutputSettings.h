#pragma once

#include "outputs/PictureSettings.h"
#include "outputs/RgbColour.h"
#include "surface/SurfaceSettings.h"

#include <string>

namespace orbiscribe {

// What the writers need beyond the surface: the file, the structure beside
// the lobes, the lobes' colours and opacity (mesh formats and pictures) and
// the picture itself.
struct OutputSettings : SurfaceSettings {
    std::string outputFileName;
    bool showStructure = false;
    RgbColour positiveColour{1.0f, 0.0f, 0.0f}; // the lobes of the mesh formats
    RgbColour negativeColour{0.0f, 0.0f, 1.0f};
    float opacity = 1.0f;                      // 0 to 1; below 1 the lobes are blended
    PictureSettings picture;                   // .png and the framed scene
    // False when no --scale was given: a cube read in is then written out on
    // its own points, its values as read, rather than resampled.
    bool scaleChosen = true;
};

} // namespace orbiscribe
