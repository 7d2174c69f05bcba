#include "surface/SurfaceBox.h"

#include "orbital/OrbitalBound.h"
#include "orbital/OrbitalModel.h"
#include "surface/LatticeLimits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace orbiscribe {

namespace {

// The box's low and high ends on one axis.
std::int32_t& lowEnd(GridBounds& box, int axis)
{
    return axis == 0 ? box.xLow : axis == 1 ? box.yLow : box.zLow;
}

std::int32_t& highEnd(GridBounds& box, int axis)
{
    return axis == 0 ? box.xHigh : axis == 1 ? box.yHigh : box.zHigh;
}

std::int32_t end(const GridBounds& box, int axis, bool high)
{
    GridBounds copy = box;
    return high ? highEnd(copy, axis) : lowEnd(copy, axis);
}

// Whether the bound over the rectangle [low, high] (one axis flat) lies below
// the level: the whole rectangle first, then its halves along its longer
// side, down to rectangles of `smallest` grid units, so that the atoms far
// from most of a face cost one bound.
bool rectangleBelow(const OrbitalModel& molecule, std::array<double, 3> low, std::array<double, 3> high,
                    double level, std::vector<std::int32_t>& atoms)
{
    constexpr double smallest = 4.0;
    const double bound = orbitalMagnitudeBound(molecule, low.data(), high.data(), atoms);
    if (bound < level)
        return true;
    if (!(bound == bound) || std::isinf(bound))
        return false;
    int widest = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (high[axis] - low[axis] > high[widest] - low[widest])
            widest = axis;
    if (high[widest] - low[widest] < smallest)
        return false;
    // Split between two lattice points, so both halves keep their points.
    const double middle = std::floor((low[widest] + high[widest]) * 0.5);
    std::array<double, 3> firstHigh = high;
    firstHigh[widest] = middle;
    std::array<double, 3> secondLow = low;
    secondLow[widest] = middle + 1.0;
    return rectangleBelow(molecule, low, firstHigh, level, atoms) &&
           rectangleBelow(molecule, secondLow, high, level, atoms);
}

// Whether the box stays clear of the 32-bit lattice's ends, with room for
// the smooth surface's layer of padding.
bool withinLattice(const GridBounds& box)
{
    constexpr std::int32_t room = 4;
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min() + room;
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max() - room;
    return box.xLow >= lowest && box.yLow >= lowest && box.zLow >= lowest && box.xHigh <= highest &&
           box.yHigh <= highest && box.zHigh <= highest;
}

} // namespace

bool faceBelowLevel(const OrbitalModel& molecule, const GridBounds& box, int axis, bool high, double level)
{
    std::array<double, 3> low{double(box.xLow), double(box.yLow), double(box.zLow)};
    std::array<double, 3> top{double(box.xHigh), double(box.yHigh), double(box.zHigh)};
    low[axis] = top[axis] = end(box, axis, high);
    std::vector<std::int32_t> atoms;
    return rectangleBelow(molecule, low, top, level, atoms);
}

HoldingBox growToHoldLevel(const OrbitalModel& molecule, const GridBounds& start, double level,
                           std::uint64_t maxPoints)
{
    HoldingBox result{start, true};
    if (!(level > 0.0))
        return result;
    // A step of a quarter Angstrom, growing by half each time a face has to
    // move again; the last step is then narrowed down by halving, so that a
    // face ends at most a grid unit or so beyond where the bound first holds.
    const std::int64_t firstStep = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(molecule.gridScale / 4.0)));
    GridBounds box = start;
    const auto fits = [&](const GridBounds& b) { return withinLattice(b) && latticePointCount(b) <= maxPoints; };
    // Moves one face outward by `distance`; false when the box would not fit.
    const auto moved = [&](const GridBounds& b, int axis, bool high, std::int64_t distance, GridBounds& out) {
        out = b;
        std::int32_t& side = high ? highEnd(out, axis) : lowEnd(out, axis);
        const std::int64_t target = std::int64_t{side} + (high ? distance : -distance);
        if (target < std::numeric_limits<std::int32_t>::min() || target > std::numeric_limits<std::int32_t>::max())
            return false;
        side = static_cast<std::int32_t>(target);
        return fits(out);
    };
    // Faces interact (a wider box widens the other faces), so rounds go on
    // until all six hold at once. A face the limit stops stays where it
    // stopped; the others still grow.
    bool stuck[3][2] = {};
    for (;;) {
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis) {
            for (const bool high : {false, true}) {
                if (stuck[axis][high ? 1 : 0] || faceBelowLevel(molecule, box, axis, high, level))
                    continue;
                changed = true;
                // Out in growing steps until the face holds...
                std::int64_t inner = 0; // a distance known not to hold
                std::int64_t step = firstStep;
                std::int64_t outer = 0;
                GridBounds trial;
                for (;;) {
                    outer = inner + step;
                    if (!moved(box, axis, high, outer, trial)) {
                        // Not within the limit: as far as it fits, unproven.
                        std::int64_t fitting = inner;
                        std::int64_t tooFar = outer;
                        while (tooFar - fitting > 1) {
                            const std::int64_t middle = fitting + (tooFar - fitting) / 2;
                            (moved(box, axis, high, middle, trial) ? fitting : tooFar) = middle;
                        }
                        moved(box, axis, high, fitting, box);
                        stuck[axis][high ? 1 : 0] = true;
                        result.proven = false;
                        break;
                    }
                    if (faceBelowLevel(molecule, trial, axis, high, level))
                        break;
                    inner = outer;
                    step += step / 2;
                }
                if (stuck[axis][high ? 1 : 0])
                    continue;
                // ...then back in by halving between the two.
                while (outer - inner > 1) {
                    const std::int64_t middle = inner + (outer - inner) / 2;
                    moved(box, axis, high, middle, trial);
                    (faceBelowLevel(molecule, trial, axis, high, level) ? outer : inner) = middle;
                }
                moved(box, axis, high, outer, box);
            }
        }
        if (!changed)
            break;
    }
    result.bounds = box;
    return result;
}

} // namespace orbiscribe
