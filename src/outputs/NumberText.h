#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace orbiscribe {

// Number text of the scene files: what a default-formatted iostream writes
// (printf "%g" with six significant digits for floats, plain decimal for
// integers), always with "." as the decimal point whatever the locale.

// Writes the text into `buffer` (at least 32 bytes) and returns one past its end.
char* formatNumber(char* buffer, double value);
char* formatNumber(char* buffer, std::int64_t value);

void appendNumber(std::string& text, double value);
void appendNumber(std::string& text, std::int64_t value);
inline void appendNumber(std::string& text, float value) { appendNumber(text, static_cast<double>(value)); }
inline void appendNumber(std::string& text, int value) { appendNumber(text, static_cast<std::int64_t>(value)); }

void writeNumber(std::ostream& out, double value);
void writeNumber(std::ostream& out, std::int64_t value);
inline void writeNumber(std::ostream& out, float value) { writeNumber(out, static_cast<double>(value)); }
inline void writeNumber(std::ostream& out, int value) { writeNumber(out, static_cast<std::int64_t>(value)); }

} // namespace orbiscribe
