#pragma once

#include "inputs/InputDocument.h"
#include "outputs/PictureSettings.h"
#include "outputs/LobeColours.h"
#include "outputs/RgbColour.h"
#include "viewer/OrbitalTable.h"
#include "viewer/SurfaceService.h"
#include "viewer/ViewCamera.h"

#include <functional>
#include <string>
#include <vector>

namespace orbiscribe {

// How the view draws the orbital, and so how its pictures and files do.
struct ViewLook {
    RgbColour positive = defaultPositiveLobeColour;
    RgbColour negative = defaultNegativeLobeColour;
    float opacity = 1.0f;
    bool structure = true;
};

// The choices of Save Picture and Save Sheet.
struct PictureChoice {
    int width = 1200;
    int height = 900;
    PictureSettings::Background background = PictureSettings::Background::White;
    bool caption = false;
};

// Where the view stands when it is saved: its camera and its shape.
struct ViewPose {
    ViewCamera camera;
    double aspect = 4.0 / 3.0; // width / height of the view
};

// The surface's level as a caption says it: "|psi| = 0.05", or with a
// threshold chosen to enclose a fraction, "|psi| = 0.0312 (encloses 90.0%)".
std::string surfaceLevelText(const ViewedOrbital& shown);

// The picture of the orbital shown, rendered by POV-Ray from the view's
// camera (the same surface, the same view and framing), to `path`. Empty on
// success, else the message. `stopRequested` can end POV-Ray early.
std::string savePictureFromView(const ViewedOrbital& shown, const OrbitalEntry& entry, const ViewLook& look,
                                const ViewPose& pose, const PictureChoice& choice, const std::string& path,
                                const std::function<bool()>& stopRequested = {});

// Any registered format (chosen by the ending of `path`) of the orbital
// shown, through the same conversion the command line runs, with the view's
// settings (a picture with the view's camera). Warnings go to `warnings`.
std::string exportFromView(const InputDocument& document, const ViewedOrbital& shown, const ViewLook& look,
                           const ViewPose& pose, const PictureChoice& choice, const std::string& path,
                           std::string& warnings);

// A sheet of the chosen orbitals, each extracted with the shown request's
// settings and rendered by POV-Ray from the view's camera, composed in
// energy order. Empty on success, else the message. `progress` is told how
// many pictures are done (0 to the count) before each and after the last;
// `stopRequested` ends the work at the next orbital or inside POV-Ray, with
// sheetStoppedMessage. The scratch pictures are removed in every case, and
// the sheet is written only when every picture was made.
inline constexpr const char* sheetStoppedMessage = "The sheet was stopped; nothing was written.";
std::string saveSheetFromView(const InputDocument& document, const ParameterChoice& parameters,
                              const SurfaceRequest& settings, const std::vector<OrbitalEntry>& orbitals,
                              const ViewLook& look, const ViewPose& pose, const PictureChoice& choice,
                              const std::string& path, const std::function<bool()>& stopRequested = {},
                              const std::function<void(int done, int total)>& progress = {});

} // namespace orbiscribe
