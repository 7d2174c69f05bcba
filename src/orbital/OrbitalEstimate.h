#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// A quick estimate of |model.valueFromAtoms(atoms, x, y, z)| with a proven
// range around it, for the many samples whose only question is whether they
// lie above the threshold: a sample whose range lies wholly on one side of
// the threshold is decided without the exact evaluation, whose glibc exp
// calls are most of a conversion's cost.
//
// How the range is kept: the estimate repeats the exact evaluation's float
// operations up to the distance (the same differences, squared distance,
// tests against the cutoff and the atom's own reach, and distance, bit for
// bit), so that it adds the same terms.
// It then forms each term with its own polynomial exp (relative error below
// 1e-13 against exp; tests check it far below the 2^-30 allowed for) and adds the terms
// in double. Each term then differs from the exact term by less than a
// relative 2^-21 (the exp, the float rounding of the p terms' exp and the
// double roundings of the products), and each of the K float roundings of
// the running sum moves it by at most 2^-23 of the sum of the terms'
// magnitudes T. So the exact float lies within
//     (2^-20 + K 2^-22) T + K 2^-140
// of the estimate, which keeps a factor of two in hand.
//
// The atoms of a region are packed once (packAtoms), four to a group, and
// every estimate works on four atoms at a time. Only the two classic atom
// kinds are packed; a region with any other atom (a model with Gaussian
// shells or sampled values packs as unusable whole), or with a number the
// estimate cannot handle (an exponent that is not positive and finite, a
// cutoff that is not finite), packs as unusable and every estimate says so.
//
// Atoms too far away to matter may be left out: given a bound of each
// atom's terms over the region (their magnitudes added, as computed), the
// atoms whose bounds add up to no more than `negligible` are dropped, and
// that sum D widens the range: the exact float then lies within
//     (2^-20 + K 2^-22) (T + D) + D + K 2^-140
// of the estimate, K counting the dropped atoms' terms too.
struct PackedAtoms {
    bool usable = false;
    std::vector<double> lanes; // groups of s-and-p atoms, then groups of s atoms
    std::uint32_t spGroups = 0;
    std::uint32_t sGroups = 0;
    double dropped = 0.0;          // D
    std::uint32_t droppedTerms = 0;
    // Room for packing, kept between calls.
    std::vector<std::int32_t> kept;
    std::vector<std::size_t> order;
    std::vector<bool> drop;
};

// The range [low, high] that holds |valueFromAtoms|; both infinite when the
// estimate cannot tell, so that no threshold, negative ones included, is
// decided by it (a value that is NaN lies above none). `negative` is the
// estimate's sign: where low > 0 the exact value lies on the same side of 0
// (it is within the margin of the estimate, and the margin is below
// |estimate|).
struct MagnitudeRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool negative = false;
};

void packAtoms(const OrbitalModel& model, const std::int32_t* atomIndices, std::size_t count, PackedAtoms& packed,
               const double* atomBounds = nullptr, double negligible = 0.0);

MagnitudeRange estimateMagnitude(const OrbitalModel& model, const PackedAtoms& packed, float x, float y, float z);

// estimateMagnitude at four points at once (cheaper than four calls).
void estimateFourMagnitudes(const OrbitalModel& model, const PackedAtoms& packed, const float xs[4],
                            const float ys[4], const float zs[4], MagnitudeRange ranges[4]);

// exp(a) for a in [-700, 0], by the estimate's own polynomial; exposed for its tests.
double estimateExp(double a);

} // namespace orbiscribe
