#pragma once

#include <ostream>

namespace orbiscribe {

// The command-line front end: parses the arguments, runs one conversion and
// returns the exit code (0 done, 1 a conversion error, 2 a usage error).
// `progressOnTerminal` draws a progress bar on `err` while the lattice is walked.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool progressOnTerminal);

} // namespace orbiscribe
