#include "outputs/CubeValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace orbiscribe {
namespace {

// printf itself is the judge: every value must come out as the C library's
// "%13.5E" of the same float writes it.
std::string printfText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%13.5E", static_cast<double>(value));
    return text;
}

std::string cubeText(float value)
{
    char text[32];
    return std::string(text, writeCubeValue(value, text));
}

TEST(CubeValueTextTest, HardValuesAreWrittenAsPrintfWritesThem)
{
    std::setlocale(LC_NUMERIC, "C");
    const float cases[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 10.0f, 100000.0f, 1e-5f, -1e-5f,
        // Exact ties at the sixth digit, both ways of ties to even.
        1.5f, 100002.5f, 100003.5f, -100002.5f, 1000025.0f, 1000035.0f, 2.0000025e6f, 0.125f, 0.0009765625f,
        3.0517578125e-05f, 1.52587890625e-05f,
        // Carries into the next power of ten.
        9.9999995e-5f, 9.999996e-7f, -9.999996e-7f, 9.999995f, 9.999996f, 99999.95f, 999999.5f, 9999999.0f,
        0.99999952f, 0.99999946f,
        // Just either side of powers of ten.
        std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), std::nextafter(1e-3f, 0.0f), std::nextafter(1e10f, 0.0f),
        // The ends of the float range and subnormals.
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 1.17e-39f, 3.4e38f, 1e38f,
        1e-30f, 1e-38f, 1e-44f,
        // Typical orbital values.
        0.0123456789f, -0.05f, 0.002f, 1.2345650e-3f, 7.0710678e-1f};
    for (const float value : cases)
        EXPECT_EQ(cubeText(value), printfText(value)) << value;
}

TEST(CubeValueTextTest, NonFiniteValuesAreWrittenAsPrintfWritesThem)
{
    std::setlocale(LC_NUMERIC, "C");
    for (const float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(cubeText(value), printfText(value));
}

TEST(CubeValueTextTest, PseudoRandomValuesAreWrittenAsPrintfWritesThem)
{
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(20261218);
    int mismatches = 0;
    for (int i = 0; i < 300000 && mismatches < 10; ++i) {
        float value = 0.0f;
        if (i % 2 == 0) {
            // Any finite bit pattern: every exponent, subnormals included.
            const auto bits = static_cast<std::uint32_t>(random());
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // The range orbital values live in, with signs.
            std::uniform_real_distribution<double> logMagnitude(-12.0, 2.0);
            value = static_cast<float>(std::pow(10.0, logMagnitude(random)) * (random() % 2 ? 1.0 : -1.0));
        }
        if (cubeText(value) != printfText(value)) {
            ++mismatches;
            ADD_FAILURE() << "bits of " << value << ": " << cubeText(value) << " against " << printfText(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace orbiscribe
