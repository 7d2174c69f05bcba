#pragma once

#include <string>

namespace orbiscribe {

// The text with every byte that does not belong to a well-formed UTF-8
// sequence (an overlong form, a surrogate, a code point beyond U+10FFFF, a
// cut sequence) and every NUL replaced by '?'. Titles and labels come from
// input files; Cairo refuses a malformed string, and a page must not carry one.
std::string wellFormedUtf8(const std::string& text);

} // namespace orbiscribe
