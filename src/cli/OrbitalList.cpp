/*
 * Turns the text of an orbital list into absolute orbital numbers, and names those orbitals in
 * labels and output files. Parsing and resolving are separate steps: the parsed list keeps
 * frontier orbitals as symbolic offsets, and only resolving calls `lookUp` to turn them into
 * numbers. Syntax errors therefore come back as an empty optional before any lookup, while lookup
 * and range errors come back as text in the result. The label and file name helpers work on a
 * resolved number and keep no state.
 */
#include "cli/OrbitalList.h"

#include "cli/NumberWords.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace orbiscribe {

namespace {

// The whole text must be the number: `ptr != end` refuses trailing characters, so "12a" fails
// instead of reading as 12.
std::optional<int> parseInteger(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<OrbitalChoice> parseOrbitalChoice(const std::string& text)
{
    // Labels are printed as "HOMO-1" and typed as "homo-1": any case is taken.
    const std::string lower = lowerCaseLabel(text);
    for (const auto& [name, which] : {std::pair{"homo", FrontierOrbital::Homo}, std::pair{"lumo", FrontierOrbital::Lumo}}) {
        const std::string_view prefix = name;
        // `compare` clamps to the string's length, so text shorter than the prefix, even empty,
        // simply does not match.
        if (lower.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(lower).substr(prefix.size());
        if (rest.empty())
            return OrbitalChoice{which, 0, text};
        // Once the prefix matches, the text can no longer be a plain number, so "homo1" is refused
        // here.
        if (rest[0] != '+' && rest[0] != '-')
            return std::nullopt;
        // Any offset beyond every orbital count is refused once the frontier
        // orbital is known; this bound only keeps the sum in range.
        const std::optional<std::uint64_t> offset = parseDigits(rest.substr(1));
        if (!offset || *offset > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        const auto magnitude = static_cast<long long>(*offset);
        // The sign is applied after the digits are read: "homo-2" gives -2, "lumo+2" gives 2, and
        // "homo-0" equals "homo".
        return OrbitalChoice{which, rest[0] == '-' ? -magnitude : magnitude, text};
    }
    const std::optional<int> number = parseInteger(withoutPlusSign(text));
    if (!number || *number < 1 || *number > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return OrbitalChoice{std::nullopt, *number, text};
}

// An empty item, as in "3,,5", "3," or an empty text, reaches `parseOrbitalChoice` as an empty
// string and fails the whole list.
std::optional<std::vector<OrbitalRange>> parseOrbitalList(const std::string& text)
{
    std::vector<OrbitalRange> list;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The first ".." splits the item, so "1..2..3" leaves "2..3" as the second end, which is
        // refused.
        const std::size_t dots = item.find("..");
        if (dots == std::string::npos) {
            const std::optional<OrbitalChoice> one = parseOrbitalChoice(item);
            if (!one)
                return std::nullopt;
            list.push_back({*one, *one});
        } else {
            const std::optional<OrbitalChoice> first = parseOrbitalChoice(item.substr(0, dots));
            const std::optional<OrbitalChoice> last = parseOrbitalChoice(item.substr(dots + 2));
            if (!first || !last)
                return std::nullopt;
            list.push_back({*first, *last});
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return list;
}

ResolvedOrbitals resolveOrbitalList(const std::vector<OrbitalRange>& list,
                                    const std::function<FrontierLookup(FrontierOrbital)>& lookUp, int lastOrbital)
{
    // Keeps each frontier lookup for the whole list: "homo-2..homo,homo" calls `lookUp` once.
    std::map<FrontierOrbital, FrontierLookup> looked;
    ResolvedOrbitals result;
    // A plain number passes through without a check against `lastOrbital`; only frontier choices
    // are bounded here. On failure it fills `result.error`, which the loop below hands on.
    const auto resolve = [&](const OrbitalChoice& choice) -> std::optional<int> {
        if (!choice.frontier)
            return static_cast<int>(choice.number);
        auto found = looked.find(*choice.frontier);
        if (found == looked.end())
            found = looked.emplace(*choice.frontier, lookUp(*choice.frontier)).first;
        if (!found->second.moNumber) {
            result.error = found->second.error;
            return std::nullopt;
        }
        // Counted from the frontier orbital the file names, beyond 100 if
        // the molecule has that many.
        const long long number = static_cast<long long>(*found->second.moNumber) + choice.number;
        if (number < 1 || number > lastOrbital) {
            result.error = "'" + choice.text + "' is orbital " + std::to_string(number) +
                           ", outside the orbitals 1 to " + std::to_string(lastOrbital) + " that can be drawn";
            result.outOfRange = true;
            return std::nullopt;
        }
        return static_cast<int>(number);
    };
    // The set sorts the numbers and merges overlaps: "4..6,3..5" gives 3, 4, 5, 6.
    std::set<int> numbers;
    for (const OrbitalRange& range : list) {
        const std::optional<int> first = resolve(range.first);
        // The first failure ends the work, and the numbers gathered so far are dropped, so an
        // error never comes with a partial list.
        if (!first)
            return {{}, result.error, result.outOfRange};
        const std::optional<int> last = resolve(range.last);
        if (!last)
            return {{}, result.error, result.outOfRange};
        for (int mo = std::min(*first, *last); mo <= std::max(*first, *last); ++mo)
            numbers.insert(mo);
    }
    result.numbers.assign(numbers.begin(), numbers.end());
    return result;
}

std::string orbitalLabel(int mo, std::optional<int> homo)
{
    if (!homo)
        return std::to_string(mo);
    if (mo == *homo)
        return "HOMO";
    if (mo < *homo)
        return "HOMO-" + std::to_string(*homo - mo);
    if (mo == *homo + 1)
        return "LUMO";
    // The LUMO is `*homo + 1`, hence the extra 1 taken off: with the HOMO at 21, orbital 23 is
    // "LUMO+1".
    return "LUMO+" + std::to_string(mo - *homo - 1);
}

// Changes only A to Z, independent of the locale; digits, signs and other bytes stay as they are.
std::string lowerCaseLabel(const std::string& label)
{
    std::string lower = label;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool namesEachOrbital(const std::string& pattern)
{
    return pattern.find("{mo}") != std::string::npos || pattern.find("{label}") != std::string::npos;
}

// Scans the pattern once and never rescans inserted text. "{mo}-{label}" with 20 and "homo-1"
// gives "20-homo-1"; other text in braces is copied unchanged.
std::string expandOutputName(const std::string& pattern, int mo, const std::string& label)
{
    std::string name;
    for (std::size_t k = 0; k < pattern.size();) {
        if (pattern.compare(k, 4, "{mo}") == 0) {
            name += std::to_string(mo);
            k += 4;
        } else if (pattern.compare(k, 7, "{label}") == 0) {
            name += label;
            k += 7;
        } else {
            name += pattern[k++];
        }
    }
    return name;
}

} // namespace orbiscribe
