/*
 * Trims the typed text, turns a lone decimal comma into a point, parses the rest in full and then
 * checks its range, with one message for each kind of refusal.
 */
#include "viewer/ThresholdEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orbiscribe {

std::variant<double, std::string> readThresholdEntry(const std::string& text)
{
    std::string s = text;
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    if (s.empty())
        return std::string("Type a threshold, such as 0.05.");
    // One comma and no point is a decimal comma.
    if (std::count(s.begin(), s.end(), ',') == 1 && s.find('.') == std::string::npos)
        std::replace(s.begin(), s.end(), ',', '.');
    double value = 0.0;
    const char* first = s.data();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    // Text left after the number, as in "0.05x", is refused; from_chars also reads "inf" and
    // "nan", which isfinite catches.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return "'" + text + "' is not a number; type a threshold such as 0.05.";
    if (value < 0.0)
        return std::string("The threshold is a size of |psi|: type it without the minus sign "
                           "(both lobes, + and -, are drawn from it).");
    if (value == 0.0)
        return std::string("The threshold must be above 0: at |psi| = 0 there is no lobe to draw.");
    if (value > 10.0)
        return std::string("The threshold must be at most 10: above that no orbital has a lobe.");
    return value;
}

} // namespace orbiscribe
