#pragma once

#include "conversion/ConversionHost.h"
#include "conversion/ConversionSettings.h"

namespace orbiscribe {

inline constexpr const char* noOutputFileMessage = "No output file selected.";
inline constexpr const char* inputFileErrorMessage = "Input file error.";
inline constexpr const char* cannotOpenOutputMessage = "Cannot open output file.";
inline constexpr const char* cannotWriteOutputMessage = "Cannot write output file.";

// One conversion from the chosen MOPAC output to the closed scene file.
// Every outcome is reported through `host`; only settings.inputChosen and
// settings.outputChosen are changed. Exceptions (memory exhausted) pass
// through after the molecule and the file have been released.
void runConversion(ConversionSettings& settings, ConversionHost& host);

} // namespace orbiscribe
