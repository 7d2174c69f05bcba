#pragma once

#include "outputs/LobeColours.h"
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
    RgbColour positiveColour = defaultPositiveLobeColour; // the lobes of the mesh formats and pictures
    RgbColour negativeColour = defaultNegativeLobeColour;
    float opacity = 1.0f;                      // 0 to 1; below 1 the lobes are blended
    bool opacityGiven = false;                 // chosen by the user: kept even where lobes hide the atoms
    PictureSettings picture;                   // .png and the framed scene
};

} // namespace orbiscribe
