#pragma once

#include <string>

namespace orbiscribe {

// The text as well-formed UTF-8: a byte that does not belong to a
// well-formed UTF-8 sequence (an overlong form, a surrogate, a code point
// beyond U+10FFFF, a cut sequence) is read as Latin-1 when it is a printable
// Latin-1 character (0xA0 to 0xFF), else (a C1 control, 0x80 to 0x9F) it
// becomes '?', as does every NUL. Titles and labels come from
// input files; Cairo refuses a malformed string, and a page must not carry one.
std::string wellFormedUtf8(const std::string& text);

} // namespace orbiscribe
