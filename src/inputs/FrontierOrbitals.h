#pragma once

#include <istream>
#include <optional>
#include <string>

namespace orbiscribe {

inline constexpr const char* noInputFileMessage = "No input file selected.";
inline constexpr const char* frontierNotFoundMessage = "Cannot find HOMO/LUMO";

enum class FrontierOrbital { Homo, Lumo };

// The integer one word after the first whole word "LEVELS" of a MOPAC output
// (the number of filled levels, which is the HOMO's number). Nothing when the
// file cannot be read, has no such word, or the number is not an integer.
std::optional<int> findFilledLevels(const std::string& path);
std::optional<int> findFilledLevels(std::istream& in);

struct FrontierLookup {
    std::optional<int> moNumber; // set on success
    std::string error;           // the message to show otherwise
};

// HOMO: max(n, 1); LUMO: max(n, 1) + 1, where n is findFilledLevels. A file
// that readInputFile refuses (a directory, a device, binary data) is named
// in the error; one that cannot be opened gives "Cannot find HOMO/LUMO".
FrontierLookup lookUpFrontierOrbital(const std::string& path, FrontierOrbital which);
// The same from the number of filled levels found (or not) in a file.
FrontierLookup frontierFromFilledLevels(std::optional<int> levels, FrontierOrbital which);

} // namespace orbiscribe
