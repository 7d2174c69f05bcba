#include "outputs/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orbiscribe {

namespace {

constexpr std::int64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000,
                                        100000000000000, 1000000000000000, 10000000000000000,
                                        100000000000000000, 1000000000000000000};

int decimalDigits(std::int64_t n)
{
    int digits = 1;
    while (digits < 14 && n >= powersOfTen[digits])
        ++digits;
    return digits;
}

// Writes d, which holds `digits` significant digits, the first of weight
// 10^exponent (-4 <= exponent <= 5), as printf("%g") does in fixed notation.
char* writeFixedDigits(char* buffer, bool negative, std::int64_t d, int digits, int exponent)
{
    char digitText[16];
    for (int k = digits - 1; k >= 0; --k) {
        digitText[k] = static_cast<char>('0' + d % 10);
        d /= 10;
    }
    char* at = buffer;
    if (negative)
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
    return writeFixedDigits(buffer, value < 0.0, d, digits, exponent);
}

// Any float (widened to double) from 1e-13 to below 1e6 in magnitude (after
// rounding): value = m 2^-s exactly with an integer m below 2^24, so
// value 10^(5 - E), E the decimal exponent of its leading digit, is the
// integer quotient and remainder of m 10^(5 - E) by 2^s, and the six digits
// are the quotient rounded half to even on that exact remainder, as printf
// rounds. Below 1e-4 the text takes printf's exponent form. Null for
// anything else (0, other doubles, larger and smaller ones, infinities, NaN).
namespace {

// The six digits of m 2^-s 10^(5 - estimate), rounded half to even, when
// the leading digit's exponent is `estimate` or estimate + 1 (then one more
// digit is dropped and `exponent` moves up). Unsigned is wide enough for m
// times the power of ten.
template <class Unsigned>
std::uint64_t sixDigits(std::uint64_t m, int s, int estimate, int& exponent)
{
    const Unsigned scaled = Unsigned{m} * static_cast<std::uint64_t>(powersOfTen[5 - estimate]);
    std::uint64_t whole = static_cast<std::uint64_t>(scaled >> s);
    const Unsigned rest = scaled & ((Unsigned{1} << s) - 1);
    const Unsigned half = Unsigned{1} << (s - 1);
    exponent = estimate;
    bool up = false;
    if (whole >= 1000000) {
        // One digit more than six: the dropped digit and the rest decide.
        const std::uint64_t dropped = whole % 10;
        whole /= 10;
        ++exponent;
        up = dropped > 5 || (dropped == 5 && (rest != 0 || (whole & 1) != 0));
    } else {
        up = rest > half || (rest == half && (whole & 1) != 0);
    }
    if (up)
        ++whole;
    if (whole == 1000000) {
        whole = 100000;
        ++exponent;
    }
    return whole;
}

constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

} // namespace

char* formatFloatSix(char* buffer, double value)
{
    const auto narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) != value)
        return nullptr; // not a float, or NaN
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(narrow);
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
    // |value| < 2^-43 (below 1e-13) or >= 2^20 (above 1e6), subnormals and 0 go elsewhere.
    if (biased < 127 - 43 || biased >= 127 + 20)
        return nullptr;
    const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u; // |value| = m 2^-s
    const int s = 127 + 23 - biased;                        // 4 to 66
    // 2^e2 <= |value| < 2^(e2 + 1); floor(e2 log10 2) is E or E - 1
    // (1233 / 4096 is close enough for these e2).
    const int e2 = biased - 127;
    const int estimate = (e2 * 1233) >> 12; // -13 to 5
    int exponent = 0;
    // Up to 10^12 the product stays below 2^64.
    std::uint64_t whole = estimate >= -7 ? sixDigits<std::uint64_t>(m, s, estimate, exponent)
                                         : sixDigits<unsigned __int128>(m, s, estimate, exponent);
    if (exponent > 5)
        return nullptr;
    // The six digits, then room so that every copy below is of six bytes
    // (fixed-size copies; the text is at most 12 bytes, the buffer 32).
    char digitText[12] = {};
    for (int k = 4; k >= 0; k -= 2) {
        std::memcpy(digitText + k, digitPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    int digits = 6;
    while (digitText[digits - 1] == '0')
        --digits;
    char* at = buffer;
    if (value < 0.0)
        *at++ = '-';
    if (exponent >= 0) {
        // ddd[.ddd]: the integer part is the first exponent + 1 of the six digits.
        const int integer = exponent + 1;
        std::memcpy(at, digitText, 6);
        at += integer;
        if (digits > integer) {
            *at++ = '.';
            std::memcpy(at, digitText + integer, 6);
            at += digits - integer;
        }
        return at;
    }
    if (exponent >= -4) {
        // 0.000ddd
        std::memcpy(at, "0.0000", 6);
        at += 1 - exponent;
        std::memcpy(at, digitText, 6);
        return at + digits;
    }
    // d[.ddddd]e-XX
    *at++ = digitText[0];
    if (digits > 1) {
        *at++ = '.';
        std::memcpy(at, digitText + 1, 6);
        at += digits - 1;
    }
    *at++ = 'e';
    *at++ = '-';
    std::memcpy(at, digitPairs + 2 * (-exponent), 2);
    return at + 2;
}

char* formatNumber(char* buffer, double value)
{
    if (char* end = formatFloatSix(buffer, value))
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
