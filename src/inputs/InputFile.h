#pragma once

#include <cstdint>
#include <string>

namespace orbiscribe {

// Far above any real MOPAC output, so that a device or a pipe that never ends
// cannot fill the memory.
inline constexpr std::uint64_t maxInputBytes = std::uint64_t{2} << 30;

struct InputFileText {
    std::string text;  // the whole file, when error is empty
    std::string error; // why it could not be read, for the user
    bool ok() const { return error.empty(); }
};

// Reads a whole input or parameter file into memory, once.
InputFileText readInputFile(const std::string& path, std::uint64_t maxBytes = maxInputBytes);

} // namespace orbiscribe
