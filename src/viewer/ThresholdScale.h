#pragma once

#include <algorithm>
#include <cmath>

namespace orbiscribe {

// The threshold slider: logarithmic, so that each step changes the surface
// about as much at 0.002 as at 0.2. Positions 0 to sliderSteps cover
// smallestThreshold to largestThreshold.
struct ThresholdScale {
    static constexpr int sliderSteps = 400;
    static constexpr double smallestThreshold = 0.001;
    static constexpr double largestThreshold = 0.5;

    static double thresholdAt(int position)
    {
        const double t = std::clamp(position, 0, sliderSteps) / static_cast<double>(sliderSteps);
        return smallestThreshold * std::pow(largestThreshold / smallestThreshold, t);
    }
    // The nearest position (thresholds outside the range go to its ends).
    static int positionOf(double threshold)
    {
        if (!(threshold > smallestThreshold))
            return 0;
        const double t = std::log(threshold / smallestThreshold) / std::log(largestThreshold / smallestThreshold);
        return std::clamp(static_cast<int>(std::lround(t * sliderSteps)), 0, sliderSteps);
    }
};

} // namespace orbiscribe
