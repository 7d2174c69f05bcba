#pragma once

#include "outputs/MeshScene.h"
#include "outputs/OutputSettings.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LobeMesh.h"
#include "surface/SurfaceSummary.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// What a format's writer gets while the lattice is walked: the files the
// job opened for it and everything the scene is made from.
struct StreamedOutput {
    std::ostream& out;             // the file: CR LF text for the classic formats, else bytes as written
    std::ostream* companion;       // the companion file when the format has one, else null
    std::string companionName;     // its name as the file refers to it (no folder)
    const OrbitalModel& molecule;  // in grid units
    const OutputSettings& settings;
    const GridBounds& bounds;
    const std::function<OrbitalDescription()>& describe; // the orbital's file, number, label, energy
    const ProgressCallback& progress; // the writer reports 100 once the file is written
};

// One output format, registered once (formats/, listed in OutputFormats.cpp).
// The command line, its help and completion, the window's save dialog, the
// job and the README's table of formats all come from these entries.
struct OutputFormat {
    // Writes while the surface is walked; the summary says whether it is empty.
    using StreamWriter = SurfaceSummary (*)(const StreamedOutput& output);
    // Writes settings.outputFileName from the whole surface at once (it opens
    // its own files), asking `stopRequested` while an outside program runs.
    // Empty on success, else the message to show.
    using WholeSurfaceWriter = std::string (*)(const OrbitalModel& molecule, const OrbitalSurface& surface,
                                               const OutputSettings& settings, bool showProgress,
                                               const std::function<bool()>& stopRequested);

    std::string_view name;                 // as --help lists it: "pov"
    std::vector<std::string_view> endings; // the file endings that pick it, the first the usual one
    std::string_view description;          // a few words: "POV-Ray scene"
    std::string_view details;              // what the file holds, for the README, or empty
    std::string_view opensIn;              // programs that open it, for the README
    std::string_view exampleOptions;       // the README example's options besides --mo homo and -o
    std::string_view windowFilter;         // the classic window's save filter, empty when not offered
    SurfaceStyle defaultSurface = SurfaceStyle::Smooth;
    bool classicSurface = true;            // can be written from the classic walk
    bool smoothSurface = true;             // can be written from the smooth surface
    bool lobeColours = false;              // --colors and --opacity apply
    bool picture = false;                  // a rendered picture: --view, --size, --background apply; --sheet composes it
    bool pictureView = false;              // starts from a picture's view and lattice: --view, --size, --background apply
    bool crLfText = false;                 // classic text: CR LF line ends
    bool emptyMeshRefused = false;         // its reader refuses an empty mesh (the empty-surface warning says so)
    bool keepsClassicBox = false;          // with the classic surface, the classic lattice box (its bytes stay);
                                           // every other output grows the box until no lobe meets its faces
    bool holdsValues = false;              // a volume of values: its box holds |psi| down to a tenth of the threshold
    // The path of a second file written beside it (OBJ's ".mtl"), or null.
    std::string (*companionPath)(const std::string& path) = nullptr;
    std::string_view companionRole;        // what the second file is, for messages: "material file"
    // Writes `path` from every orbital of a run at once (the web page): the
    // orbitals of `--mo A..B` are extracted and held, and one file is written
    // for all of them unless the name holds {mo} or {label}; a single
    // conversion (the window) writes it from its one orbital. Empty on
    // success, else the message to show.
    using RunWriter = std::string (*)(const std::string& path, const std::vector<RunOrbital>& orbitals,
                                      const OutputSettings& settings);

    // One of the three; with the first two, the smooth surface is written whole.
    StreamWriter writeWhileWalking = nullptr;
    WholeSurfaceWriter writeWholeSurface = nullptr;
    RunWriter writeRun = nullptr;
    // Why this build cannot write the format (built without what it needs),
    // or empty; null when it always can.
    std::string (*unavailable)() = nullptr;

    // Whether `settings` make this format write the whole surface at once.
    bool writesWholeSurface(SurfaceStyle style) const
    {
        return writeRun || (writeWholeSurface && (!writeWhileWalking || style == SurfaceStyle::Smooth));
    }
};

// Every output format, in the order they are listed.
const std::vector<OutputFormat>& outputFormats();

// The format whose ending `path` has (exact case, after at least one other
// character), or null.
const OutputFormat* outputFormatForFile(std::string_view path);
// The format called `name`, or null.
const OutputFormat* outputFormatNamed(std::string_view name);

// The two lobes in grid units, extracted in the settings' style.
OrbitalSurface extractLobes(const OrbitalModel& molecule, const SurfaceSettings& settings, const GridBounds& bounds,
                            const ProgressCallback& progress, SurfaceSummary& summary);
// A mesh format's writing: the lobes extracted for `output` into a scene
// with the structure, colours and description, handed to `write`, and the
// progress at 100.
SurfaceSummary writeMeshFormat(const StreamedOutput& output, const std::function<void(const MeshScene&)>& write);

} // namespace orbiscribe
