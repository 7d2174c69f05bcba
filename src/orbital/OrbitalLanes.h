#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// valueFromAtoms four atoms at a time, equal to it bit for bit.
//
// The differences, distances, tests against the cutoff and each atom's own
// reach, and terms are the same IEEE operations in vector form, and the sum
// is still taken atom by atom in float. The one
// call the scalar evaluation makes, exp, is repeated here as the C library
// computes it (glibc's exp since 2.28 on a processor with FMA: the same
// table, polynomial and fused operations), so that four exponentials cost
// about what one call does.
//
// That repetition is only used where it is known to agree: on an x86-64
// processor with AVX2 and FMA, and only once it has given the library's
// own bits on a few thousand probe arguments (every table entry, both ends
// of every reduction interval, the whole range a distance can reach).
// Elsewhere lanesAvailable() is false and callers evaluate as before.
//
// The two classic atom kinds are packed (in the given order, four to a
// group); a list with any General or Gaussian atom, or a model with
// sampled values, packs as unusable.
struct LaneAtoms {
    bool usable = false;
    std::vector<double> lanes;
    std::vector<std::uint8_t> withP; // per atom slot: 1 for an s-and-p atom
    std::uint32_t groups = 0;
};

bool lanesAvailable();

void packLaneAtoms(const OrbitalModel& model, const std::int32_t* atomIndices, std::size_t count, LaneAtoms& packed);

// valueFromAtoms(atomIndices, ...) for the packed atoms; needs lanesAvailable() and packed.usable.
float valueInLanes(const OrbitalModel& model, const LaneAtoms& packed, float x, float y, float z);

// valueInLanes at four points at once, each bit for bit; needs lanesAvailable() and packed.usable.
void fourValuesInLanes(const OrbitalModel& model, const LaneAtoms& packed, const float xs[4], const float ys[4],
                       const float zs[4], float values[4]);

// The repeated exp for four arguments, for its tests; needs lanesAvailable().
void libmExpInLanes(const double arguments[4], double results[4]);

} // namespace orbiscribe
