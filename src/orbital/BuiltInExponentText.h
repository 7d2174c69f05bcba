#pragma once

#include <string_view>

namespace orbiscribe {

// The text of data/exponents.tsv as it was when the program was built
// (BuiltInExponentText.cpp is written by CMake from that file).
std::string_view builtInExponentText();

} // namespace orbiscribe
