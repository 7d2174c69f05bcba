#pragma once

#include "molecule/BasisParameters.h"
#include "molecule/WarningSink.h"

#include <string>

namespace orbiscribe {

inline constexpr const char* defaultParametersWarning = "Using default PM3 parameters.";

// The element table of the parameter file at `path`; never fails. A file
// that cannot be opened, or that does not follow the format, gives the
// built-in PM3 table with a warning, shown once until a parameter file is
// read again. So does one that readInputFile refuses (a directory, a device,
// a file too large or binary), with a warning that says why before the
// usual one.
BasisParameters readParameters(const std::string& path, WarningSink& warnings);

// Fills `table` from the file at `path`, nothing else: no built-in table, no
// warning. False (and an empty table) when it cannot; then `refusal`, when
// given, receives readInputFile's message for a path that is not a readable
// text file (a directory, a device, ...).
bool readParameterFile(const std::string& path, BasisParameters& table, std::string* refusal = nullptr);

// The process-wide flag: true once the default warning has been shown and
// no parameter file has been read since.
bool defaultParametersWarningShown();
void resetDefaultParametersWarning();

} // namespace orbiscribe
