#pragma once

#include "conversion/ConversionHost.h"
#include "conversion/ConversionSettings.h"
#include "orbital/OrbitalModel.h"
#include "surface/LobeMesh.h"

namespace orbiscribe {

struct InputDocument;

inline constexpr const char* noOutputFileMessage = "No output file selected.";
inline constexpr const char* noOutputFormatMessage = "No output format selected.";
inline constexpr const char* inputFileErrorMessage = "Input file error.";
inline constexpr const char* cannotOpenOutputMessage = "Cannot open output file.";
inline constexpr const char* cannotWriteOutputMessage = "Cannot write output file.";

// A picture's orbital and surface (grid units), extracted and not yet
// rendered, or an orbital of a file written for a whole run (the web page):
// what ConversionHost::holdPicture receives.
struct HeldPicture {
    OrbitalModel molecule;
    OrbitalSurface surface;
    ConversionSettings settings;
    OrbitalDescription description;
};

enum class ConversionOutcome {
    Done,    // the scene is complete and closed
    Failed,  // an error was shown through the host
    Stopped, // the host asked to stop; the scene is incomplete (closed), or
             // removed when it was written through a temporary file
};

// The title the outputs show: the one chosen (--title), else the file's own
// title line, else the file's name.
std::string orbitalTitle(const InputDocument& input, const std::string& chosen);

// One conversion from the chosen MOPAC output to the closed scene file.
// Every failure is reported through `host`, memory running out too; only
// settings.inputChosen and settings.outputChosen are changed.
ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host);
// The same with the input already read (the command line reads it once to
// find the HOMO); null reads host.inputFileName().
ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host, const InputDocument* input);

} // namespace orbiscribe
