#pragma once

// The lattice walk of LatticeWalk.h done so that its cost follows the surface
// and the layers are shared between threads, with the same triangles, corner
// for corner and bit for bit, in the same order.
//
// What is done once instead of many times:
//  - Each lattice point is classified once per plane (above the threshold or
//    not) and kept as one bit; the cubes whose eight corners are not all of
//    one class are found 64 at a time from four rows of bits.
//  - Each crossing edge is refined once: the four cubes that share an edge
//    share its refined point. Every edge runs in the positive direction of
//    its axis and is refined from its start corner towards its end corner,
//    whichever cube asks, so the shared point is the one each cube would
//    find alone. The refined point is kept in a flat per-plane pool found
//    through a per-plane index array (one slot per lattice point and axis).
//  - Each crossing point's value and gradient are sampled once, when the
//    first triangle that needs them is finished, and shared by all others;
//    for a consumer that joins corner texts, so is the corner's text.
// What is not done at all:
//  - With a field that can bound itself over a box (FieldRegion.h), blocks
//    of 4 x 4 tiles and 16 planes, 16 x 16 tiles of a plane and 8 x 8 parts
//    of them whose bound lies below the threshold are classified as below
//    without a sample: the bound covers every rounding of the evaluation, so
//    no point of them could be above. A 2 x 2 part whose centre value, less
//    the slope bound times the distance, stays on one side is classified
//    whole. The remaining samples use only the terms that reach their tile.
//  - With a field that can estimate itself, samples that only ask "above or
//    not" (classification and bisection) take the estimate, and the exact
//    value only where its range straddles the threshold.
// Threads:
//  - The layers are cut into slabs of a few layers. Workers walk slabs in any
//    order into buffers of triangles (or of the consumer's text for them);
//    the calling thread hands the slabs on strictly in z order and reports
//    progress after every layer, so the output never depends on the number
//    of threads. A slab recomputes the plane and the edges it shares with the
//    slab below, which is the price of independence, unless its worker has
//    just walked that slab below. At most two slabs per worker wait for
//    delivery, so memory stays flat however large the lattice.
//  - Runs of slabs whose bound lies below the threshold hold no triangle:
//    they go out as one item that no worker walks, so that a lattice of
//    millions of empty layers (an atom far from the others) costs a few
//    bounds and no hand-off per slab, on one thread or many.
//  - The progress callback runs on the calling thread only; when it throws
//    (a stop request), the workers stop within a layer and the exception
//    goes on to the caller.
//
// Known limit: lattices whose planes exceed maxSlabPlanePoints are walked the
// classic way, on one thread.

#include "surface/FieldRegion.h"
#include "surface/LatticeWalk.h"
#include "surface/SurfaceSummary.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace orbiscribe {

struct SlabWalkOptions {
    int threads = 1;             // workers; 1 walks on the calling thread alone
    bool skipEmptyTiles = true;  // use the field's bound, when it has one
    std::int32_t slabLayers = 4; // layers per slab, at least (thin planes get more)
};

// Planes beyond this many lattice points are walked the classic way.
inline constexpr std::int64_t maxSlabPlanePoints = std::int64_t{1} << 23;

// Slabs of thin planes are made thicker until they hold this many lattice points.
inline constexpr std::int64_t minSlabPoints = std::int64_t{1} << 16;

// The triangles (or their text) of one slab and where each layer's end.
struct SlabOutput {
    std::vector<SurfaceTriangle> triangles;
    std::string text;
    std::vector<std::size_t> layerEnds;
    std::vector<std::uint64_t> layerTriangles;
    std::uint64_t triangleCount = 0;

    void clear() {
        triangles.clear();
        text.clear();
        layerEnds.clear();
        layerTriangles.clear();
        triangleCount = 0;
    }
};

// One index slot per lattice point of a plane, all 0 at first. calloc hands
// large blocks over as untouched zero pages, so only the pages of slots the
// walk writes (near the surface) are ever mapped: a plane at scale 100 has
// millions of slots and a surface crosses few of them.
class ZeroedSlots {
public:
    ZeroedSlots() = default;
    explicit ZeroedSlots(std::size_t count)
        : slots_(static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(std::uint32_t)))) {
        if (slots_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    std::uint32_t& operator[](std::size_t k) { return slots_.get()[k]; }

private:
    struct Free {
        void operator()(std::uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint32_t, Free> slots_;
};

// A field restricted to the terms of one region; valid inside the region's box.
template <class Field>
struct RegionView {
    const Field* field;
    const RegionOf<Field>* region;
    float operator()(float x, float y, float z) const { return field->valueIn(*region, x, y, z); }
    void fourValues(const float xs[4], const float ys[4], const float zs[4], float values[4]) const {
        if constexpr (requires(const float* p, float* v) { field->fourValuesIn(*region, p, p, p, v); }) {
            field->fourValuesIn(*region, xs, ys, zs, values);
        } else {
            for (int k = 0; k < 4; ++k) {
                values[k] = field->valueIn(*region, xs[k], ys[k], zs[k]);
            }
        }
    }
    // Whether the sample lies above the threshold, by the field's estimate
    // when it decides and by the exact value otherwise.
    bool isAbove(float x, float y, float z, float threshold) const {
        if constexpr (EstimatingField<Field>) {
            const auto range = field->magnitudeIn(*region, x, y, z);
            if (range.low > static_cast<double>(threshold)) {
                return true;
            }
            if (range.high <= static_cast<double>(threshold)) {
                return false;
            }
        }
        return isAboveThreshold((*this)(x, y, z), threshold);
    }
    // isAbove for `count` (1 to 4) points at once, into above[0..count).
    void areAbove(const float xs[4], const float ys[4], float z, int count, float threshold, bool above[4]) const {
        if constexpr (FourEstimatingField<Field>) {
            const float zs[4] = {z, z, z, z};
            decltype(field->magnitudeIn(*region, z, z, z)) ranges[4];
            field->magnitudesIn(*region, xs, ys, zs, ranges);
            for (int k = 0; k < count; ++k) {
                if (ranges[k].low > static_cast<double>(threshold)) {
                    above[k] = true;
                } else if (ranges[k].high <= static_cast<double>(threshold)) {
                    above[k] = false;
                } else {
                    above[k] = isAboveThreshold((*this)(xs[k], ys[k], z), threshold);
                }
            }
        } else {
            for (int k = 0; k < count; ++k) {
                above[k] = isAbove(xs[k], ys[k], z, threshold);
            }
        }
    }
    // low <= |value| <= high; the exact |value| twice when no estimate decides.
    void magnitude(float x, float y, float z, double& low, double& high) const {
        if constexpr (EstimatingField<Field>) {
            const auto range = field->magnitudeIn(*region, x, y, z);
            if (std::isfinite(range.high) && range.low >= 0.0) {
                low = range.low;
                high = range.high;
                return;
            }
        }
        low = high = std::fabs(static_cast<double>((*this)(x, y, z)));
    }
};

// The state of one worker: walks any slab it is given. Allocates its arrays
// once, at construction; walking allocates only when a pool or an output
// buffer grows past all it held before.
template <class Field>
class SlabWorker {
public:
    static constexpr std::int32_t tileSize = 16;
    static constexpr std::int64_t planeBlock = 4;
    static constexpr bool regional = RegionalField<Field>;
    using Region = RegionOf<Field>;

    SlabWorker(const Field& field, float threshold, std::int32_t level, const GridBounds& bounds,
               const TriangleConsumer& consumer, const SlabWalkOptions& options)
        : field_(field), threshold_(threshold), level_(level), bounds_(bounds), consumer_(consumer),
          finishing_(consumer.finishing()), asText_(consumer.writesTriangleText()),
          joinsCorners_(asText_ && finishing_ == TriangleFinishing::CornerNormals && consumer.joinsCornerText()),
          useRegions_(regional && options.skipEmptyTiles),
          width_(std::int64_t{bounds.xHigh} - bounds.xLow + 1),
          depth_(std::int64_t{bounds.yHigh} - bounds.yLow + 1), words_((depth_ + 63) / 64),
          tilesX_((width_ + tileSize - 1) / tileSize), tilesY_((depth_ + tileSize - 1) / tileSize) {
        const auto planePoints = static_cast<std::size_t>(width_ * depth_);
        for (auto& plane : bits_) {
            plane.assign(static_cast<std::size_t>(width_ * words_), 0);
        }
        for (auto& slots : slots_) {
            slots = ZeroedSlots(planePoints);
        }
        if (useRegions_) {
            cubeRegions_.resize(static_cast<std::size_t>(tilesX_ * tilesY_));
            cubeRegionLayer_.assign(cubeRegions_.size(), 0);
            planeRegions_.resize(cubeRegions_.size());
            planeRegionBlock_.assign(cubeRegions_.size(), 0);
            partsY_ = (depth_ + localWidth - 1) / localWidth;
            const auto parts = static_cast<std::size_t>(((width_ + localWidth - 1) / localWidth) * partsY_);
            partRegions_.resize(parts);
            partRegionBlock_.assign(parts, 0);
            blocksY_ = (tilesY_ + blockTiles - 1) / blockTiles;
            const auto blocks = static_cast<std::size_t>(((tilesX_ + blockTiles - 1) / blockTiles) * blocksY_);
            blockStamp_.assign(blocks, 0);
            blockBelow_.assign(blocks, 0);
        }
    }

    // Walks the layers [zBegin, zEnd) into `out` (cleared first). Stops
    // after any layer once `cancelled` is set.
    void walkSlab(std::int32_t zBegin, std::int32_t zEnd, SlabOutput& out,
                  const std::atomic<bool>& cancelled) {
        out.clear();
        // A slab that starts where this worker's last one ended goes on from
        // its top plane and edges; any other starts afresh.
        const bool continuing = zBegin == lastEnd_;
        lastEnd_ = noSlabEnd;
        if (!continuing) {
            for (std::size_t p = 0; p < pools_.size(); ++p) {
                clearPool(p);
            }
        }
        for (std::int32_t z = zBegin; z < zEnd; ++z) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return;
            }
            if (z == zBegin && !continuing) {
                classifyPlane(z);
            } else {
                // The upper plane and edges of the last layer are the lower ones now.
                clearPool(pool(Axis::X, z + 1));
                clearPool(pool(Axis::Y, z + 1));
            }
            clearPool(zPool);
            classifyPlane(z + 1);
            walkLayer(z, out);
            out.layerEnds.push_back(asText_ ? out.text.size() : out.triangles.size());
            out.layerTriangles.push_back(out.triangleCount);
        }
        lastEnd_ = zEnd;
    }

private:
    enum class Axis { X, Y, Z };
    static constexpr std::size_t zPool = 4;

    struct Crossing {
        std::int64_t key = 0; // the lattice point the edge starts at, as a plane-major index
        Point3 point;
        Point3 gradient;
        float value = 0.0f;
        bool hasGradient = false;
        bool hasText = false;
        std::uint32_t textBegin = 0; // the corner text, in the pool's text
        std::uint32_t textSize = 0;
    };

    void clearPool(std::size_t p) {
        pools_[p].clear();
        poolText_[p].clear();
    }

    static std::size_t pool(Axis axis, std::int32_t z) {
        if (axis == Axis::Z) {
            return zPool;
        }
        return (axis == Axis::X ? 0u : 2u) + static_cast<std::size_t>(z & 1);
    }

    std::uint64_t* row(std::int32_t z, std::int32_t x) {
        return bits_[static_cast<std::size_t>(z & 1)].data() +
               static_cast<std::size_t>((std::int64_t{x} - bounds_.xLow) * words_);
    }

    bool above(std::int32_t x, std::int32_t y, std::int32_t z) {
        const auto j = static_cast<std::size_t>(std::int64_t{y} - bounds_.yLow);
        return (row(z, x)[j >> 6] >> (j & 63)) & 1u;
    }

    float sample(float x, float y, float z) const { return field_(x, y, z); }

    // Sets the bits of plane z: one per lattice point, 1 when above.
    void classifyPlane(std::int32_t z) {
        std::vector<std::uint64_t>& plane = bits_[static_cast<std::size_t>(z & 1)];
        std::fill(plane.begin(), plane.end(), 0);
        for (std::int64_t tx = 0; tx < tilesX_; ++tx) {
            const std::int64_t x0 = bounds_.xLow + tx * tileSize;
            const std::int64_t x1 = std::min<std::int64_t>(x0 + tileSize - 1, bounds_.xHigh);
            for (std::int64_t ty = 0; ty < tilesY_; ++ty) {
                const std::int64_t y0 = bounds_.yLow + ty * tileSize;
                const std::int64_t y1 = std::min<std::int64_t>(y0 + tileSize - 1, bounds_.yHigh);
                if constexpr (regional) {
                    if (useRegions_) {
                        if (blockBelow(tx, ty, z)) {
                            continue; // nothing of the whole block can be above
                        }
                        const Region& region = planeRegion(tx, ty, x0, x1, y0, y1, z);
                        planeRegion_ = &region;
                        if (region.bound < static_cast<double>(threshold_)) {
                            continue; // no point of the tile can be above
                        }
                        const RegionView<Field> view{&field_, &region};
                        if (std::isfinite(region.slope) && std::isfinite(region.jump)) {
                            classifyAboveOrSplit(z, x0, x1, y0, y1, view);
                        } else {
                            classifyTile(z, x0, x1, y0, y1, view);
                        }
                        continue;
                    }
                }
                classifyTile(z, x0, x1, y0, y1, field_);
            }
        }
    }

    // Classifies the part [x0, x1] x [y0, y1] of a tile whose region has a
    // slope: parts of 8 x 8 points are passed over when their own bound lies
    // below the threshold; parts of 2 x 2 points are all above when their
    // centre value, less the slope times the reach to their farthest corner
    // and the jump, is still above the threshold, all below when that much
    // more is still below, and otherwise sampled point by point.
    template <class Sampler>
    void classifyAboveOrSplit(std::int32_t z, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
                              const Sampler& sampler, const FieldRegion* bounds = nullptr) {
        const float zf = static_cast<float>(z);
        // Half-integers: exact floats inside the part.
        const float cx = static_cast<float>(x0 + x1) * 0.5f;
        const float cy = static_cast<float>(y0 + y1) * 0.5f;
        const double reach = 0.5 * std::sqrt(static_cast<double>((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)));
        // Parts of up to localWidth points a side get bounds of their own:
        // the tile's slope is set by its steepest corner (an atom's centre,
        // say) and is many times the gradient elsewhere.
        if (bounds == nullptr) {
            bounds = planeRegion_;
        }
        // Whole parts on the grid of localWidth only: the cache holds one region per grid cell.
        if (x1 - x0 + 1 == localWidth && y1 - y0 + 1 == localWidth && (x0 - bounds_.xLow) % localWidth == 0 &&
            (y0 - bounds_.yLow) % localWidth == 0) {
            const FieldRegion& local = partRegion(x0, y0, z);
            if (local.bound < static_cast<double>(threshold_)) {
                return; // no point of the part can be above
            }
            if (std::isfinite(local.slope) && std::isfinite(local.jump)) {
                bounds = &local;
            }
        }
        // The slope bounds decide too rarely for wider parts to be worth a
        // sample of their own: those go straight on to their quarters.
        if (x1 - x0 >= 2 && y1 - y0 >= 2) {
            const std::int64_t xm = x0 + (x1 - x0) / 2;
            const std::int64_t ym = y0 + (y1 - y0) / 2;
            classifyAboveOrSplit(z, x0, xm, y0, ym, sampler, bounds);
            classifyAboveOrSplit(z, x0, xm, ym + 1, y1, sampler, bounds);
            classifyAboveOrSplit(z, xm + 1, x1, y0, ym, sampler, bounds);
            classifyAboveOrSplit(z, xm + 1, x1, ym + 1, y1, sampler, bounds);
            return;
        }
        double centreLow = 0.0;
        double centreHigh = 0.0;
        sampler.magnitude(cx, cy, zf, centreLow, centreHigh);
        const double spread = bounds->slope * reach * (1.0 + 1e-9) + bounds->jump;
        if (centreLow - spread > static_cast<double>(threshold_)) {
            fillTile(z, x0, x1, y0, y1);
            return;
        }
        if (centreHigh + spread < static_cast<double>(threshold_)) {
            return; // every point of the part is below
        }
        classifyPart(z, x0, x1, y0, y1, sampler);
    }

    // Classifies the points of a small part four at a time.
    template <class Sampler>
    void classifyPart(std::int32_t z, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
                      const Sampler& sampler) {
        const float zf = static_cast<float>(z);
        float xs[4] = {};
        float ys[4] = {};
        std::int64_t xi[4] = {};
        std::int64_t yi[4] = {};
        int count = 0;
        const auto flush = [&] {
            // Unused lanes repeat the first point.
            for (int k = count; k < 4; ++k) {
                xs[k] = xs[0];
                ys[k] = ys[0];
            }
            bool above[4] = {};
            sampler.areAbove(xs, ys, zf, count, threshold_, above);
            for (int k = 0; k < count; ++k) {
                if (above[k]) {
                    const auto j = static_cast<std::size_t>(yi[k] - bounds_.yLow);
                    row(z, static_cast<std::int32_t>(xi[k]))[j >> 6] |= std::uint64_t{1} << (j & 63);
                }
            }
            count = 0;
        };
        for (std::int64_t x = x0; x <= x1; ++x) {
            for (std::int64_t y = y0; y <= y1; ++y) {
                xs[count] = static_cast<float>(x);
                ys[count] = static_cast<float>(y);
                xi[count] = x;
                yi[count] = y;
                if (++count == 4) {
                    flush();
                }
            }
        }
        if (count > 0) {
            flush();
        }
    }

    void fillTile(std::int32_t z, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            std::uint64_t* bits = row(z, static_cast<std::int32_t>(x));
            for (std::int64_t y = y0; y <= y1; ++y) {
                const auto j = static_cast<std::size_t>(y - bounds_.yLow);
                bits[j >> 6] |= std::uint64_t{1} << (j & 63);
            }
        }
    }

    template <class Sampler>
    void classifyTile(std::int32_t z, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1,
                      const Sampler& sampler) {
        const float zf = static_cast<float>(z);
        for (std::int64_t x = x0; x <= x1; ++x) {
            std::uint64_t* bits = row(z, static_cast<std::int32_t>(x));
            const float xf = static_cast<float>(x);
            for (std::int64_t y = y0; y <= y1; ++y) {
                if (sampleIsAbove(sampler, xf, static_cast<float>(y), zf, threshold_)) {
                    const auto j = static_cast<std::size_t>(y - bounds_.yLow);
                    bits[j >> 6] |= std::uint64_t{1} << (j & 63);
                }
            }
        }
    }

    // Finds the cubes of layer z whose corners differ in class, 64 at a time,
    // in the classic order: x ascending, then y ascending.
    void walkLayer(std::int32_t z, SlabOutput& out) {
        const std::int64_t cubesInRow = depth_ - 1;
        for (std::int32_t x = bounds_.xLow; x < bounds_.xHigh; ++x) {
            const std::uint64_t* rows[4] = {row(z, x), row(z, x + 1), row(z + 1, x), row(z + 1, x + 1)};
            for (std::int64_t w = 0; w < words_; ++w) {
                std::uint64_t all = ~std::uint64_t{0};
                std::uint64_t any = 0;
                for (const std::uint64_t* r : rows) {
                    const std::uint64_t here = r[w];
                    const std::uint64_t next = (here >> 1) | (w + 1 < words_ ? r[w + 1] << 63 : 0);
                    all &= here & next;
                    any |= here | next;
                }
                std::uint64_t mixed = any & ~all;
                const std::int64_t firstCube = w * 64;
                if (cubesInRow - firstCube < 64) {
                    const std::int64_t valid = std::max<std::int64_t>(cubesInRow - firstCube, 0);
                    mixed &= valid == 0 ? 0 : (~std::uint64_t{0} >> (64 - valid));
                }
                while (mixed != 0) {
                    const int bit = std::countr_zero(mixed);
                    mixed &= mixed - 1;
                    const auto y = static_cast<std::int32_t>(bounds_.yLow + firstCube + bit);
                    walkCube(x, y, z, out);
                }
            }
        }
    }

    // The bounds of the localWidth x localWidth part from (x0, y0) over a
    // block of planeBlock planes, described once for the block.
    const FieldRegion& partRegion(std::int64_t x0, std::int64_t y0, std::int32_t z) {
        const std::int64_t px = (x0 - bounds_.xLow) / localWidth;
        const std::int64_t py = (y0 - bounds_.yLow) / localWidth;
        const auto part = static_cast<std::size_t>(px * partsY_ + py);
        const std::int64_t block = (std::int64_t{z} - bounds_.zLow) / planeBlock;
        if (partRegionBlock_[part] != block + 1) {
            GridBox box;
            box.low[0] = static_cast<double>(x0);
            box.high[0] = static_cast<double>(x0 + localWidth - 1);
            box.low[1] = static_cast<double>(y0);
            box.high[1] = static_cast<double>(y0 + localWidth - 1);
            box.low[2] = static_cast<double>(bounds_.zLow + block * planeBlock);
            box.high[2] = box.low[2] + (planeBlock - 1);
            field_.describeRegion(box, partRegions_[part]);
            partRegionBlock_[part] = block + 1;
        }
        return partRegions_[part];
    }

    // Whether a bound over a block of blockTiles x blockTiles tiles and
    // blockPlanes planes around tile (tx, ty) and plane z lies below the
    // threshold. Far from the molecule that saves describing each tile: the
    // number of tiles grows with the lattice's volume, the surface only with
    // its area.
    bool blockBelow(std::int64_t tx, std::int64_t ty, std::int32_t z) {
        const std::int64_t bx = tx / blockTiles;
        const std::int64_t by = ty / blockTiles;
        const auto block = static_cast<std::size_t>(bx * blocksY_ + by);
        const std::int64_t layerBlock = (std::int64_t{z} - bounds_.zLow) / blockPlanes;
        if (blockStamp_[block] != layerBlock + 1) {
            GridBox box;
            box.low[0] = static_cast<double>(bounds_.xLow + bx * blockTiles * tileSize);
            box.high[0] = box.low[0] + (blockTiles * tileSize - 1);
            box.low[1] = static_cast<double>(bounds_.yLow + by * blockTiles * tileSize);
            box.high[1] = box.low[1] + (blockTiles * tileSize - 1);
            box.low[2] = static_cast<double>(bounds_.zLow + layerBlock * blockPlanes);
            box.high[2] = box.low[2] + (blockPlanes - 1);
            field_.describeRegion(box, localRegion_);
            blockBelow_[block] = localRegion_.bound < static_cast<double>(threshold_);
            blockStamp_[block] = layerBlock + 1;
        }
        return blockBelow_[block] != 0;
    }

    // The region of a tile's points over a block of planeBlock planes, so
    // that one bound serves that many planes.
    const Region& planeRegion(std::int64_t tx, std::int64_t ty, std::int64_t x0, std::int64_t x1, std::int64_t y0,
                                   std::int64_t y1, std::int32_t z) {
        const auto tile = static_cast<std::size_t>(tx * tilesY_ + ty);
        const std::int64_t block = (std::int64_t{z} - bounds_.zLow) / planeBlock;
        // Blocks are stamped from 1 so that the initial 0 never matches.
        if (planeRegionBlock_[tile] != block + 1) {
            GridBox box;
            box.low[0] = static_cast<double>(x0);
            box.high[0] = static_cast<double>(x1);
            box.low[1] = static_cast<double>(y0);
            box.high[1] = static_cast<double>(y1);
            box.low[2] = static_cast<double>(bounds_.zLow + block * planeBlock);
            box.high[2] = box.low[2] + (planeBlock - 1);
            field_.describeRegion(box, planeRegions_[tile]);
            planeRegionBlock_[tile] = block + 1;
        }
        return planeRegions_[tile];
    }

    const Region& cubeRegion(std::int32_t x, std::int32_t y, std::int32_t z) {
        const std::int64_t tx = (std::int64_t{x} - bounds_.xLow) / tileSize;
        const std::int64_t ty = (std::int64_t{y} - bounds_.yLow) / tileSize;
        const auto tile = static_cast<std::size_t>(tx * tilesY_ + ty);
        // Layers are stamped from 1 so that the initial 0 never matches.
        const std::int64_t stamp = std::int64_t{z} - bounds_.zLow + 1;
        if (cubeRegionLayer_[tile] != stamp) {
            // The tile's cubes, with room for the gradient's 0.01 step.
            constexpr double room = 0.0625;
            const double x0 = static_cast<double>(bounds_.xLow + tx * tileSize);
            const double y0 = static_cast<double>(bounds_.yLow + ty * tileSize);
            GridBox box;
            box.low[0] = x0 - room;
            box.high[0] = x0 + tileSize + room;
            box.low[1] = y0 - room;
            box.high[1] = y0 + tileSize + room;
            box.low[2] = static_cast<double>(z) - room;
            box.high[2] = static_cast<double>(z) + 1.0 + room;
            field_.describeRegion(box, cubeRegions_[tile]);
            cubeRegionLayer_[tile] = stamp;
        }
        return cubeRegions_[tile];
    }

    void walkCube(std::int32_t x, std::int32_t y, std::int32_t z, SlabOutput& out) {
        if constexpr (regional) {
            if (useRegions_) {
                const RegionView<Field> view{&field_, &cubeRegion(x, y, z)};
                walkCubeWith(view, x, y, z, out);
                return;
            }
        }
        walkCubeWith(field_, x, y, z, out);
    }

    template <class Sampler>
    void walkCubeWith(const Sampler& sampler, std::int32_t x, std::int32_t y, std::int32_t z,
                      SlabOutput& out) {
        std::array<bool, 8> cornerAbove{};
        for (int corner = 0; corner < 8; ++corner) {
            cornerAbove[static_cast<std::size_t>(corner)] =
                above(x + (corner & 1), y + ((corner >> 1) & 1), z + ((corner >> 2) & 1));
        }
        std::array<Point3, 12> points{};
        std::array<Crossing*, 12> crossings{};
        std::array<std::size_t, 12> poolOf{};
        std::array<std::uint32_t, 12> indexOf{};
        int count = 0;
        for (std::size_t edge = 0; edge < cubeEdgeStart.size(); ++edge) {
            const auto& start = cubeEdgeStart[edge];
            const auto& end = cubeEdgeEnd[edge];
            const bool startAbove =
                cornerAbove[static_cast<std::size_t>(start[0] + 2 * start[1] + 4 * start[2])];
            const bool endAbove = cornerAbove[static_cast<std::size_t>(end[0] + 2 * end[1] + 4 * end[2])];
            if (startAbove == endAbove) {
                continue;
            }
            const std::int32_t sx = x + start[0];
            const std::int32_t sy = y + start[1];
            const std::int32_t sz = z + start[2];
            const Axis axis = end[0] != start[0] ? Axis::X : (end[1] != start[1] ? Axis::Y : Axis::Z);
            const std::size_t p = pool(axis, sz);
            const auto slot = static_cast<std::size_t>((std::int64_t{sx} - bounds_.xLow) * depth_ +
                                                       (std::int64_t{sy} - bounds_.yLow));
            const std::int64_t key = (std::int64_t{sz} - bounds_.zLow) * width_ * depth_ +
                                     static_cast<std::int64_t>(slot);
            std::vector<Crossing>& crossingPool = pools_[p];
            std::uint32_t& index = slots_[p][slot];
            if (index >= crossingPool.size() || crossingPool[index].key != key) {
                const Point3 a{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)};
                const Point3 b{static_cast<float>(x + end[0]), static_cast<float>(y + end[1]),
                               static_cast<float>(z + end[2])};
                Crossing crossing;
                crossing.key = key;
                crossing.point = refineCrossing(sampler, threshold_, level_, a, b, endAbove);
                index = static_cast<std::uint32_t>(crossingPool.size());
                crossingPool.push_back(crossing);
            }
            const auto k = static_cast<std::size_t>(count++);
            poolOf[k] = p;
            indexOf[k] = index;
            points[k] = crossingPool[index].point;
        }
        if (count <= 2) {
            return;
        }
        for (int k = 0; k < count; ++k) {
            crossings[static_cast<std::size_t>(k)] =
                &pools_[poolOf[static_cast<std::size_t>(k)]][indexOf[static_cast<std::size_t>(k)]];
        }
        const auto gradientOf = [&sampler](Crossing& crossing, float& value) {
            if (!crossing.hasGradient) {
                crossing.gradient = fieldGradient(sampler, crossing.point, crossing.value);
                crossing.hasGradient = true;
            }
            value = crossing.value;
            return crossing.gradient;
        };
        if (joinsCorners_) {
            formTriangleIndices(points, count, [&](int t, int i) {
                const std::array<int, 3> ks = {0, t, i};
                for (const int k : ks) {
                    Crossing& crossing = *crossings[static_cast<std::size_t>(k)];
                    float unused = 0.0f;
                    gradientOf(crossing, unused);
                    if (!crossing.hasText) {
                        std::string& text = poolText_[poolOf[static_cast<std::size_t>(k)]];
                        crossing.textBegin = static_cast<std::uint32_t>(text.size());
                        consumer_.appendCornerText(crossing.point, crossing.gradient, text);
                        crossing.textSize = static_cast<std::uint32_t>(text.size() - crossing.textBegin);
                        crossing.hasText = true;
                    }
                }
                // Views only once every piece is in place: appending moves a pool's text.
                std::array<std::string_view, 3> pieces;
                for (std::size_t c = 0; c < 3; ++c) {
                    const auto k = static_cast<std::size_t>(ks[c]);
                    pieces[c] = std::string_view(poolText_[poolOf[k]]).substr(crossings[k]->textBegin, crossings[k]->textSize);
                }
                ++out.triangleCount;
                consumer_.appendTriangleFromCorners(pieces, crossings[0]->value, out.text);
            });
            return;
        }
        formTriangleIndices(points, count, [&](int t, int i) {
            triangle_.corners = {points[0], points[static_cast<std::size_t>(t)],
                                 points[static_cast<std::size_t>(i)]};
            const std::array<Crossing*, 3> corners = {crossings[0], crossings[static_cast<std::size_t>(t)],
                                                      crossings[static_cast<std::size_t>(i)]};
            finishTriangleWith(finishing_, triangle_, [&](int corner, float& value) {
                return gradientOf(*corners[static_cast<std::size_t>(corner)], value);
            });
            ++out.triangleCount;
            if (asText_) {
                consumer_.appendTriangleText(triangle_, out.text);
            } else {
                out.triangles.push_back(triangle_);
            }
        });
    }

    const Field& field_;
    float threshold_;
    std::int32_t level_;
    GridBounds bounds_;
    const TriangleConsumer& consumer_;
    TriangleFinishing finishing_;
    bool asText_;
    bool joinsCorners_;
    bool useRegions_;
    std::int64_t width_;
    std::int64_t depth_;
    std::int64_t words_;
    std::int64_t tilesX_;
    std::int64_t tilesY_;
    std::array<std::vector<std::uint64_t>, 2> bits_;
    // Pools and slots: x edges of even and odd planes, y edges likewise, z edges.
    std::array<std::vector<Crossing>, 5> pools_;
    std::array<ZeroedSlots, 5> slots_;
    std::array<std::string, 5> poolText_; // the corner texts of each pool's crossings
    const Region* planeRegion_ = nullptr;
    static constexpr std::int64_t localWidth = 8;
    FieldRegion localRegion_;
    std::int64_t partsY_ = 0;
    std::vector<FieldRegion> partRegions_;
    std::vector<std::int64_t> partRegionBlock_;
    static constexpr std::int64_t blockTiles = 4;
    static constexpr std::int64_t blockPlanes = 16;
    std::int64_t blocksY_ = 0;
    std::vector<std::int64_t> blockStamp_;
    std::vector<std::uint8_t> blockBelow_;
    std::vector<Region> planeRegions_;
    std::vector<std::int64_t> planeRegionBlock_;
    std::vector<Region> cubeRegions_;
    std::vector<std::int64_t> cubeRegionLayer_;
    SurfaceTriangle triangle_;
    static constexpr std::int64_t noSlabEnd = std::int64_t{1} << 40;
    std::int64_t lastEnd_ = noSlabEnd; // where the last whole slab ended
};

// Hands one walked slab to the consumer, reporting progress after each layer.
// `delivered` counts the triangles handed on.
template <class Progress>
void deliverSlab(const SlabOutput& out, bool asText, std::int32_t zBegin, const GridBounds& bounds,
                 TriangleConsumer& consumer, Progress& progress, std::uint64_t& delivered) {
    std::size_t begin = 0;
    std::uint64_t before = 0;
    for (std::size_t layer = 0; layer < out.layerEnds.size(); ++layer) {
        delivered += out.layerTriangles[layer] - before;
        before = out.layerTriangles[layer];
        const std::size_t end = out.layerEnds[layer];
        if (asText) {
            if (end > begin) {
                consumer.onTriangleText(std::string_view(out.text).substr(begin, end - begin));
            }
        } else {
            for (std::size_t k = begin; k < end; ++k) {
                consumer.onTriangle(out.triangles[k]);
            }
        }
        begin = end;
        progress(layerProgress(zBegin + static_cast<std::int32_t>(layer), bounds));
    }
}

// The largest |value| at the lattice points, as the classic walk reports it,
// found only when the surface is empty (the one case its reader needs it):
// tiles whose bound cannot beat the largest so far are passed over, which
// cannot change the result. With triangles it stays 0.
template <class Field>
void finishSummary(const Field& field, const GridBounds& bounds, const SlabWalkOptions& options,
                   SurfaceSummary& summary) {
    if (summary.triangleCount > 0) {
        return;
    }
    constexpr std::int64_t tile = 16;
    float largest = 0.0f;
    RegionOf<Field> region;
    for (std::int64_t z = bounds.zLow; z <= bounds.zHigh; ++z) {
        const float zf = static_cast<float>(z);
        for (std::int64_t x0 = bounds.xLow; x0 <= bounds.xHigh; x0 += tile) {
            const std::int64_t x1 = std::min<std::int64_t>(x0 + tile - 1, bounds.xHigh);
            for (std::int64_t y0 = bounds.yLow; y0 <= bounds.yHigh; y0 += tile) {
                const std::int64_t y1 = std::min<std::int64_t>(y0 + tile - 1, bounds.yHigh);
                const auto visit = [&](const auto& sampler) {
                    for (std::int64_t x = x0; x <= x1; ++x) {
                        for (std::int64_t y = y0; y <= y1; ++y) {
                            largest = largerMagnitude(
                                largest, sampler(static_cast<float>(x), static_cast<float>(y), zf));
                        }
                    }
                };
                if constexpr (RegionalField<Field>) {
                    if (options.skipEmptyTiles) {
                        GridBox box;
                        box.low[0] = static_cast<double>(x0);
                        box.high[0] = static_cast<double>(x1);
                        box.low[1] = static_cast<double>(y0);
                        box.high[1] = static_cast<double>(y1);
                        box.low[2] = box.high[2] = zf;
                        field.describeRegion(box, region);
                        if (region.bound <= static_cast<double>(largest)) {
                            continue; // nothing here can be larger
                        }
                        visit(RegionView<Field>{&field, &region});
                        continue;
                    }
                }
                visit(field);
            }
        }
    }
    summary.largestMagnitude = largest;
}

// Finds runs of slabs that hold no triangle without walking them: where the
// field's bound over the runs' planes lies below the threshold, no lattice
// point of them is above, no cube has corners of both classes, and the run
// needs nothing but its progress reports. The run is found by galloping (a
// box twice as deep after each empty one, half as deep after a full one), so
// that a stretch of n empty slabs costs about 2 log2 n bounds, and a slab
// near the surface one.
template <class Field>
class EmptySlabRuns {
public:
    EmptySlabRuns(const Field& field, float threshold, const GridBounds& bounds, std::int32_t slabLayers,
                  std::int64_t slabCount, bool enabled)
        : field_(field), threshold_(threshold), bounds_(bounds), slabLayers_(slabLayers), slabCount_(slabCount),
          enabled_(enabled) {}

    // The number of empty slabs from slab `first` on; 0 when it holds (or may hold) triangles.
    std::int64_t runFrom(std::int64_t first) {
        if constexpr (RegionalField<Field>) {
            if (!enabled_) {
                return 0;
            }
            std::int64_t run = 0;
            std::int64_t step = 1;
            while (step > 0 && first + run < slabCount_) {
                step = std::min(step, slabCount_ - first - run);
                if (below(first + run, first + run + step)) {
                    run += step;
                    step = std::min<std::int64_t>(step * 2, std::int64_t{1} << 20);
                } else {
                    step /= 2;
                }
            }
            return run;
        } else {
            (void)first;
            return 0;
        }
    }

private:
    // Whether every lattice point of the planes of slabs [begin, end) lies below.
    bool below(std::int64_t begin, std::int64_t end) {
        GridBox box;
        box.low[0] = bounds_.xLow;
        box.high[0] = bounds_.xHigh;
        box.low[1] = bounds_.yLow;
        box.high[1] = bounds_.yHigh;
        box.low[2] = static_cast<double>(bounds_.zLow + begin * slabLayers_);
        box.high[2] = static_cast<double>(std::min<std::int64_t>(bounds_.zLow + end * slabLayers_, bounds_.zHigh));
        // Only the bound is needed: the plain region when the field offers one.
        if constexpr (requires(FieldRegion& plain) { field_.describeRegion(box, plain); }) {
            field_.describeRegion(box, plain_);
            return plain_.bound < static_cast<double>(threshold_);
        } else {
            field_.describeRegion(box, region_);
            return region_.bound < static_cast<double>(threshold_);
        }
    }

    const Field& field_;
    float threshold_;
    GridBounds bounds_;
    std::int32_t slabLayers_;
    std::int64_t slabCount_;
    bool enabled_;
    FieldRegion plain_;
    RegionOf<Field> region_;
};

// The whole extraction, as extractFieldSurface, with shared crossings, tile
// skipping and slabs on options.threads threads. Same triangles, same order,
// same progress reports.
template <class Field, class Progress>
SurfaceSummary extractSurfaceInSlabs(const Field& field, float threshold, std::int32_t level,
                                     const GridBounds& bounds, TriangleConsumer& consumer, Progress&& progress,
                                     const SlabWalkOptions& options) {
    const bool hasCubes =
        bounds.zLow < bounds.zHigh && bounds.xLow < bounds.xHigh && bounds.yLow < bounds.yHigh;
    const std::int64_t width = std::int64_t{bounds.xHigh} - bounds.xLow + 1;
    const std::int64_t depth = std::int64_t{bounds.yHigh} - bounds.yLow + 1;
    if (!hasCubes || width * depth > maxSlabPlanePoints) {
        return extractFieldSurface(field, threshold, level, bounds, consumer, progress);
    }
    SurfaceSummary summary;
    const std::int64_t layers = std::int64_t{bounds.zHigh} - bounds.zLow;
    // Thin planes would make slabs whose hand-off costs more than their walk:
    // a slab gets at least minSlabPoints lattice points, as long as every
    // thread still has some eight slabs to walk.
    const std::int64_t thickEnough = (minSlabPoints + width * depth - 1) / (width * depth);
    const std::int64_t shareOfThread = layers / (8 * std::max<std::int64_t>(options.threads, 1));
    const auto slabLayers = static_cast<std::int32_t>(
        std::max<std::int64_t>({options.slabLayers, 1, std::min(thickEnough, shareOfThread)}));
    const std::int64_t slabCount = (layers + slabLayers - 1) / slabLayers;
    const auto slabBegin = [&](std::int64_t k) { return static_cast<std::int32_t>(bounds.zLow + k * slabLayers); };
    const auto slabEnd = [&](std::int64_t k) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(bounds.zLow + (k + 1) * slabLayers, bounds.zHigh));
    };
    // The progress reports of the empty slabs [first, end), as their walk would give them.
    const auto passEmpty = [&](std::int64_t first, std::int64_t end) {
        for (std::int32_t z = slabBegin(first); z < slabEnd(end - 1); ++z) {
            progress(layerProgress(z, bounds));
        }
    };
    const bool asText = consumer.writesTriangleText();
    const int threads = static_cast<int>(std::clamp<std::int64_t>(options.threads, 1, slabCount));
    EmptySlabRuns<Field> empties(field, threshold, bounds, slabLayers, slabCount, options.skipEmptyTiles);

    if (threads == 1) {
        const std::atomic<bool> never{false};
        SlabWorker<Field> worker(field, threshold, level, bounds, consumer, options);
        SlabOutput out;
        for (std::int64_t k = 0; k < slabCount;) {
            if (const std::int64_t run = empties.runFrom(k); run > 0) {
                passEmpty(k, k + run);
                k += run;
                continue;
            }
            worker.walkSlab(slabBegin(k), slabEnd(k), out, never);
            deliverSlab(out, asText, slabBegin(k), bounds, consumer, progress, summary.triangleCount);
            ++k;
        }
        finishSummary(field, bounds, options, summary);
        return summary;
    }

    // The slabs go out as items: one slab to walk, or a run of empty slabs
    // that no worker walks, so that a lattice of many empty layers costs no
    // hand-off per slab. Item i is kept in slot i % window once item
    // i - window is delivered.
    const std::int64_t window = 2 * std::int64_t{threads};
    // A slot to a cache line of its own: its worker updates the output's
    // counts with every triangle, and a neighbour's writes would stall it.
    struct alignas(64) Slot {
        SlabOutput out;
        std::int64_t first = 0; // the slabs [first, end)
        std::int64_t end = 0;
        bool empty = false;
        bool ready = false;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(window));
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t nextSlab = 0;
    std::int64_t nextItem = 0;
    std::int64_t delivered = 0; // items
    bool stopping = false;
    std::exception_ptr failure;
    std::atomic<bool> cancelled{false};

    const auto work = [&] {
        try {
            SlabWorker<Field> worker(field, threshold, level, bounds, consumer, options);
            for (;;) {
                Slot* slot = nullptr;
                {
                    std::unique_lock lock(mutex);
                    for (;;) {
                        changed.wait(lock, [&] {
                            return stopping || nextSlab >= slabCount || nextItem < delivered + window;
                        });
                        if (stopping || nextSlab >= slabCount) {
                            return;
                        }
                        slot = &slots[static_cast<std::size_t>(nextItem++ % window)];
                        slot->first = nextSlab;
                        const std::int64_t run = empties.runFrom(nextSlab);
                        slot->empty = run > 0;
                        nextSlab += std::max<std::int64_t>(run, 1);
                        slot->end = nextSlab;
                        if (!slot->empty) {
                            break;
                        }
                        slot->ready = true;
                        changed.notify_all();
                    }
                }
                worker.walkSlab(slabBegin(slot->first), slabEnd(slot->first), slot->out, cancelled);
                {
                    const std::lock_guard lock(mutex);
                    slot->ready = true;
                }
                changed.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                stopping = true;
            }
            cancelled.store(true);
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    const auto stopAndJoin = [&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        cancelled.store(true);
        changed.notify_all();
        for (std::thread& t : workers) {
            if (t.joinable()) {
                t.join();
            }
        }
    };
    try {
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back(work);
        }
        for (std::int64_t item = 0, slab = 0; slab < slabCount; ++item) {
            Slot& slot = slots[static_cast<std::size_t>(item % window)];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slot.ready || failure != nullptr; });
                if (failure) {
                    std::rethrow_exception(failure);
                }
            }
            if (slot.empty) {
                passEmpty(slot.first, slot.end);
            } else {
                deliverSlab(slot.out, asText, slabBegin(slot.first), bounds, consumer, progress,
                            summary.triangleCount);
            }
            slab = slot.end;
            {
                const std::lock_guard lock(mutex);
                slot.ready = false;
                delivered = item + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        stopAndJoin();
        throw;
    }
    stopAndJoin();
    finishSummary(field, bounds, options, summary);
    return summary;
}

} // namespace orbiscribe
