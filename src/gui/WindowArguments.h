#pragma once

#include <optional>
#include <ostream>

namespace orbiscribe {

// `orbiscribe --help` and `orbiscribe --version`, answered before any window
// or display is needed: the exit code when the arguments ask for one of them
// (the text goes to `out`), nothing when the window is to open. Every other
// argument is left to Qt and to the window.
std::optional<int> answerInformationRequest(int argc, const char* const* argv, std::ostream& out);

} // namespace orbiscribe
