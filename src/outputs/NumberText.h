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

// Ways to the same text, for tests: the general one (std::to_chars), and a
// fast one for whole multiples of 1/256 below 65536 in magnitude (null for
// any other value, and for 0 and values below 1e-4).
char* formatGeneralSix(char* buffer, double value);
char* formatDyadic(char* buffer, double value);
// The fast way formatNumber(double) takes: any float (widened) written in
// fixed notation, 1e-4 <= |value| < 1e6 after rounding; null for any other value.
char* formatFloatSix(char* buffer, double value);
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
