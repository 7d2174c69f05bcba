#pragma once

#include <cstddef>

namespace orbiscribe {

// The width of one cube value: "%13.5E".
inline constexpr std::size_t cubeValueWidth = 13;

// Writes `value` as "%13.5E" of the C locale writes it (six significant
// digits, rounded to nearest with ties to even, a signed exponent of at
// least two digits, right-aligned in 13 characters) into `text`, which
// holds at least 16 characters; returns the characters written.
//
// Cube files hold millions of these, and printf's general machinery costs
// more than computing the values: the digits come from one scaled double
// instead, and the few values whose rounding that cannot decide (within a
// hair of a tie) take the exact path.
std::size_t writeCubeValue(float value, char* text);

} // namespace orbiscribe
