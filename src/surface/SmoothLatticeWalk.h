#pragma once

// The smooth surface: psi = +threshold and psi = -threshold extracted as two
// separate closed lobes with marching cubes (the table of CubeCaseTable.h),
// written over any scalar field so that it can be checked on analytic fields.
//
// A field is a callable float(float x, float y, float z) in grid units,
// deterministic and free of side effects. The lattice is the classic walk's
// (GridBounds: points xLow..xHigh and so on) with one more layer of points
// on every side that counts as outside both lobes, so a lobe cut by the box
// is capped there and stays closed.
//
// Each lattice edge that a lobe crosses gets one vertex, refined by `level`
// bisection steps as the classic walk refines its crossings, and shared by
// every cube around that edge. Its normal is the normalised gradient of the
// field (forward differences), turned away from the lobe's inside. A vertex
// on an edge to the padding layer lies at the box's face and takes the
// face's direction as its normal.
//
// The values of one z plane are computed once (split over threads, by rows);
// two planes are kept, with the vertex numbers of the edges in them. This is
// the plain walk, every lattice point evaluated: conversions walk with
// SmoothSlabWalk.h, which gives the same mesh and is checked against this.

#include "surface/CubeCaseTable.h"
#include "surface/CubeCaseTriangles.h"
#include "surface/GridBounds.h"
#include "surface/LobeMesh.h"
#include "surface/Point3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace orbiscribe {

namespace smooth_walk_detail {

inline constexpr std::uint32_t noVertex = std::numeric_limits<std::uint32_t>::max();
inline constexpr double gradientStep = 0.01;

// Which side of one lobe a value is on: inside psi > t for the positive lobe,
// psi < -t for the negative one.
struct LobeSide {
    float threshold = 0.0f;
    bool negative = false;
    bool inside(float value) const { return negative ? value < -threshold : value > threshold; }
};

// The vertex numbers of one lobe's lattice edges in the planes of one layer.
struct LobeEdges {
    std::vector<std::uint32_t> lowerX, lowerY, upperX, upperY, vertical;
    // Each member by name: GCC 12 at -O2/-O3 loses a later store into these
    // vectors when they are reached through a braced list of their addresses
    // (its points-to analysis), so no loop over {&a, &b, ...} here.
    void resize(std::size_t n)
    {
        lowerX.assign(n, noVertex);
        lowerY.assign(n, noVertex);
        upperX.assign(n, noVertex);
        upperY.assign(n, noVertex);
        vertical.assign(n, noVertex);
    }
};

// The slot of a cube's edge `e` among one lobe's edges of the layer: x and
// y edges in the lower or upper plane, z edges between them.
inline std::uint32_t& edgeSlot(LobeEdges& edges, const CubeEdge& e, std::size_t at)
{
    std::vector<std::uint32_t>& slots =
        e.axis == 2 ? edges.vertical : e.axis == 0 ? (e.oz ? edges.upperX : edges.lowerX) : (e.oz ? edges.upperY : edges.lowerY);
    return slots[at];
}

} // namespace smooth_walk_detail

// Splits rows [0, count) over up to `threads` threads and runs work(begin, end).
template <class Work>
void forRowRanges(std::int64_t count, unsigned threads, const Work& work)
{
    threads = static_cast<unsigned>(std::clamp<std::int64_t>(std::min<std::int64_t>(threads, count / 8), 1, 64));
    if (threads <= 1) {
        work(std::int64_t{0}, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&work, count, threads, t] { work(count * t / threads, count * (t + 1) / threads); });
    work(std::int64_t{0}, count / threads);
    for (std::thread& thread : pool)
        thread.join();
}

// The whole extraction. progress(int) is called after every layer with the
// whole percentage done (never 100; that is left to the caller). A
// threshold that is not above 0 gives no surface, as in the classic walk.
template <class Field, class Progress>
OrbitalSurface extractSmoothFieldSurface(const Field& field, float threshold, std::int32_t level,
                                         const GridBounds& bounds, Progress&& progress,
                                         unsigned threads = std::thread::hardware_concurrency(),
                                         float* largestMagnitude = nullptr)
{
    using namespace smooth_walk_detail;
    OrbitalSurface surface;
    // The lattice values are sampled even when no surface can come of them,
    // so that the largest |psi| can be told.
    const bool noSurface = !(threshold > 0.0f);
    if (bounds.xLow > bounds.xHigh || bounds.yLow > bounds.yHigh ||
        bounds.zLow > bounds.zHigh)
        return surface;

    // Padded lattice: point p along x is xLow - 1 + p, for p in [0, nx).
    const std::int64_t nx = std::int64_t{bounds.xHigh} - bounds.xLow + 3;
    const std::int64_t ny = std::int64_t{bounds.yHigh} - bounds.yLow + 3;
    const std::int64_t nz = std::int64_t{bounds.zHigh} - bounds.zLow + 3;
    const std::size_t planeSize = static_cast<std::size_t>(nx * ny);
    const auto index = [ny](std::int64_t i, std::int64_t j) { return static_cast<std::size_t>(i * ny + j); };
    const auto coordinate = [](std::int32_t low, std::int64_t p) { return static_cast<float>(low - 1 + p); };

    std::vector<float> lowerValues(planeSize, 0.0f);
    std::vector<float> upperValues(planeSize, 0.0f);
    const auto fillPlane = [&](std::int64_t k, std::vector<float>& plane) {
        std::fill(plane.begin(), plane.end(), 0.0f);
        if (k == 0 || k == nz - 1)
            return;
        const float z = coordinate(bounds.zLow, k);
        // Threads pay off only on planes of some size.
        const unsigned planeThreads = (nx - 2) * (ny - 2) >= 20000 && threads > 0 ? threads : 1;
        forRowRanges(nx - 2, planeThreads, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin + 1; i < end + 1; ++i) {
                const float x = coordinate(bounds.xLow, i);
                for (std::int64_t j = 1; j + 1 < ny; ++j)
                    plane[index(i, j)] = field(x, coordinate(bounds.yLow, j), z);
            }
        });
    };

    const std::array<LobeSide, 2> sides{LobeSide{threshold, false}, LobeSide{threshold, true}};
    // Each lobe's mesh by name, not through an array of their addresses (the
    // shape whose stores GCC 12's points-to analysis can lose).
    const auto meshOf = [&surface](int s) -> LobeMesh& { return s == 0 ? surface.positive : surface.negative; };
    std::array<LobeEdges, 2> edges;
    for (LobeEdges& e : edges)
        e.resize(planeSize);

    const Point3 boxLow{static_cast<float>(bounds.xLow), static_cast<float>(bounds.yLow),
                        static_cast<float>(bounds.zLow)};
    const Point3 boxHigh{static_cast<float>(bounds.xHigh), static_cast<float>(bounds.yHigh),
                         static_cast<float>(bounds.zHigh)};
    const auto inBox = [&](const Point3& p) {
        return p.x >= boxLow.x && p.x <= boxHigh.x && p.y >= boxLow.y && p.y <= boxHigh.y && p.z >= boxLow.z &&
               p.z <= boxHigh.z;
    };

    // The vertex where lobe `s` crosses the lattice edge from a to b (a inside
    // when aInside), found by bisection and given its outward normal.
    const auto makeVertex = [&](int s, Point3 a, Point3 b, bool aInside, int axis) -> std::uint32_t {
        const LobeSide& side = sides[static_cast<std::size_t>(s)];
        LobeMesh& mesh = meshOf(s);
        const bool padded = !inBox(a) || !inBox(b);
        const auto insideAt = [&](const Point3& p) { return inBox(p) && side.inside(field(p.x, p.y, p.z)); };
        for (std::int32_t step = 0; step < level; ++step) {
            const Point3 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
            if (m == a || m == b)
                break;
            if (insideAt(m) == aInside)
                a = m;
            else
                b = m;
        }
        const Point3 p{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
        // Outward: from the inside end of the edge toward its outside end.
        Point3 along{};
        (axis == 0 ? along.x : axis == 1 ? along.y : along.z) = aInside ? 1.0f : -1.0f;
        Point3 normal = along;
        if (!padded) {
            const float base = field(p.x, p.y, p.z);
            const auto moved = [](float v) { return static_cast<float>(static_cast<double>(v) + gradientStep); };
            const double gx = static_cast<double>(field(moved(p.x), p.y, p.z)) - base;
            const double gy = static_cast<double>(field(p.x, moved(p.y), p.z)) - base;
            const double gz = static_cast<double>(field(p.x, p.y, moved(p.z))) - base;
            const double length = std::sqrt(gx * gx + gy * gy + gz * gz);
            // psi falls outward from the positive lobe and rises outward from the negative one.
            const double sign = side.negative ? 1.0 : -1.0;
            if (length > 0.0 && std::isfinite(length))
                normal = {static_cast<float>(sign * gx / length), static_cast<float>(sign * gy / length),
                          static_cast<float>(sign * gz / length)};
        }
        mesh.vertices.push_back(p);
        mesh.normals.push_back(normal);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    };

    const std::array<CubeEdge, 12>& cubeEdgeList = cubeEdges();
    const std::array<CubeCase, 256>& table = cubeCaseTable();

    fillPlane(0, upperValues);
    for (std::int64_t k = 0; k + 1 < nz; ++k) {
        std::swap(lowerValues, upperValues);
        fillPlane(k + 1, upperValues);
        if (largestMagnitude)
            for (float v : upperValues)
                *largestMagnitude = std::max(*largestMagnitude, std::fabs(v));
        if (noSurface) {
            if (k + 2 < nz)
                progress(static_cast<int>(k * 100 / (nz - 1)));
            continue;
        }
        for (LobeEdges& e : edges) {
            std::swap(e.lowerX, e.upperX);
            std::swap(e.lowerY, e.upperY);
            std::fill(e.upperX.begin(), e.upperX.end(), noVertex);
            std::fill(e.upperY.begin(), e.upperY.end(), noVertex);
            std::fill(e.vertical.begin(), e.vertical.end(), noVertex);
        }
        for (std::int64_t i = 0; i + 1 < nx; ++i) {
            for (std::int64_t j = 0; j + 1 < ny; ++j) {
                std::array<float, 8> corner;
                for (int c = 0; c < 8; ++c) {
                    const std::vector<float>& plane = (c & 4) ? upperValues : lowerValues;
                    corner[static_cast<std::size_t>(c)] = plane[index(i + (c & 1), j + ((c >> 1) & 1))];
                }
                for (int s = 0; s < 2; ++s) {
                    const LobeSide& side = sides[static_cast<std::size_t>(s)];
                    unsigned pattern = 0;
                    for (int c = 0; c < 8; ++c)
                        pattern |= side.inside(corner[static_cast<std::size_t>(c)]) ? (1u << c) : 0u;
                    if (pattern == 0 || pattern == 255)
                        continue;
                    const CubeCase& cubeCase = table[pattern];
                    LobeEdges& lobeEdges = edges[static_cast<std::size_t>(s)];
                    LobeMesh& mesh = meshOf(s);
                    const auto vertexOf = [&](int edge) {
                        const CubeEdge& e = cubeEdgeList[static_cast<std::size_t>(edge)];
                        std::uint32_t& slot = edgeSlot(lobeEdges, e, index(i + e.ox, j + e.oy));
                        if (slot == noVertex) {
                            const Point3 a{coordinate(bounds.xLow, i + e.ox), coordinate(bounds.yLow, j + e.oy),
                                           coordinate(bounds.zLow, k + e.oz)};
                            Point3 b = a;
                            (e.axis == 0 ? b.x : e.axis == 1 ? b.y : b.z) += 1.0f;
                            const int startCorner = e.ox + 2 * e.oy + 4 * e.oz;
                            slot = makeVertex(s, a, b, (pattern >> startCorner) & 1u, e.axis);
                        }
                        return slot;
                    };
                    triangulateCubeCase(cubeCase, mesh, vertexOf, addTriangleAsGiven);
                }
            }
        }
        if (k + 2 < nz)
            progress(static_cast<int>(k * 100 / (nz - 1)));
    }
    return surface;
}

} // namespace orbiscribe
