/*
 * Converts single words with std::from_chars, which ignores the locale but accepts neither a
 * leading '+' nor a D exponent. Both functions therefore drop the plus first, and the real one
 * also rewrites D as E in a local copy; a refused word gives an empty result.
 */
#include "inputs/FortranNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace orbiscribe {

std::optional<double> parseFortranReal(std::string_view word)
{
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        // Without this, "+-5" would be read as -5 once its plus is gone.
        if (!word.empty() && word.front() == '-')
            return std::nullopt;
    }
    // A real number word longer than this is not one MOPAC writes.
    std::array<char, 64> buffer{};
    // Also keeps the copy below within the buffer: 63 characters is the longest word accepted.
    if (word.empty() || word.size() >= buffer.size())
        return std::nullopt;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == 'D' || c == 'd')
            c = 'E';
        else if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+' && c != 'E' && c != 'e')
            return std::nullopt; // keeps out "inf", "nan" and hexadecimal forms
        buffer[i] = c;
    }
    double value = 0.0;
    const char* end = buffer.data() + word.size();
    auto [last, error] = std::from_chars(buffer.data(), end, value, std::chars_format::general);
    // Stopping early counts as failure: "1.5-3" is read only up to 1.5 and so refused.
    if (error != std::errc{} || last != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseFortranInteger(std::string_view word)
{
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word.front() == '-')
            return std::nullopt;
    }
    if (word.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [last, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || last != end)
        return std::nullopt;
    return value;
}

} // namespace orbiscribe
