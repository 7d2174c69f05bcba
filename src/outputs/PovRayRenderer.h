#pragma once

#include <chrono>
#include <functional>
#include <istream>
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
    // Asked while POV-Ray runs: true sends SIGTERM to its process group, and
    // SIGKILL when it has not ended after stopGrace.
    std::function<bool()> stopRequested;
    std::chrono::milliseconds stopGrace{2000};
};

// Runs povray (found on PATH, started as a program, never through a shell,
// in a process group of its own) on the scene with every core, antialiased.
// Returns an empty string when POV-Ray ended with exit code 0, otherwise the
// message to show, with the last lines of POV-Ray's own report (its progress,
// which it overwrites with carriage returns, left out).
std::string renderWithPovRay(const RenderRequest& request);

// The last `count` lines of a POV-Ray report, each indented on a line of its
// own: text that a carriage return overwrites (progress) is left out, and a
// line is cut after 300 characters.
std::string quoteReportTail(std::istream& report, std::size_t count = 6);

} // namespace orbiscribe
