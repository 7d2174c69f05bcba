#pragma once

#include "outputs/MeshScene.h"
#include "outputs/OutputSettings.h"

#include <string>

namespace orbiscribe {

// The still picture a page carries for readers without WebGL or JavaScript,
// and for print: one orbital, from the page's own camera.
struct WebPageStill {
    std::string png;     // PNG bytes; empty when none could be made
    std::string madeBy;  // how it was drawn, for the page's note
};

// The widest still a page carries, pixels: enough for a printed A4 page's
// width at about 100 dpi, small enough to keep the page light.
inline constexpr int webPageStillWidth = 720;

// The picture's settings for the page's still: settings.picture's aspect at
// most webPageStillWidth wide, no caption, no kept scene.
PictureSettings webPageStillPicture(const PictureSettings& picture);

// Renders the still with POV-Ray where it is on the PATH (in a render folder
// beside `besidePath`, which is removed afterwards), else with the light
// software rendering. `settings.picture` is the still's (webPageStillPicture,
// with the page's camera).
WebPageStill renderWebPageStill(const RunOrbital& orbital, const OutputSettings& settings,
                                const std::string& besidePath);

} // namespace orbiscribe
