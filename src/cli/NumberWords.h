#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orbiscribe {

// A number may be written with a plus sign; std::from_chars takes only a
// minus, so one leading "+" before anything but another sign is dropped.
inline std::string_view withoutPlusSign(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

// A whole number written as digits alone, with no sign.
inline std::optional<std::uint64_t> parseDigits(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace orbiscribe
