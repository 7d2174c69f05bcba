/*
 * Turns an orbital into the byte lattice that a page redraws lobes from. A box is laid around the
 * lobes' vertices, or around the atoms where there are none, and grown until it holds the lowest
 * level wanted. Its x planes are then evaluated tile by tile in workers, coded to one byte a point
 * and appended in x order. Empty codes tell the caller that no lattice was made, and an empty
 * result of the compression step likewise means failure.
 */
#include "outputs/WebPageLattice.h"

#include "orbital/OrbitalModel.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LatticeLimits.h"
#include "surface/OrbitalField.h"
#include "surface/SlabWalk.h"
#include "surface/SurfaceBox.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orbiscribe {

// The sign goes into the top bit and the logarithmic step into the lower seven. With low 0.01 and
// high 0.64, the value -0.08 lies halfway on the log scale: 127 * 0.5 = 63.5, floored to 63, plus
// 1 is 64, so the byte is 0xC0.
std::uint8_t webPageLatticeCode(double value, double low, double high)
{
    const std::uint8_t sign = value < 0.0 ? 0x80 : 0x00;
    const double magnitude = std::fabs(value);
    // The negated comparison also catches NaN, which gets the plain code 0. Other values below
    // `low` keep their sign with step 0.
    if (!(magnitude >= low) || !(high > low))
        return std::isnan(value) ? 0 : sign;
    const double step = 127.0 * std::log(magnitude / low) / std::log(high / low);
    // Capping at 126 before adding 1 keeps the step at 127 or less; 128 would spill into the sign
    // bit.
    return static_cast<std::uint8_t>(sign | static_cast<std::uint8_t>(1.0 + std::min(126.0, std::floor(step))));
}

// Inverse of webPageLatticeCode to within one step: code 0xC0 with low 0.01 and high 0.64 gives
// the exponent 63.5 / 127 = 0.5 and so -0.08. Step 0 comes back as a value slightly under `low`,
// not as 0.
double webPageLatticeValue(std::uint8_t code, double low, double high)
{
    const double magnitude = low * std::pow(high / low, ((code & 0x7f) - 0.5) / 127.0);
    return (code & 0x80) != 0 ? -magnitude : magnitude;
}

WebPageLattice sampleWebPageLattice(const OrbitalModel& molecule, const OrbitalSurface& surface, double holdLevel,
                                    double low, double high, std::uint64_t maxPoints)
{
    WebPageLattice lattice;
    lattice.low = low;
    lattice.high = high;
    // The lobes' own box, a grid unit wider on every side, grown to hold
    // the lowest threshold the page offers.
    bool any = false;
    double lo[3] = {0.0, 0.0, 0.0};
    double hi[3] = {0.0, 0.0, 0.0};
    for (const LobeMesh* mesh : {&surface.positive, &surface.negative})
        for (const Point3& p : mesh->vertices) {
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                // The first vertex sets both ends, so the initial zeros do not pull the box toward
                // the origin.
                lo[k] = any ? std::min(lo[k], c[k]) : c[k];
                hi[k] = any ? std::max(hi[k], c[k]) : c[k];
            }
            any = true;
        }
    // Without lobes at the written threshold (a small orbital, a high
    // threshold), the slider may still find some lower down: the atoms' box.
    if (!any && (molecule.atomCount() == 0 || !(molecule.gridScale >= 1.0f)))
        return lattice;
    // Rounding outward and then one further leaves a free layer even when a vertex lies on a
    // lattice plane: 2.3 gives 1 below and 4 above, 2.0 gives 1 and 3.
    const auto low32 = [](double c) { return static_cast<std::int32_t>(std::floor(c)) - 1; };
    const auto high32 = [](double c) { return static_cast<std::int32_t>(std::ceil(c)) + 1; };
    const GridBounds start =
        any ? GridBounds{low32(lo[0]), high32(hi[0]), low32(lo[1]), high32(hi[1]), low32(lo[2]), high32(hi[2])}
            : computeGridBounds(molecule, static_cast<std::int32_t>(std::lround(molecule.gridScale)));
    if (latticePointCount(start) > maxPoints)
        return lattice;
    const GridBounds bounds = growToHoldLevel(molecule, start, holdLevel, maxPoints).bounds;
    lattice.bounds = bounds;

    // The ends are inclusive, hence the + 1 (-3 to 4 is 8 points), and widening before the
    // subtraction avoids 32-bit overflow.
    const long long counts[3] = {static_cast<long long>(bounds.xHigh) - bounds.xLow + 1,
                                 static_cast<long long>(bounds.yHigh) - bounds.yLow + 1,
                                 static_cast<long long>(bounds.zHigh) - bounds.zLow + 1};
    const auto ny = static_cast<std::size_t>(counts[1]);
    const auto nz = static_cast<std::size_t>(counts[2]);
    lattice.codes.reserve(static_cast<std::size_t>(counts[0]) * ny * nz);
    // Each x plane tile by tile, from the atoms within the cutoff of the
    // tile, as the cube file's values are computed.
    const OrbitalField field{molecule, 0.0};
    // Scratch space for one plane. It is taken by reference and may serve several planes; the
    // tiles overwrite all ny * nz values, so nothing carries over.
    struct PlaneWorker {
        OrbitalField::Region region;
        std::vector<float> values;
    };
    walkSlabsInOrder<std::vector<std::uint8_t>>(
        counts[0], walkThreads(0), [&] { return PlaneWorker{{}, std::vector<float>(ny * nz)}; },
        [&](PlaneWorker& worker, std::int64_t i, std::vector<std::uint8_t>& codes, const std::atomic<bool>&) {
            const auto x = static_cast<float>(bounds.xLow + i);
            constexpr long long tile = 16;
            for (long long j0 = 0; j0 < counts[1]; j0 += tile) {
                // The last tile is cut at the edge: 35 points make tiles of 16, 16 and 3.
                const long long j1 = std::min(j0 + tile, counts[1]);
                for (long long k0 = 0; k0 < counts[2]; k0 += tile) {
                    const long long k1 = std::min(k0 + tile, counts[2]);
                    GridBox box;
                    // The box is flat in x and its ends are the tile's outermost points, hence the
                    // - 1 on the high sides.
                    box.low[0] = box.high[0] = x;
                    box.low[1] = static_cast<double>(bounds.yLow + j0);
                    box.high[1] = static_cast<double>(bounds.yLow + j1 - 1);
                    box.low[2] = static_cast<double>(bounds.zLow + k0);
                    box.high[2] = static_cast<double>(bounds.zLow + k1 - 1);
                    field.describeRegion(box, worker.region);
                    // A tile where |psi| stays below `low` is all zero steps.
                    const bool below = worker.region.bound < low;
                    for (long long j = j0; j < j1; ++j) {
                        const auto y = static_cast<float>(bounds.yLow + j);
                        float* row = worker.values.data() + static_cast<std::size_t>(j) * nz;
                        long long k = k0;
                        if (below) {
                            // Zeros are coded as step 0 without evaluating the orbital at these
                            // points.
                            std::fill(row + k0, row + k1, 0.0f);
                            continue;
                        }
                        // Points go four at a time, and the loop below takes the rest: a run of 7
                        // is one group of four and three single values.
                        for (; k + 4 <= k1; k += 4) {
                            const float xs[4] = {x, x, x, x};
                            const float ys[4] = {y, y, y, y};
                            float zs[4];
                            for (int l = 0; l < 4; ++l)
                                zs[l] = static_cast<float>(bounds.zLow + k + l);
                            field.fourValuesIn(worker.region, xs, ys, zs, row + k);
                        }
                        for (; k < k1; ++k)
                            row[k] = field.valueIn(worker.region, x, y, static_cast<float>(bounds.zLow + k));
                    }
                }
            }
            codes.resize(ny * nz);
            for (std::size_t n = 0; n < codes.size(); ++n)
                codes[n] = webPageLatticeCode(worker.values[n], low, high);
        },
        [&](std::int64_t, const std::vector<std::uint8_t>& codes) {
            // The plane's index is not looked at, so x is outermost only because the planes arrive
            // in ascending order.
            lattice.codes.insert(lattice.codes.end(), codes.begin(), codes.end());
        });
    return lattice;
}

// The buffer has zlib's own upper bound for this input, so lack of room cannot make it fail. Even
// empty input gives a non-empty stream, so an empty result means an error.
std::vector<std::uint8_t> zlibCompressed(const std::vector<std::uint8_t>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    // compress2 has replaced `size`, the buffer's capacity, with the length really written.
    packed.resize(size);
    return packed;
}

} // namespace orbiscribe
