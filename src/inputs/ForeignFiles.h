#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbiscribe {

// Files that are plainly another program's, told by their own banners, and
// what to make of them: "an ORCA output (orca_2mkl NAME -molden writes a
// Molden file from its .gbw)". Empty for anything that mentions MOPAC, so
// every MOPAC file, however damaged, keeps the MOPAC readers' messages; and
// for text without a known banner (a parameter file, a stray note), which
// keeps the classic "Input file error.".
std::optional<std::string> foreignFileKind(std::string_view text);

// "<path> is <kind>, which is not read here; ..." with the formats read.
std::string foreignFileMessage(const std::string& path, const std::string& kind);

} // namespace orbiscribe
