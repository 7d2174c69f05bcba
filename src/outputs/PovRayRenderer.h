#pragma once

#include <optional>
#include <string>

namespace orbiscribe {

inline constexpr const char* povRayMissingMessage =
    "POV-Ray is needed to render a .png picture, and the program povray is not on the PATH. "
    "Install the Debian package povray (apt-get install povray).";

// The full path of an executable program found on PATH, if any.
std::optional<std::string> findProgramOnPath(const std::string& name);

struct RenderRequest {
    std::string folder;  // where POV-Ray runs: it reads and writes only here
    std::string scene;   // file name in `folder`
    std::string picture; // file name in `folder`, written as PNG
    int width = 1200;
    int height = 900;
    bool alpha = false;        // keep the background's transparency
    bool showProgress = false; // let POV-Ray's progress reach the terminal
};

// Runs povray (found on PATH, started as a program, never through a shell)
// on the scene with every core, antialiased. Returns an empty string when
// the picture was written, otherwise the message to show, with the end of
// POV-Ray's own report.
std::string renderWithPovRay(const RenderRequest& request);

} // namespace orbiscribe
