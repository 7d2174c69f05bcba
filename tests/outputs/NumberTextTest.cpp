#include "outputs/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

namespace orbiscribe {
namespace {

// A numpunct that a German-style locale would bring: comma as the decimal
// point and dots between thousands. Scene numbers must never show either.
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

std::locale commaLocale()
{
    // The locale takes ownership of the facet (reference count 0).
    return std::locale(std::locale::classic(), new CommaDecimal);
}

struct NumberCase {
    double value;
    const char* text;
};

// What printf("%g") writes: six significant digits, no trailing zeros, the
// exponent form below 1e-4 and from 1e6 on, at least two exponent digits.
constexpr NumberCase doubleCases[] = {
    {0.4, "0.4"},
    {-3.5, "-3.5"},
    {40.0, "40"},
    {0.0, "0"},
    {-0.0, "-0"},
    {1.5e-05, "1.5e-05"},
    {0.0001, "0.0001"},
    {0.00012345678, "0.000123457"},
    {1e+06, "1e+06"},
    {999999.4, "999999"},
    {999999.7, "1e+06"},
    {1234.5, "1234.5"},
    {4.242640687, "4.24264"},
    {-63.43494882, "-63.4349"},
    {1e+100, "1e+100"},
    {1.4, "1.4"},
    {static_cast<double>(0.1f), "0.1"},
    {static_cast<double>(90.0001f), "90.0001"},
};

// The fast path against to_chars on every value it takes: all n / 256 with
// |n| < 2^24 (each a float).
TEST(NumberText, MultiplesOfOneOver256MatchToCharsEverywhere)
{
    char fast[32];
    char general[32];
    std::int64_t taken = 0;
    for (std::int32_t n = -(1 << 24) + 1; n < (1 << 24); ++n) {
        const double value = n / 256.0;
        const char* fastEnd = formatDyadic(fast, value);
        if (!fastEnd)
            continue;
        ++taken;
        const char* generalEnd = formatGeneralSix(general, value);
        ASSERT_EQ(std::string_view(fast, static_cast<std::size_t>(fastEnd - fast)),
                  std::string_view(general, static_cast<std::size_t>(generalEnd - general)))
            << n;
    }
    EXPECT_EQ(taken, 2 * ((std::int64_t{1} << 24) - 1));
    EXPECT_EQ(formatDyadic(fast, 0.1), nullptr);
    EXPECT_EQ(formatDyadic(fast, 65536.0), nullptr);
}

// The float path against to_chars on a spread of floats of both signs:
// every 4099th bit pattern, and the floats around each power of ten (where
// the leading digit's exponent and the rounding carry change).
TEST(NumberText, FloatPathMatchesToCharsOnFloatsOfEveryExponent)
{
    char fast[32];
    char general[32];
    std::int64_t taken = 0;
    const auto check = [&](float f) {
        for (const float value : {f, -f}) {
            const char* fastEnd = formatFloatSix(fast, value);
            if (!fastEnd)
                continue;
            ++taken;
            const char* generalEnd = formatGeneralSix(general, value);
            ASSERT_EQ(std::string_view(fast, static_cast<std::size_t>(fastEnd - fast)),
                      std::string_view(general, static_cast<std::size_t>(generalEnd - general)))
                << value;
        }
    };
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 4099)
        check(std::bit_cast<float>(bits));
    for (int e = -14; e <= 7; ++e) {
        const float power = std::stof("1e" + std::to_string(e));
        float below = power;
        float above = power;
        for (int k = 0; k < 64; ++k) {
            check(below);
            check(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
    EXPECT_GT(taken, 200000);
    EXPECT_EQ(formatFloatSix(fast, 0.1), nullptr); // not a float
    EXPECT_EQ(formatFloatSix(fast, 0.0), nullptr);
    EXPECT_EQ(formatFloatSix(fast, 1e6), nullptr);
    EXPECT_EQ(std::string(fast, formatFloatSix(fast, static_cast<double>(1.5e-05f))), "1.5e-05");
}

TEST(NumberText, DoublesAreWrittenAsPrintfGeneralWithSixDigits)
{
    std::ostringstream localised;
    localised.imbue(commaLocale());
    for (const NumberCase& c : doubleCases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        EXPECT_EQ(std::string(buffer, formatNumber(buffer, c.value)), c.text);

        std::string appended = "x=";
        appendNumber(appended, c.value);
        EXPECT_EQ(appended, std::string("x=") + c.text);

        localised.str("");
        writeNumber(localised, c.value);
        EXPECT_EQ(localised.str(), c.text);
    }
}

TEST(NumberText, FloatsAreWidenedBeforeFormatting)
{
    std::string text;
    appendNumber(text, 0.1f);
    text += ',';
    appendNumber(text, -0.0f);
    text += ',';
    appendNumber(text, 90.0001f);
    EXPECT_EQ(text, "0.1,-0,90.0001");

    std::ostringstream out;
    out.imbue(commaLocale());
    writeNumber(out, 1234.5f);
    out << ',';
    writeNumber(out, 1.5e-05f);
    EXPECT_EQ(out.str(), "1234.5,1.5e-05");
}

TEST(NumberText, IntegersArePlainDecimalWithoutGrouping)
{
    std::ostringstream out;
    out.imbue(commaLocale());
    writeNumber(out, 40);
    out << ' ';
    writeNumber(out, -1234567);
    out << ' ';
    writeNumber(out, std::int64_t{1000});
    out << ' ';
    writeNumber(out, 0);
    EXPECT_EQ(out.str(), "40 -1234567 1000 0");

    std::string text;
    appendNumber(text, -7);
    EXPECT_EQ(text, "-7");
}

} // namespace
} // namespace orbiscribe
