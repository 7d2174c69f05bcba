/*
 * Runs tables of words through the two Fortran number parsers: a word that is a number from its
 * first character to its last gives its value, and one that is not, or that does not fit the type,
 * gives nullopt.
 */
#include "inputs/FortranNumbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace orbiscribe {
namespace {

TEST(FortranNumbers, ReadsRealsAsMopacWritesThem)
{
    // A D exponent counts like an E: 0.233861D+02 is 23.3861. Two numbers run together, as in
    // -0.1234-0.5678, give nothing rather than the first one.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"-0.0964", -0.0964},       {"+0.233861D+02", 23.3861}, {"-0.146535d-01", -0.0146535},
        {"1.5E3", 1500.0},          {"2", 2.0},                 {"-0.0000", -0.0},
        {"", std::nullopt},         {"+", std::nullopt},        {"+-1", std::nullopt},
        {"0.44x4", std::nullopt},   {"1,5", std::nullopt},      {"inf", std::nullopt},
        {"nan", std::nullopt},      {"1e999", std::nullopt},    {"0x1p3", std::nullopt},
        {"-0.1234-0.5678", std::nullopt}, {"****", std::nullopt},
    };
    for (const auto& [word, value] : cases)
        EXPECT_EQ(parseFortranReal(word), value) << word;
}

TEST(FortranNumbers, ReadsIntegers)
{
    // A leading zero does not mean octal: 035 is 35.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"035", 35},           {"+7", 7},
        {"-3", -3},            {"1000000000000", 1000000000000},
        {"", std::nullopt},    {"99999999999999999999999", std::nullopt},
        {"1.0", std::nullopt}, {"+-2", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& [word, value] : cases)
        EXPECT_EQ(parseFortranInteger(word), value) << word;
}

} // namespace
} // namespace orbiscribe
