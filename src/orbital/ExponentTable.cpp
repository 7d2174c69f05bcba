/*
 * Turns the exponent text compiled into the program into a map from upper-case method and element
 * to shells, and answers the queries from it. The first query parses the text and the later ones
 * share the same constant table, so they may come in any order. When the text is rejected the
 * table is empty: lookups then find nothing, no method is known and the exponent range stays 0 to
 * 0.
 */
#include "orbital/ExponentTable.h"

#include "orbital/BuiltInExponentText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orbiscribe {
namespace {

// Compared whole with the first non-empty line, so a renamed or reordered column rejects the table
// instead of being read as another.
constexpr std::string_view expectedHeader = "method\telement\tn_s\tzeta_s\tn_p\tzeta_p\tn_d\tzeta_d";
constexpr std::size_t fieldsPerRow = 8;

// Changes ASCII letters only, whatever the locale. Stored keys and queries must both pass through
// here to meet: "Cl" and "cl" both become "CL".
std::string upperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

// Splits at every tab; an empty field stays an empty string_view.
std::vector<std::string_view> tabFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // Seven tabs give eight fields even when the last ones are empty, so a row with only an s
        // shell still has its full count. The views point into the caller's text.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

template <typename Number>
bool parseWhole(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole field must be consumed: "2x" fails, as does "1.5" read as an int. Empty text fails
    // too.
    return error == std::errc() && stop == end;
}

// A shell from its two fields: both empty is no shell; anything but a positive
// quantum number and a positive exponent is a fault (false).
bool parseShell(std::string_view nText, std::string_view zetaText, std::optional<ShellExponent>& shell)
{
    // The shell is left as it came, empty from parseTable. With just one field empty, the parse
    // below fails.
    if (nText.empty() && zetaText.empty())
        return true;
    ShellExponent parsed;
    if (!parseWhole(nText, parsed.principalQuantumNumber) || !parseWhole(zetaText, parsed.zetaPerBohr))
        return false;
    // Written as a negated comparison so that a NaN exponent is refused as well.
    if (parsed.principalQuantumNumber < 1 || !(parsed.zetaPerBohr > 0.0))
        return false;
    shell = parsed;
    return true;
}

using MethodAndElement = std::pair<std::string, std::string>; // both upper case

struct ExponentTable {
    std::map<MethodAndElement, ElementExponents> entries;
    std::vector<std::string> methods; // upper case
};

// All or nothing: one malformed row empties the whole table, so a damaged data file
// shows at once in every lookup and test instead of losing a few elements quietly.
ExponentTable parseTable(std::string_view text)
{
    ExponentTable table;
    bool headerSeen = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        // Without a final newline this takes all the remaining text, so the last row still counts.
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (!headerSeen) {
            if (line != expectedHeader)
                return {};
            headerSeen = true;
            continue;
        }
        const std::vector<std::string_view> fields = tabFields(line);
        if (fields.size() != fieldsPerRow || fields[0].empty() || fields[1].empty())
            return {};
        ElementExponents element;
        // The s shell is required; p and d may be absent.
        if (!parseShell(fields[2], fields[3], element.s) || !element.s || !parseShell(fields[4], fields[5], element.p)
            || !parseShell(fields[6], fields[7], element.d))
            return {};
        MethodAndElement key{upperCase(fields[0]), upperCase(fields[1])};
        // Only the last name is compared, so a method whose rows are not adjacent is listed again;
        // isBuiltInMethod answers the same either way.
        if (table.methods.empty() || table.methods.back() != key.first)
            table.methods.push_back(key.first);
        // A duplicate is judged after upper-casing, so rows for "Cl" and "CL" under one method
        // reject the table.
        if (!table.entries.emplace(std::move(key), element).second)
            return {};
    }
    return table;
}

const ExponentTable& builtInTable()
{
    // Initialised once, on first use, even when several threads arrive together.
    static const ExponentTable table = parseTable(builtInExponentText());
    return table;
}

} // namespace

std::optional<ElementExponents> builtInExponents(std::string_view method, std::string_view element)
{
    const ExponentTable& table = builtInTable();
    const auto found = table.entries.find({upperCase(method), upperCase(element)});
    if (found == table.entries.end())
        return std::nullopt;
    return found->second;
}

ExponentRange builtInExponentRange()
{
    ExponentRange range;
    bool first = true;
    const auto take = [&](const std::optional<ShellExponent>& shell) {
        if (!shell)
            return;
        const double zeta = shell->zetaPerBohr;
        // The first exponent replaces both ends; otherwise the initial 0 would remain the
        // smallest, as every stored exponent is positive.
        range.smallest = first ? zeta : std::min(range.smallest, zeta);
        range.largest = first ? zeta : std::max(range.largest, zeta);
        first = false;
    };
    for (const auto& entry : builtInTable().entries) {
        take(entry.second.s);
        take(entry.second.p);
        take(entry.second.d);
    }
    return range;
}

bool isBuiltInMethod(std::string_view method)
{
    const std::string wanted = upperCase(method);
    for (const std::string& known : builtInTable().methods) {
        if (known == wanted)
            return true;
    }
    return false;
}

} // namespace orbiscribe
