#include "outputs/NumberText.h"

#include <charconv>
#include <cmath>

namespace orbiscribe {

namespace {

constexpr std::int64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000};

int decimalDigits(std::int64_t n)
{
    int digits = 1;
    while (digits < 14 && n >= powersOfTen[digits])
        ++digits;
    return digits;
}

} // namespace

// std::to_chars with the general format and precision 6 writes exactly what
// printf("%.6g") writes in the C locale, which is the iostream default; it
// never looks at the locale.
char* formatGeneralSix(char* buffer, double value)
{
    return std::to_chars(buffer, buffer + 32, value, std::chars_format::general, 6).ptr;
}

// Most coordinates of a surface are whole multiples of 1/256 below 65536 in
// magnitude (lattice points moved by halvings): such a value is exactly
// D / 10^8 with D = |value| * 256 * 5^8, so its six-digit text follows from
// integer arithmetic, rounding half to even on the exact decimal as printf
// does. Everything else, and 0 and values below 1e-4, goes to to_chars.
char* formatDyadic(char* buffer, double value)
{
    const double scaled = value * 256.0;
    if (!(std::fabs(value) < 65536.0) || scaled != std::trunc(scaled) || value == 0.0)
        return nullptr;
    std::int64_t d = static_cast<std::int64_t>(std::fabs(scaled)) * 390625; // 5^8
    int digits = decimalDigits(d);
    int exponent = digits - 1 - 8; // of the leading digit
    if (exponent < -4)
        return nullptr;
    if (digits > 6) {
        const std::int64_t unit = powersOfTen[digits - 6];
        std::int64_t kept = d / unit;
        const std::int64_t rest = d % unit;
        const std::int64_t half = unit / 2;
        if (rest > half || (rest == half && (kept & 1) != 0))
            ++kept;
        if (kept == 1000000) {
            kept = 100000;
            ++exponent;
        }
        d = kept;
        digits = 6;
    }
    // d holds `digits` significant digits, the first of weight 10^exponent.
    while (d % 10 == 0 && digits > 1) {
        d /= 10;
        --digits;
    }
    char digitText[16];
    for (int k = digits - 1; k >= 0; --k) {
        digitText[k] = static_cast<char>('0' + d % 10);
        d /= 10;
    }
    char* at = buffer;
    if (value < 0.0)
        *at++ = '-';
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int k = 1; k < -exponent; ++k)
            *at++ = '0';
        for (int k = 0; k < digits; ++k)
            *at++ = digitText[k];
        return at;
    }
    for (int k = 0; k < digits || k <= exponent; ++k) {
        if (k == exponent + 1)
            *at++ = '.';
        *at++ = k < digits ? digitText[k] : '0';
    }
    return at;
}

char* formatNumber(char* buffer, double value)
{
    if (char* end = formatDyadic(buffer, value))
        return end;
    return formatGeneralSix(buffer, value);
}

char* formatNumber(char* buffer, std::int64_t value)
{
    return std::to_chars(buffer, buffer + 32, value).ptr;
}

void appendNumber(std::string& text, double value)
{
    char buffer[32];
    text.append(buffer, formatNumber(buffer, value));
}

void appendNumber(std::string& text, std::int64_t value)
{
    char buffer[32];
    text.append(buffer, formatNumber(buffer, value));
}

void writeNumber(std::ostream& out, double value)
{
    char buffer[32];
    out.write(buffer, formatNumber(buffer, value) - buffer);
}

void writeNumber(std::ostream& out, std::int64_t value)
{
    char buffer[32];
    out.write(buffer, formatNumber(buffer, value) - buffer);
}

} // namespace orbiscribe
