/*
 * Decides whether a lattice can be walked at all and words the refusal when it cannot. Atoms are
 * first reduced to named positions; one check then tests each coordinate against the 32-bit range,
 * the other compares the number of points with a limit and looks for an outlying atom to name. An
 * empty string means accepted.
 */
#include "surface/LatticeLimits.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace orbiscribe {

namespace {

// Seven significant digits, locale-free: enough to recognise a coordinate.
std::string numberText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Seven digits with sign, point and exponent stay far below 32 characters, so the conversion
    // cannot run out of room.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 7);
    return std::string(text.data(), result.ptr);
}

std::uint64_t axisPoints(std::int32_t low, std::int32_t high)
{
    // Both ends count, so -2 to 3 gives 6. Widening to 64 bits comes before the subtraction, which
    // could overflow in 32.
    return high < low ? 0 : static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
}

} // namespace

std::vector<LatticeAtom> latticeAtoms(const OrbitalModel& molecule)
{
    std::vector<LatticeAtom> atoms;
    atoms.reserve(molecule.atoms.size());
    for (int i = 0; i < molecule.atomCount(); ++i) {
        const OrbitalModel::Atom& atom = molecule.atoms[static_cast<std::size_t>(i)];
        // An element index outside the symbol table shows as "?" and symbolOf is not called for
        // it.
        const bool named = atom.element >= 0 && static_cast<std::size_t>(atom.element) < molecule.elementSymbols.size();
        atoms.push_back({"Atom " + std::to_string(i + 1) + " (" + (named ? molecule.symbolOf(i) : "?") + ")", atom.x,
                         atom.y, atom.z});
    }
    return atoms;
}

std::uint64_t latticePointCount(const GridBounds& bounds)
{
    const std::uint64_t counts[] = {axisPoints(bounds.xLow, bounds.xHigh), axisPoints(bounds.yLow, bounds.yHigh),
                                    axisPoints(bounds.zLow, bounds.zHigh)};
    std::uint64_t total = 1;
    for (const std::uint64_t count : counts) {
        // Also keeps the division below from dividing by zero.
        if (count == 0)
            return 0;
        // Tested by division because the product itself would wrap around unnoticed. With 4194304
        // (2^22) points per axis, total is 2^44 before the last axis, above the 2^42 - 1 that
        // still fits, so the largest value is returned.
        if (total > std::numeric_limits<std::uint64_t>::max() / count)
            return std::numeric_limits<std::uint64_t>::max();
        total *= count;
    }
    return total;
}

std::string checkGridCoordinates(const std::vector<LatticeAtom>& atoms, std::int32_t scale)
{
    // The lattice reaches 1.5 Angstrom beyond the outermost atoms.
    const double margin = 1.5 * scale;
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    for (const LatticeAtom& atom : atoms) {
        for (const auto& [axis, value] : {std::pair{"x", atom.x}, std::pair{"y", atom.y}, std::pair{"z", atom.z}}) {
            const std::string where = atom.name + ": its " + axis + " coordinate at scale " + std::to_string(scale) +
                                      " is " + numberText(value) + " grid units";
            // Must come before the range test: comparisons with NaN are false, so NaN would pass
            // it.
            if (!std::isfinite(value))
                return where + ", not a finite number.";
            // The sums are formed in double and cannot wrap. At scale 100 the margin is 150, so
            // 2147483500 is refused, since 2147483650 exceeds the highest value.
            if (value + margin > highest || value - margin < lowest)
                return where + " (" + numberText(value / scale) +
                       " Angstrom), beyond the lattice's range of -2147483648 to 2147483647.";
        }
    }
    return {};
}

std::string checkLatticeSize(const std::vector<LatticeAtom>& atoms, const GridBounds& bounds,
                             std::int32_t scale, std::uint64_t maxPoints)
{
    const std::uint64_t points = latticePointCount(bounds);
    // A lattice of exactly maxPoints points is accepted.
    if (points <= maxPoints)
        return {};
    std::string message = "The lattice would have " + std::to_string(axisPoints(bounds.xLow, bounds.xHigh)) +
                          " x " + std::to_string(axisPoints(bounds.yLow, bounds.yHigh)) + " x " +
                          std::to_string(axisPoints(bounds.zLow, bounds.zHigh)) + " points at scale " +
                          std::to_string(scale) + ", more than the limit of " + std::to_string(maxPoints) + ".";

    // The atom whose nearest neighbour is farthest away stretches the box most.
    double farthestGap = -1.0;
    const LatticeAtom* farthest = nullptr;
    // Compares every pair of atoms, a quadratic cost paid only once the lattice has been refused.
    for (const LatticeAtom& atom : atoms) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const LatticeAtom& other : atoms) {
            // Identity is by address, so two atoms at the same position still count as neighbours,
            // with a gap of 0.
            if (&other == &atom)
                continue;
            nearest = std::min(nearest, std::hypot(atom.x - other.x, atom.y - other.y, atom.z - other.z));
        }
        // A lone atom keeps an infinite distance and is passed over. The strict comparison lets
        // the first of several equally distant atoms win, and the start at -1 lets even a gap of 0
        // be recorded.
        if (std::isfinite(nearest) && nearest > farthestGap) {
            farthestGap = nearest;
            farthest = &atom;
        }
    }
    // An atom within bonding reach of another stretches nothing: then the
    // limit, not the molecule, is at fault, and no atom is blamed.
    constexpr double bondingReach = 4.0; // Angstrom, beyond the longest bonds
    // Gaps are in grid units, so they are divided by scale first: at scale 100 a gap of 1000 is 10
    // Angstrom and names the atom, while 150 is 1.5 and does not. A single atom gets neither
    // sentence.
    if (farthest && farthestGap / scale > bondingReach)
        message += " " + farthest->name + " lies farthest from the others, " + numberText(farthestGap / scale) +
                   " Angstrom from the nearest one.";
    else if (atoms.size() > 1)
        message += " No atom lies apart from the others: the limit is below what this molecule needs at this scale.";
    return message;
}

} // namespace orbiscribe
