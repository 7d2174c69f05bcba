// The threshold whose surface encloses a fraction of |psi|^2 (or of a
// density), on values whose sums are worked out by hand.
#include "surface/EnclosedFraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orbiscribe {
namespace {

struct EnclosingCase {
    std::vector<float> values;
    double fraction;
    bool density;
    double threshold;
};

const EnclosingCase enclosingCases[] = {
    // |psi|^2: 16, 9, 4, 1 of 30. Half (15) is reached by the first value.
    {{1.0f, 4.0f, 2.0f, 3.0f}, 0.5, false, 4.0},
    // 0.6 of 30 is 18: 16 + 9 reaches it at 3.
    {{1.0f, 4.0f, 2.0f, 3.0f}, 0.6, false, 3.0},
    // Signs do not matter, |psi| does: the same values with lobes of both signs.
    {{-1.0f, 4.0f, -2.0f, -3.0f}, 0.6, false, 3.0},
    // A density weighs |rho|: 4, 3, 2, 1 of 10; 0.7 is reached at 3, 0.71 at 2.
    {{1.0f, 4.0f, 2.0f, 3.0f}, 0.7, true, 3.0},
    {{1.0f, 4.0f, 2.0f, 3.0f}, 0.71, true, 2.0},
    // A NaN is left out; all zeros enclose nothing.
    {{std::numeric_limits<float>::quiet_NaN(), 2.0f, 1.0f}, 0.9, false, 1.0},
    {{0.0f, 0.0f}, 0.5, false, 0.0},
};

TEST(ThresholdEnclosing, TheRunningSumFromTheLargestReachesTheFraction)
{
    for (const EnclosingCase& c : enclosingCases) {
        EXPECT_DOUBLE_EQ(c.threshold, thresholdEnclosing(c.values, c.fraction, c.density))
            << "fraction " << c.fraction << (c.density ? " of a density" : " of |psi|^2") << ", first value "
            << c.values.front();
    }
}

} // namespace
} // namespace orbiscribe
