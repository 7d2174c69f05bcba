/*
 * Turns field text into numbers and back, and a save dialog's name and filter into an output name
 * and format. Both parsers first mark the span they accept with the blank and digit helpers, then
 * require std::from_chars to consume exactly that span. Positions in the list from
 * windowOutputFormats, counted from 1, are the filter numbers that deriveOutputName takes and
 * returns. Nothing is kept between calls.
 */
#include "gui/WindowRules.h"

#include "outputs/NumberText.h"

#include <charconv>
#include <cmath>

namespace orbiscribe {
namespace {

// White space as the C locale's isspace sees it; the user's locale plays no part.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns text.size() when nothing but blanks is left, so a caller must check the bound before
// reading text[i].
std::size_t skipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// Halfway between FLT_MAX and the next power of two: every double below it
// rounds to a finite float, every double from it on rounds to infinity.
constexpr double floatOverflowEdge = 0x1.ffffffp127;

} // namespace

// Scans for the longest number first and converts only that span, so trailing text is ignored: "
// +1.5e-3 x" gives 0.0015.
std::optional<float> realFieldValue(std::string_view text)
{
    std::size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;
    i = skipDigits(text, i);
    std::size_t digitCount = i - numberStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = i + 1;
        i = skipDigits(text, fractionStart);
        digitCount += i - fractionStart;
    }
    // A lone sign or "." ends here, while ".5" and "5." each have a digit and go on.
    if (digitCount == 0)
        return std::nullopt;
    // The exponent belongs to the number only when at least one digit follows.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead on a separate index, so i stays on the "e" when no digit follows: "2e+"
        // reads as 2.
        std::size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent]))
            i = skipDigits(text, exponent);
    }

    // from_chars takes no "+" and no blanks, so it gets the unsigned part.
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(text.data() + numberStart, text.data() + i, magnitude,
                                              std::chars_format::general);
    if (error != std::errc{} || end != text.data() + i)
        return std::nullopt; // beyond the range of double
    // Tested on the double, before narrowing to float. The magnitude carries no sign, so one bound
    // serves both signs.
    if (!(magnitude < floatOverflowEdge))
        return std::nullopt;
    const float value = static_cast<float>(magnitude);
    // Tests the float, not the double: "1e-60" is nonzero as a double but rounds to 0 here and
    // gives no value.
    if (value == 0.0f)
        return std::nullopt;
    return negative ? -value : value;
}

std::string realFieldText(float value)
{
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string integerFieldText(int value)
{
    std::string text;
    appendNumber(text, value);
    return text;
}

// Unlike the real fields, the whole text must be the number: " +7 " gives 7, "7.5" and "7 a" give
// nothing.
std::optional<int> upDownTextValue(std::string_view text, int minimum, int maximum)
{
    std::size_t begin = skipBlanks(text, 0);
    std::size_t end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // from_chars reads a "-" itself but takes no "+".
    if (end - begin > 1 && text[begin] == '+' && isDigit(text[begin + 1]))
        ++begin;
    int value = 0;
    // Blank text arrives as an empty span and fails as invalid, a number too big for int fails as
    // out of range, and "+-7" fails because its "+" was kept.
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (error != std::errc{} || stop != text.data() + end)
        return std::nullopt;
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::vector<const OutputFormat*> windowOutputFormats()
{
    std::vector<const OutputFormat*> formats;
    // The loop variable is a reference, so the pointers lead to the registered formats themselves
    // and not to copies.
    for (const OutputFormat& format : outputFormats())
        if (!format.windowFilter.empty())
            formats.push_back(&format);
    return formats;
}

OutputNameChoice deriveOutputName(std::string_view dialogFileName, int filterIndex)
{
    const std::vector<const OutputFormat*> formats = windowOutputFormats();
    std::string_view base = dialogFileName;
    // Filters count from 1. Zero, a negative number or one past the end takes the last format, so
    // the list must not be empty.
    std::size_t chosen = filterIndex >= 1 && static_cast<std::size_t>(filterIndex) <= formats.size()
                             ? static_cast<std::size_t>(filterIndex) - 1
                             : formats.size() - 1;
    const std::size_t lastDot = dialogFileName.rfind('.');
    if (lastDot != std::string_view::npos && lastDot > 0) {
        const std::string_view ending = dialogFileName.substr(lastDot);
        for (std::size_t k = 0; k < formats.size(); ++k) {
            // A matching ending overrides the filter: "benzene.ls" with filter 1 gives base
            // "benzene", the LScript format and filter 2. An unknown ending stays in the base, so
            // "scene.v2" with filter 1 becomes "scene.v2.pov".
            if (ending == formats[k]->endings.front()) {
                base = dialogFileName.substr(0, lastDot);
                chosen = k;
            }
        }
    }

    OutputNameChoice choice;
    choice.outputFileName = base;
    // With "/tmp/.pov" the base is only the folder "/tmp/", so no new name is offered to the
    // dialog.
    if (!base.empty() && base.back() != '/')
        choice.dialogFileName = std::string(base);
    choice.outputFormat = formats[chosen];
    choice.outputFileName += formats[chosen]->endings.front();
    choice.filterIndex = static_cast<int>(chosen) + 1;
    return choice;
}

} // namespace orbiscribe
