#include "outputs/CubeValueText.h"

#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orbiscribe {

namespace {

// Powers of ten from 1e-64 to 1e64, each the double nearest to it (strtod
// rounds correctly).
constexpr int lowestPower = -64;
constexpr int highestPower = 64;

const std::array<double, highestPower - lowestPower + 1>& powersOfTen()
{
    static const auto table = [] {
        std::array<double, highestPower - lowestPower + 1> powers{};
        for (int p = lowestPower; p <= highestPower; ++p)
            powers[static_cast<std::size_t>(p - lowestPower)] = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
        return powers;
    }();
    return table;
}

// floor((e - 1) log10(2)) for every binary exponent e of a nonzero float's
// double (frexp's: -148 to 128), as the first guess of the decimal exponent.
constexpr int lowestBinaryExponent = -148;
constexpr int highestBinaryExponent = 128;

const std::array<int, highestBinaryExponent - lowestBinaryExponent + 1>& decimalEstimates()
{
    static const auto table = [] {
        std::array<int, highestBinaryExponent - lowestBinaryExponent + 1> estimates{};
        for (int e = lowestBinaryExponent; e <= highestBinaryExponent; ++e)
            estimates[static_cast<std::size_t>(e - lowestBinaryExponent)] =
                static_cast<int>(std::floor((e - 1) * 0.30102999566398120));
        return estimates;
    }();
    return table;
}

// The exact path: the float's own decimal expansion, rounded once as printf
// rounds it; letters upper case as %E writes them
// ("E", "INF", "NAN").
std::size_t exactText(float value, char* text)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 5).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (char* c = digits; c != end; ++c) {
        if (*c >= 'a' && *c <= 'z')
            *c = static_cast<char>(*c - 'a' + 'A');
    }
    const std::size_t padding = length < cubeValueWidth ? cubeValueWidth - length : 0;
    std::memset(text, ' ', padding);
    std::memcpy(text + padding, digits, length);
    return padding + length;
}

} // namespace

std::size_t writeCubeValue(float value, char* text)
{
    const double magnitude = std::fabs(static_cast<double>(value));
    if (!std::isfinite(magnitude))
        return exactText(value, text);

    long mantissa = 0; // six digits, 100000 to 999999, or 0
    int exponent = 0;
    if (magnitude != 0.0) {
        // A float promoted to double is exact; one multiplication by a
        // power of ten (both within half an ulp) leaves the scaled value
        // within about 3e-16 of its true relative size, so 2e-10 off at
        // most, far inside the margin below.
        // frexp's exponent, from the bits (a float's double is normal), and
        // the decimal estimate from the table made with the same expression.
        const int binaryExponent = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1022;
        exponent = decimalEstimates()[static_cast<std::size_t>(binaryExponent - lowestBinaryExponent)];
        const auto& powers = powersOfTen();
        double scaled = magnitude * powers[static_cast<std::size_t>(5 - exponent - lowestPower)];
        if (scaled >= 1000000.0) { // the estimate from the binary exponent is one short
            ++exponent;
            scaled = magnitude * powers[static_cast<std::size_t>(5 - exponent - lowestPower)];
        }
        // Positive (the estimate is never above the value's decimal exponent),
        // so truncation is floor.
        const double whole = static_cast<double>(static_cast<long>(scaled));
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) < 1e-7)
            return exactText(value, text); // a tie or too near one to tell
        mantissa = static_cast<long>(whole) + (fraction > 0.5 ? 1 : 0);
        if (mantissa >= 1000000) { // 9.999996E-05 becomes 1.00000E-04
            mantissa /= 10;
            ++exponent;
        }
    }

    const int absoluteExponent = exponent < 0 ? -exponent : exponent;
    const std::size_t length = (std::signbit(value) ? 1 : 0) + 8 + 1 + (absoluteExponent >= 100 ? 3 : 2);
    char* c = text;
    for (std::size_t pad = length; pad < cubeValueWidth; ++pad)
        *c++ = ' ';
    if (std::signbit(value))
        *c++ = '-';
    // Two digits at a time.
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    const auto six = static_cast<std::uint32_t>(mantissa);
    const std::uint32_t high = six / 10000;
    const std::uint32_t low = six % 10000;
    char digits[6];
    std::memcpy(digits, pairs + 2 * high, 2);
    std::memcpy(digits + 2, pairs + 2 * (low / 100), 2);
    std::memcpy(digits + 4, pairs + 2 * (low % 100), 2);
    *c++ = digits[0];
    *c++ = '.';
    std::memcpy(c, digits + 1, 5);
    c += 5;
    *c++ = 'E';
    *c++ = exponent < 0 ? '-' : '+';
    if (absoluteExponent >= 100)
        *c++ = static_cast<char>('0' + absoluteExponent / 100);
    *c++ = static_cast<char>('0' + absoluteExponent / 10 % 10);
    *c++ = static_cast<char>('0' + absoluteExponent % 10);
    return static_cast<std::size_t>(c - text);
}

} // namespace orbiscribe
