#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbiscribe {

// Numbers as Fortran writes them, read without the user's locale: the whole
// word must be the number. A leading '+' is allowed, and a real may carry a
// D exponent (+0.233861D+02). Infinities, NaNs and values that overflow are
// refused.
std::optional<double> parseFortranReal(std::string_view word);
std::optional<std::int64_t> parseFortranInteger(std::string_view word);

} // namespace orbiscribe
