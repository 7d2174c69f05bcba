#pragma once

// The smooth surface (SmoothLatticeWalk.h: psi = +threshold and psi =
// -threshold as two closed lobes, marching cubes on the generated case
// table) walked with the slab walk's machinery (SlabWalk.h): each lattice
// point is classified once per plane into one bit for "above" and one for
// its sign, by the field's bounds, quick estimates and exact values in that
// order, with the same proofs; blocks, tiles and parts that cannot hold a
// point above are passed over; only the atoms that reach a tile are
// evaluated; slabs of layers are walked on several threads and handed on in
// z order. The lobes are the same, vertex for vertex and triangle for
// triangle, as exact evaluation at every point gives (the walk without the
// bounds, `skipEmptyTiles` off), and the same for any number of threads.
//
// The lattice is the box of `bounds` with one more layer of points on every
// side that counts as outside both lobes, so a lobe that meets the box is
// capped there and stays closed.
//
// Each lattice edge that a lobe crosses gets one vertex, refined by `level`
// bisection steps from its lower end, shared by every cube around that edge
// through per-plane pools found by one index slot per lattice point. Its
// normal is the normalised forward difference of psi (a step of 0.01 grid
// units), turned away from the lobe's inside; a vertex on an edge to the
// padding takes the face's direction.
//
// Slabs: a slab's vertices are numbered in the order its cubes make them;
// those on its bottom plane are the ones the slab below made on its top
// plane (every cube around a crossing edge makes its vertex), so delivery
// joins them by their edge and numbers the rest after the vertices already
// delivered. A worker that goes on from its own last slab keeps the plane
// and the vertices of that plane.

#include "surface/CubeCaseTable.h"
#include "surface/CubeCaseTriangles.h"
#include "surface/LobeMesh.h"
#include "surface/SlabWalk.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbiscribe {

// The lobes of one slab, numbered on their own, and its edges shared with
// the slabs below and above: (edge, vertex) for each lobe.
struct SmoothSlabOutput {
    std::array<LobeMesh, 2> lobes;
    std::array<std::vector<std::pair<std::int64_t, std::uint32_t>>, 2> bottom;
    std::array<std::vector<std::pair<std::int64_t, std::uint32_t>>, 2> top;
    std::int32_t layers = 0;

    void clear() {
        for (std::size_t s = 0; s < 2; ++s) {
            lobes[s].vertices.clear();
            lobes[s].normals.clear();
            lobes[s].triangles.clear();
            bottom[s].clear();
            top[s].clear();
        }
        layers = 0;
    }
};

// The box of `bounds` with one layer of padding on every side.
inline GridBounds paddedBounds(const GridBounds& bounds) {
    return {bounds.xLow - 1, bounds.xHigh + 1, bounds.yLow - 1, bounds.yHigh + 1, bounds.zLow - 1, bounds.zHigh + 1};
}

template <class Field>
class SmoothSlabWorker : private PlaneClassifier<Field> {
    using Base = PlaneClassifier<Field>;
    using Base::bounds_;
    using Base::classifyPlane;
    using Base::cubeRegion;
    using Base::depth_;
    using Base::field_;
    using Base::regional;
    using Base::row;
    using Base::signRow;
    using Base::threshold_;
    using Base::useRegions_;
    using Base::width_;
    using Base::words_;

public:
    // `bounds` without the padding, which the worker adds.
    SmoothSlabWorker(const Field& field, float threshold, std::int32_t level, const GridBounds& bounds,
                     bool useRegions)
        : Base(field, threshold, paddedBounds(bounds), useRegions, true), inner_(bounds), level_(level),
          boxLow_{static_cast<float>(bounds.xLow), static_cast<float>(bounds.yLow), static_cast<float>(bounds.zLow)},
          boxHigh_{static_cast<float>(bounds.xHigh), static_cast<float>(bounds.yHigh),
                   static_cast<float>(bounds.zHigh)} {
        const auto planePoints = static_cast<std::size_t>(width_ * depth_);
        for (auto& lobe : slots_) {
            for (auto& slots : lobe) {
                slots = ZeroedSlots(planePoints);
            }
        }
    }

    // Walks the padded lattice's layers [zBegin, zEnd) into `out` (cleared
    // first). Stops after any layer once `cancelled` is set.
    void walkSlab(std::int32_t zBegin, std::int32_t zEnd, SmoothSlabOutput& out, const std::atomic<bool>& cancelled) {
        out.clear();
        const bool continuing = zBegin == lastEnd_;
        lastEnd_ = noSlabEnd;
        for (std::size_t s = 0; s < 2; ++s) {
            if (!continuing) {
                for (auto& pool : pools_[s]) {
                    pool.clear();
                }
                continue;
            }
            // The bottom plane's vertices, made by the last slab: numbered anew here.
            for (const std::size_t p : {pool(Axis::X, zBegin), pool(Axis::Y, zBegin)}) {
                for (VertexRecord& record : pools_[s][p]) {
                    record.vertex = addVertex(out.lobes[s], record.point, record.normal);
                }
            }
        }
        for (std::int32_t z = zBegin; z < zEnd; ++z) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return;
            }
            if (z == zBegin && !continuing) {
                classify(z);
            } else {
                for (auto& lobe : pools_) {
                    lobe[pool(Axis::X, z + 1)].clear();
                    lobe[pool(Axis::Y, z + 1)].clear();
                }
            }
            for (auto& lobe : pools_) {
                lobe[zPool].clear();
            }
            classify(z + 1);
            walkLayer(z, out);
            if (z == zBegin) {
                shareEdges(z, out.bottom);
            }
            ++out.layers;
        }
        shareEdges(zEnd, out.top);
        lastEnd_ = zEnd;
    }

private:
    enum class Axis { X, Y, Z };
    static constexpr std::size_t zPool = 4;
    static constexpr std::uint32_t noVertex = std::numeric_limits<std::uint32_t>::max();

    struct VertexRecord {
        std::int64_t key = 0; // the lattice point the edge starts at, as a plane-major index
        std::uint32_t vertex = 0;
        Point3 point;
        Point3 normal;
    };

    static std::size_t pool(Axis axis, std::int32_t z) {
        if (axis == Axis::Z) {
            return zPool;
        }
        return (axis == Axis::X ? 0u : 2u) + static_cast<std::size_t>(z & 1);
    }

    static std::uint32_t addVertex(LobeMesh& mesh, const Point3& point, const Point3& normal) {
        mesh.vertices.push_back(point);
        mesh.normals.push_back(normal);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }

    // The x and y edges of plane z with their vertices, as (edge, vertex):
    // the edge is its start point within the plane, twice, plus 1 for y.
    void shareEdges(std::int32_t z, std::array<std::vector<std::pair<std::int64_t, std::uint32_t>>, 2>& shared) {
        const std::int64_t planeStart = (std::int64_t{z} - bounds_.zLow) * width_ * depth_;
        for (std::size_t s = 0; s < 2; ++s) {
            for (const Axis axis : {Axis::X, Axis::Y}) {
                for (const VertexRecord& record : pools_[s][pool(axis, z)]) {
                    shared[s].emplace_back((record.key - planeStart) * 2 + (axis == Axis::Y ? 1 : 0), record.vertex);
                }
            }
        }
    }

    // Classifies plane z of the padded lattice; the padding is outside.
    void classify(std::int32_t z) {
        const auto plane = static_cast<std::size_t>(z & 1);
        if (z < inner_.zLow || z > inner_.zHigh) {
            std::fill(this->bits_[plane].begin(), this->bits_[plane].end(), 0);
            std::fill(this->signs_[plane].begin(), this->signs_[plane].end(), 0);
            return;
        }
        classifyPlane(z);
        const auto clearPoint = [&](std::int32_t x, std::int64_t j) {
            const std::uint64_t mask = ~(std::uint64_t{1} << (j & 63));
            row(z, x)[j >> 6] &= mask;
            signRow(z, x)[j >> 6] &= mask;
        };
        for (std::int32_t x = bounds_.xLow; x <= bounds_.xHigh; ++x) {
            if (x == bounds_.xLow || x == bounds_.xHigh) {
                std::fill(row(z, x), row(z, x) + words_, 0);
                std::fill(signRow(z, x), signRow(z, x) + words_, 0);
                continue;
            }
            clearPoint(x, 0);
            clearPoint(x, depth_ - 1);
        }
    }

    // The bits of lobe s (0 positive, 1 negative) in word w of row x of plane z.
    std::uint64_t lobeWord(std::size_t s, std::int32_t z, std::int32_t x, std::int64_t w) {
        const std::uint64_t above = row(z, x)[w];
        const std::uint64_t negative = signRow(z, x)[w];
        return s == 0 ? above & ~negative : above & negative;
    }

    bool inside(std::size_t s, std::int32_t x, std::int32_t y, std::int32_t z) {
        const auto j = static_cast<std::size_t>(std::int64_t{y} - bounds_.yLow);
        return (lobeWord(s, z, x, static_cast<std::int64_t>(j >> 6)) >> (j & 63)) & 1u;
    }

    // Finds the cubes of layer z that each lobe crosses, 64 at a time, x
    // ascending, then y ascending. Words whose four rows hold no point above
    // (most of the lattice) are passed over at once.
    void walkLayer(std::int32_t z, SmoothSlabOutput& out) {
        const std::int64_t cubesInRow = depth_ - 1;
        for (std::int32_t x = bounds_.xLow; x < bounds_.xHigh; ++x) {
            const std::uint64_t* above[4] = {row(z, x), row(z, x + 1), row(z + 1, x), row(z + 1, x + 1)};
            const std::uint64_t* negative[4] = {signRow(z, x), signRow(z, x + 1), signRow(z + 1, x),
                                                signRow(z + 1, x + 1)};
            for (std::int64_t w = 0; w < words_; ++w) {
                const bool last = w + 1 == words_;
                std::uint64_t anyAbove = 0;
                for (int r = 0; r < 4; ++r) {
                    anyAbove |= above[r][w] | (last ? 0 : above[r][w + 1] & 1u);
                }
                if (anyAbove == 0) {
                    continue;
                }
                std::array<std::uint64_t, 2> mixed{};
                for (std::size_t s = 0; s < 2; ++s) {
                    const auto lobe = [&](int r, std::int64_t v) {
                        return s == 0 ? above[r][v] & ~negative[r][v] : above[r][v] & negative[r][v];
                    };
                    std::uint64_t all = ~std::uint64_t{0};
                    std::uint64_t any = 0;
                    for (int r = 0; r < 4; ++r) {
                        const std::uint64_t here = lobe(r, w);
                        const std::uint64_t next = (here >> 1) | (last ? 0 : lobe(r, w + 1) << 63);
                        all &= here & next;
                        any |= here | next;
                    }
                    mixed[s] = any & ~all;
                }
                std::uint64_t either = mixed[0] | mixed[1];
                const std::int64_t firstCube = w * 64;
                if (cubesInRow - firstCube < 64) {
                    const std::int64_t valid = std::max<std::int64_t>(cubesInRow - firstCube, 0);
                    either &= valid == 0 ? 0 : (~std::uint64_t{0} >> (64 - valid));
                }
                while (either != 0) {
                    const int bit = std::countr_zero(either);
                    either &= either - 1;
                    const auto y = static_cast<std::int32_t>(bounds_.yLow + firstCube + bit);
                    for (std::size_t s = 0; s < 2; ++s) {
                        if ((mixed[s] >> bit) & 1u) {
                            walkCube(s, x, y, z, out);
                        }
                    }
                }
            }
        }
    }

    void walkCube(std::size_t s, std::int32_t x, std::int32_t y, std::int32_t z, SmoothSlabOutput& out) {
        if constexpr (regional) {
            if (useRegions_) {
                const RegionView<Field> view{&field_, &cubeRegion(x, y, z)};
                walkCubeWith(view, s, x, y, z, out);
                return;
            }
        }
        walkCubeWith(field_, s, x, y, z, out);
    }

    bool inBox(const Point3& p) const {
        return p.x >= boxLow_.x && p.x <= boxHigh_.x && p.y >= boxLow_.y && p.y <= boxHigh_.y && p.z >= boxLow_.z &&
               p.z <= boxHigh_.z;
    }

    // Whether p lies inside lobe s: within the box and psi > threshold for
    // the positive lobe, psi < -threshold for the negative one.
    template <class Sampler>
    bool insideAt(const Sampler& sampler, std::size_t s, const Point3& p) const {
        if (!inBox(p)) {
            return false;
        }
        bool negative = false;
        return sampleIsAboveSigned(sampler, p.x, p.y, p.z, threshold_, negative) && negative == (s == 1);
    }

    // The vertex where lobe s crosses the lattice edge from a to b (a inside
    // when aInside), found by bisection and given its outward normal.
    template <class Sampler>
    VertexRecord makeVertex(const Sampler& sampler, std::size_t s, Point3 a, Point3 b, bool aInside, Axis axis) const {
        const bool padded = !inBox(a) || !inBox(b);
        for (std::int32_t step = 0; step < level_; ++step) {
            const Point3 m = midpoint(a, b);
            if (m == a || m == b) {
                break;
            }
            if (insideAt(sampler, s, m) == aInside) {
                a = m;
            } else {
                b = m;
            }
        }
        VertexRecord record;
        record.point = midpoint(a, b);
        const Point3& p = record.point;
        // Outward: from the inside end of the edge toward its outside end.
        Point3 normal{};
        (axis == Axis::X ? normal.x : axis == Axis::Y ? normal.y : normal.z) = aInside ? 1.0f : -1.0f;
        if (!padded) {
            const float mx = static_cast<float>(static_cast<double>(p.x) + gradientStep);
            const float my = static_cast<float>(static_cast<double>(p.y) + gradientStep);
            const float mz = static_cast<float>(static_cast<double>(p.z) + gradientStep);
            float values[4];
            if constexpr (requires(const float* q, float* v) { sampler.fourValues(q, q, q, v); }) {
                const float xs[4] = {p.x, mx, p.x, p.x};
                const float ys[4] = {p.y, p.y, my, p.y};
                const float zs[4] = {p.z, p.z, p.z, mz};
                sampler.fourValues(xs, ys, zs, values);
            } else {
                values[0] = sampler(p.x, p.y, p.z);
                values[1] = sampler(mx, p.y, p.z);
                values[2] = sampler(p.x, my, p.z);
                values[3] = sampler(p.x, p.y, mz);
            }
            const float base = values[0];
            const double gx = static_cast<double>(values[1]) - base;
            const double gy = static_cast<double>(values[2]) - base;
            const double gz = static_cast<double>(values[3]) - base;
            const double length = std::sqrt(gx * gx + gy * gy + gz * gz);
            // psi falls outward from the positive lobe and rises outward from the negative one.
            const double sign = s == 1 ? 1.0 : -1.0;
            if (length > 0.0 && std::isfinite(length)) {
                normal = {static_cast<float>(sign * gx / length), static_cast<float>(sign * gy / length),
                          static_cast<float>(sign * gz / length)};
            }
        }
        record.normal = normal;
        return record;
    }

    template <class Sampler>
    void walkCubeWith(const Sampler& sampler, std::size_t s, std::int32_t x, std::int32_t y, std::int32_t z,
                      SmoothSlabOutput& out) {
        unsigned pattern = 0;
        for (int c = 0; c < 8; ++c) {
            pattern |= inside(s, x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1)) ? (1u << c) : 0u;
        }
        if (pattern == 0 || pattern == 255) {
            return;
        }
        const CubeCase& cubeCase = cubeCaseTable()[pattern];
        const std::array<CubeEdge, 12>& edges = cubeEdges();
        LobeMesh& mesh = out.lobes[s];
        const auto vertexOf = [&](int edgeNumber) {
            const CubeEdge& e = edges[static_cast<std::size_t>(edgeNumber)];
            const std::int32_t sx = x + e.ox;
            const std::int32_t sy = y + e.oy;
            const std::int32_t sz = z + e.oz;
            const Axis axis = e.axis == 0 ? Axis::X : e.axis == 1 ? Axis::Y : Axis::Z;
            const std::size_t p = pool(axis, sz);
            const auto slot = static_cast<std::size_t>((std::int64_t{sx} - bounds_.xLow) * depth_ +
                                                       (std::int64_t{sy} - bounds_.yLow));
            const std::int64_t key = (std::int64_t{sz} - bounds_.zLow) * width_ * depth_ + static_cast<std::int64_t>(slot);
            std::vector<VertexRecord>& vertexPool = pools_[s][p];
            std::uint32_t& index = slots_[s][p][slot];
            if (index >= vertexPool.size() || vertexPool[index].key != key) {
                const Point3 a{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)};
                Point3 b = a;
                (axis == Axis::X ? b.x : axis == Axis::Y ? b.y : b.z) += 1.0f;
                const int startCorner = e.ox + 2 * e.oy + 4 * e.oz;
                VertexRecord record = makeVertex(sampler, s, a, b, (pattern >> startCorner) & 1u, axis);
                record.key = key;
                record.vertex = addVertex(mesh, record.point, record.normal);
                index = static_cast<std::uint32_t>(vertexPool.size());
                vertexPool.push_back(record);
            }
            return vertexPool[index].vertex;
        };
        triangulateCubeCase(cubeCase, mesh, vertexOf, addTriangleAsGiven);
    }

    GridBounds inner_;
    std::int32_t level_;
    Point3 boxLow_;
    Point3 boxHigh_;
    // Per lobe: x edges of even and odd planes, y edges likewise, z edges.
    std::array<std::array<std::vector<VertexRecord>, 5>, 2> pools_;
    std::array<std::array<ZeroedSlots, 5>, 2> slots_;
    static constexpr std::int64_t noSlabEnd = std::int64_t{1} << 40;
    std::int64_t lastEnd_ = noSlabEnd;
};

// Joins the slabs' lobes into the whole surface, in slab order.
class SmoothSlabJoiner {
public:
    void add(const SmoothSlabOutput& out) {
        for (std::size_t s = 0; s < 2; ++s) {
            const LobeMesh& part = out.lobes[s];
            LobeMesh& whole = s == 0 ? surface_.positive : surface_.negative;
            remap_.assign(part.vertices.size(), noVertex);
            for (const auto& [edge, vertex] : out.bottom[s]) {
                const auto found = below_[s].find(edge);
                if (found != below_[s].end()) {
                    remap_[vertex] = found->second;
                }
            }
            for (std::size_t v = 0; v < part.vertices.size(); ++v) {
                if (remap_[v] == noVertex) {
                    remap_[v] = static_cast<std::uint32_t>(whole.vertices.size());
                    whole.vertices.push_back(part.vertices[v]);
                    whole.normals.push_back(part.normals[v]);
                }
            }
            for (const auto& t : part.triangles) {
                whole.triangles.push_back({remap_[t[0]], remap_[t[1]], remap_[t[2]]});
            }
            below_[s].clear();
            for (const auto& [edge, vertex] : out.top[s]) {
                below_[s].emplace(edge, remap_[vertex]);
            }
        }
    }

    OrbitalSurface take() { return std::move(surface_); }

private:
    static constexpr std::uint32_t noVertex = std::numeric_limits<std::uint32_t>::max();
    OrbitalSurface surface_;
    std::array<std::unordered_map<std::int64_t, std::uint32_t>, 2> below_;
    std::vector<std::uint32_t> remap_;
};

// The whole smooth surface of `field` over `bounds` (plus the padding).
// progress(int) runs on the calling thread after every layer with the whole
// percentage done, below 100.
template <class Field, class Progress>
OrbitalSurface extractSmoothSurfaceInSlabs(const Field& field, float threshold, std::int32_t level,
                                           const GridBounds& bounds, Progress&& progress,
                                           const SlabWalkOptions& options) {
    if (!(threshold > 0.0f) || bounds.xLow > bounds.xHigh || bounds.yLow > bounds.yHigh ||
        bounds.zLow > bounds.zHigh) {
        return {};
    }
    const GridBounds padded = paddedBounds(bounds);
    const std::int32_t slabLayers = std::max<std::int32_t>(options.slabLayers, 1);
    const std::int64_t layers = std::int64_t{padded.zHigh} - padded.zLow;
    const std::int64_t slabCount = (layers + slabLayers - 1) / slabLayers;
    const auto slabBegin = [&](std::int64_t k) { return static_cast<std::int32_t>(padded.zLow + k * slabLayers); };
    const auto slabEnd = [&](std::int64_t k) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(padded.zLow + (k + 1) * slabLayers, padded.zHigh));
    };
    SmoothSlabJoiner joiner;
    std::int64_t layersDone = 0;
    walkSlabsInOrder<SmoothSlabOutput>(
        slabCount, options.threads,
        [&] { return SmoothSlabWorker<Field>(field, threshold, level, bounds, options.skipEmptyTiles); },
        [&](SmoothSlabWorker<Field>& worker, std::int64_t k, SmoothSlabOutput& out,
            const std::atomic<bool>& cancelled) { worker.walkSlab(slabBegin(k), slabEnd(k), out, cancelled); },
        [&](std::int64_t, const SmoothSlabOutput& out) {
            joiner.add(out);
            for (std::int32_t layer = 0; layer < out.layers; ++layer) {
                ++layersDone;
                if (layersDone < layers) {
                    progress(static_cast<int>(layersDone * 100 / layers));
                }
            }
        });
    return joiner.take();
}

} // namespace orbiscribe
