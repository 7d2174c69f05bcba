/*
 * Finds the |value| at which the largest samples together hold a wanted fraction of the whole
 * weight. enclosingThreshold samples the model on the lattice, lets pickThreshold choose the
 * threshold from the sorted magnitudes, then measures with shareAbove what that threshold really
 * encloses, on the full lattice and on every second point. All sums take their weights from
 * weightOf and skip NaN, so their shares can be compared.
 */
#include "surface/EnclosedFraction.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

namespace {

double weightOf(float value, bool density)
{
    const double v = std::fabs(static_cast<double>(value));
    return density ? v : v * v;
}

struct Pick {
    double threshold = 0.0;
    double stepShare = 0.0; // the weight of the sample at the threshold, of the whole
};

Pick pickThreshold(const std::vector<float>& values, double fraction, bool density)
{
    std::vector<float> magnitudes;
    magnitudes.reserve(values.size());
    double total = 0.0;
    for (const float value : values) {
        // A NaN would spoil the total and has no place in the sort order.
        if (std::isnan(value))
            continue;
        magnitudes.push_back(std::fabs(value));
        total += weightOf(value, density);
    }
    // Also covers an empty list and an infinite sample; the threshold is then 0, which
    // enclosingThreshold takes as no result.
    if (!(total > 0.0) || !std::isfinite(total))
        return {};
    std::sort(magnitudes.begin(), magnitudes.end(), [](float a, float b) { return a > b; });
    // For orbital values 3, 2, 1 the weights are 9, 4, 1 and the total 14. A fraction of 0.9 wants
    // 12.6; the running sum goes 9, 13, so the threshold is 2 and its step share 4/14.
    const double wanted = fraction * total;
    double running = 0.0;
    for (const float magnitude : magnitudes) {
        const double weight = weightOf(magnitude, density);
        running += weight;
        if (running >= wanted)
            return {magnitude, weight / total};
    }
    // Reached when the running sum ends below the wanted weight, as rounding can cause with a
    // fraction close to 1, since the total was summed in another order.
    return {magnitudes.back(), 0.0};
}

// The share of the whole weight in the samples with |value| >= threshold.
double shareAbove(const std::vector<float>& values, double threshold, bool density)
{
    double above = 0.0;
    double total = 0.0;
    for (const float value : values) {
        if (std::isnan(value))
            continue;
        const double weight = weightOf(value, density);
        total += weight;
        // Samples equal to the threshold count as enclosed, all ties included, so the share can
        // exceed the wanted fraction: 13/14 in the example above.
        if (std::fabs(static_cast<double>(value)) >= threshold)
            above += weight;
    }
    return total > 0.0 ? above / total : 0.0;
}

} // namespace

double thresholdEnclosing(const std::vector<float>& values, double fraction, bool density)
{
    return pickThreshold(values, fraction, density).threshold;
}

EnclosingThreshold enclosingThreshold(const OrbitalModel& model, const GridBounds& bounds, double fraction,
                                      double cellBohr3)
{
    const bool density = model.isDensity();
    std::vector<float> values;
    std::vector<float> coarse; // every second point along each axis
    const auto span = [](std::int32_t low, std::int32_t high) {
        // Both ends belong to the lattice, hence the + 1; the subtraction is done in 64 bits so
        // that it cannot overflow.
        return static_cast<std::size_t>(static_cast<std::int64_t>(high) - low + 1);
    };
    values.reserve(span(bounds.xLow, bounds.xHigh) * span(bounds.yLow, bounds.yHigh) * span(bounds.zLow, bounds.zHigh));
    for (std::int32_t x = bounds.xLow; x <= bounds.xHigh; ++x)
        for (std::int32_t y = bounds.yLow; y <= bounds.yHigh; ++y)
            for (std::int32_t z = bounds.zLow; z <= bounds.zHigh; ++z) {
                const float value = model.valueAt(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                values.push_back(value);
                // Counted from the low bounds, so the coarse lattice starts at the same corner: x
                // from -3 to 3 gives -3, -1, 1, 3.
                if ((x - bounds.xLow) % 2 == 0 && (y - bounds.yLow) % 2 == 0 && (z - bounds.zLow) % 2 == 0)
                    coarse.push_back(value);
            }
    EnclosingThreshold result;
    const Pick pick = pickThreshold(values, fraction, density);
    result.threshold = pick.threshold;
    // Without a threshold the fraction, error and lattice total stay 0.
    if (!(pick.threshold > 0.0))
        return result;
    result.fraction = shareAbove(values, pick.threshold, density);
    // The coarse lattice is measured at the threshold already chosen, not at one of its own, so
    // the difference shows the effect of the spacing alone.
    result.error = pick.stepShare + std::fabs(result.fraction - shareAbove(coarse, pick.threshold, density));
    double total = 0.0;
    for (const float value : values)
        if (!std::isnan(value))
            total += weightOf(value, density);
    result.latticeTotal = total * cellBohr3;
    return result;
}

} // namespace orbiscribe
