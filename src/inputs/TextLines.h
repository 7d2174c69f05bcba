#pragma once

#include <string_view>
#include <vector>

namespace orbiscribe {

// The lines of a text file as views into it, without their line ends. Lines
// may end in LF or CR LF; a last line without a line end counts.
std::vector<std::string_view> splitLines(std::string_view text);

// The text without leading and trailing blanks, tabs and carriage returns.
std::string_view trimmed(std::string_view text);

// The words of a line, separated by blanks or tabs.
std::vector<std::string_view> splitWords(std::string_view line);

} // namespace orbiscribe
