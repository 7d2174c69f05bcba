/*
 * Checks how typed text becomes a drawing threshold: readThresholdEntry returns a variant holding
 * either the number or the sentence that says why the text was refused. Two tables of inputs, one
 * per outcome, are run through it and compared exactly, so rewording a refusal means changing its
 * row here.
 */
#include "viewer/ThresholdEntry.h"

#include <gtest/gtest.h>

namespace orbiscribe {
namespace {

TEST(ThresholdEntry, NumbersWithAPointOrACommaAreTaken)
{
    // A comma counts as a decimal point, and 10 is accepted because the upper limit is inclusive.
    const std::pair<const char*, double> cases[] = {
        {"0.05", 0.05}, {"0,02", 0.02}, {" 0.1 ", 0.1}, {"+0.3", 0.3}, {"1e-3", 0.001}, {"10", 10.0}, {".5", 0.5},
    };
    for (const auto& [text, value] : cases) {
        const auto entry = readThresholdEntry(text);
        // The message after << is evaluated only on failure, so std::get<std::string> does not
        // throw when the entry holds a number.
        ASSERT_TRUE(std::holds_alternative<double>(entry)) << text << ": " << std::get<std::string>(entry);
        EXPECT_DOUBLE_EQ(std::get<double>(entry), value) << text;
    }
}

TEST(ThresholdEntry, RefusalsSayWhy)
{
    // "-0" must get the zero message, not the minus-sign one, and "inf" counts as no number rather
    // than as above 10.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "The threshold must be above 0: at |psi| = 0 there is no lobe to draw."},
        {"-0", "The threshold must be above 0: at |psi| = 0 there is no lobe to draw."},
        {"0,000", "The threshold must be above 0: at |psi| = 0 there is no lobe to draw."},
        {"-0.05", "The threshold is a size of |psi|: type it without the minus sign "
                  "(both lobes, + and -, are drawn from it)."},
        {"11", "The threshold must be at most 10: above that no orbital has a lobe."},
        {"", "Type a threshold, such as 0.05."},
        {"abc", "'abc' is not a number; type a threshold such as 0.05."},
        {"0.05.1", "'0.05.1' is not a number; type a threshold such as 0.05."},
        {"1,000.5", "'1,000.5' is not a number; type a threshold such as 0.05."},
        {"0,0,2", "'0,0,2' is not a number; type a threshold such as 0.05."},
        {"inf", "'inf' is not a number; type a threshold such as 0.05."},
        {"nan", "'nan' is not a number; type a threshold such as 0.05."},
    };
    for (const auto& [text, reason] : cases) {
        const auto entry = readThresholdEntry(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(entry)) << text;
        EXPECT_EQ(std::get<std::string>(entry), reason) << text;
    }
}

} // namespace
} // namespace orbiscribe
