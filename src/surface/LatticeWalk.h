#pragma once

// The lattice walk behind extractIsosurface, written over any scalar field so
// that the triangle logic can be checked on synthetic fields.
//
// A field is a callable float(float x, float y, float z) in grid units; it must
// be deterministic and free of side effects. The walk visits every lattice
// cube (z outermost, then x, then y), finds the edges whose ends lie on
// opposite sides of |field| = threshold, refines each such crossing by
// bisection and joins the cube's crossing points into a fan of triangles
// from its first crossing point. It is a marching-cubes relative without a
// case table: the triangles come from a face rule on the crossing points, so
// a cube whose crossings form more than one polygon is not separated into
// pieces, and degenerate or overlapping triangles are possible.
//
// Sampling is kept apart from the triangle logic: the walk reads the values
// at lattice points through a sampler, either straight from the field
// (DirectLatticeSampler) or from two z planes filled once per layer
// (PlaneCachedLatticeSampler). Because the field is deterministic, both give
// the same triangles in the same order. Conversions walk with SlabWalk.h,
// which shares crossings, passes over tiles that cannot hold the surface and
// uses threads; this walk stays as the reference it is checked against.
//
// Nothing here allocates per cube or per triangle; the cached sampler
// allocates its two planes once per walk.

#include "surface/GridBounds.h"
#include "surface/Point3.h"
#include "surface/SurfaceSummary.h"
#include "surface/SurfaceTriangle.h"
#include "surface/TriangleConsumer.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

namespace orbiscribe {

// The twelve cube edges as offsets of their start and end corners from the
// cube's lower corner. Every edge runs in the positive direction of one axis.
// The row order fixes the order of the crossing points, and so the triangles.
using CubeEdgeOffsets = std::array<std::array<std::int16_t, 3>, 12>;

inline constexpr CubeEdgeOffsets cubeEdgeStart{{
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0},
    {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1},
}};

inline constexpr CubeEdgeOffsets cubeEdgeEnd{{
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 0},
    {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 1, 1},
}};

// Step of the forward differences that stand in for the surface normal.
inline constexpr double gradientStep = 0.01;

// Whether |value| - threshold is strictly greater than zero, the difference
// formed in single precision. A value exactly at the threshold is not above.
inline bool isAboveThreshold(float value, float threshold) {
    const float magnitude = value > 0.0f ? value : -value;
    const float difference = magnitude - threshold;
    return difference > 0.0f;
}

// Whether the field lies above the threshold at a point: by the field's own
// isAbove when it has one (which may decide without the exact value, and
// must agree with it), else from the value.
template <class Field>
bool sampleIsAbove(const Field& field, float x, float y, float z, float threshold) {
    if constexpr (requires { { field.isAbove(x, y, z, threshold) } -> std::convertible_to<bool>; }) {
        return field.isAbove(x, y, z, threshold);
    } else {
        return isAboveThreshold(field(x, y, z), threshold);
    }
}

// Midpoint of two points, per component in single precision. Halving is
// exact, so this equals the exact midpoint rounded once to float.
inline Point3 midpoint(const Point3& a, const Point3& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// Forward differences of the field along x, y and z with a step of 0.01 grid
// units: the step is added in double precision and the moved coordinate
// rounded to float before sampling. Not divided by the step, not normalised.
// `baseValue` receives the field at the point itself.
// A field may evaluate the four points in one call, with a member
// fourValues(xs, ys, zs, values) equal point for point to its operator().
template <class Field>
Point3 fieldGradient(const Field& field, const Point3& point, float& baseValue) {
    const float movedX = static_cast<float>(static_cast<double>(point.x) + gradientStep);
    const float movedY = static_cast<float>(static_cast<double>(point.y) + gradientStep);
    const float movedZ = static_cast<float>(static_cast<double>(point.z) + gradientStep);
    float values[4];
    if constexpr (requires(const float* p, float* v) { field.fourValues(p, p, p, v); }) {
        const float xs[4] = {point.x, movedX, point.x, point.x};
        const float ys[4] = {point.y, point.y, movedY, point.y};
        const float zs[4] = {point.z, point.z, point.z, movedZ};
        field.fourValues(xs, ys, zs, values);
    } else {
        values[0] = field(point.x, point.y, point.z);
        values[1] = field(movedX, point.y, point.z);
        values[2] = field(point.x, movedY, point.z);
        values[3] = field(point.x, point.y, movedZ);
    }
    const float base = values[0];
    baseValue = base;
    return {values[1] - base, values[2] - base, values[3] - base};
}

// Fills value0 and the normals (and, for the orientation finishing, the
// orientation) of a triangle whose corners are set, from the gradients at its
// corners: gradient(k, value) gives the gradient at corner k and, for k = 0,
// sets `value` to the field there. Corners 1 and 2 are asked for only by the
// corner-normals finishing.
template <class CornerGradient>
void finishTriangleWith(TriangleFinishing finishing, SurfaceTriangle& triangle,
                        CornerGradient&& gradient) {
    triangle.normals[0] = gradient(0, triangle.value0);
    if (finishing == TriangleFinishing::CornerNormals) {
        float unused = 0.0f;
        triangle.normals[1] = gradient(1, unused);
        triangle.normals[2] = gradient(2, unused);
        triangle.orientation = 0.0f;
        return;
    }
    const Point3& c0 = triangle.corners[0];
    const Point3& c1 = triangle.corners[1];
    const Point3& c2 = triangle.corners[2];
    const Point3 a{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    const Point3 b{c2.x - c0.x, c2.y - c0.y, c2.z - c0.z};
    // The right-handed normal of the corner order C0, C1, C2, all in float.
    const float mx = a.y * b.z - b.y * a.z;
    const float my = b.x * a.z - a.x * b.z;
    const float mz = a.x * b.y - b.x * a.y;
    const Point3& n0 = triangle.normals[0];
    triangle.orientation = mx * n0.x + my * n0.y + mz * n0.z;
    triangle.normals[1] = Point3{};
    triangle.normals[2] = Point3{};
}

// Fills value0 and the normals (and, for the orientation finishing, the
// orientation) of a triangle whose corners are set, sampling the field.
template <class Field>
void finishTriangle(const Field& field, TriangleFinishing finishing, SurfaceTriangle& triangle) {
    finishTriangleWith(finishing, triangle, [&](int corner, float& value) {
        return fieldGradient(field, triangle.corners[static_cast<std::size_t>(corner)], value);
    });
}

// The crossing points of one cube, in edge-table order. Each edge adds at
// most one point, so twelve slots always suffice.
struct CubeCrossings {
    std::array<Point3, 12> points{};
    int count = 0;
};

// Moves the bracket [a, b] of one crossing edge `level` times onto the half
// whose ends still differ in class (b keeps the class of the edge's end
// corner throughout) and returns the midpoint of the final bracket. With no
// step (level <= 0) that is the midpoint of the edge.
template <class Field>
Point3 refineCrossing(const Field& field, float threshold, std::int32_t level, Point3 a, Point3 b,
                      bool endAbove) {
    for (std::int32_t step = 0; step < level; ++step) {
        const Point3 m = midpoint(a, b);
        // Once the midpoint rounds onto an end, every further step would
        // leave the bracket as it is (the sampled class of that end cannot
        // change), so stopping early gives the same point for any level.
        if (m == a || m == b) {
            break;
        }
        if (sampleIsAbove(field, m.x, m.y, m.z, threshold) == endAbove) {
            b = m;
        } else {
            a = m;
        }
    }
    return midpoint(a, b);
}

// The face rule: for every pair of crossing points (Pt, Pi), t < i, that share
// a whole-number coordinate on some axis which P0 does not share (a common
// cube face without P0), calls emit(t, i). Pairs go t ascending, then i
// ascending; t = 0 never qualifies, so the loop starts at 1.
template <class EmitIndices>
void formTriangleIndices(const std::array<Point3, 12>& points, int count, EmitIndices&& emit) {
    const int n = count;
    if (n <= 2) {
        return;
    }
    const Point3& p0 = points[0];
    const auto sharesFaceWithout0 = [&p0](float pt, float pi, float origin) {
        return pt == pi && pt != origin && pt - std::trunc(pt) == 0.0f;
    };
    for (int t = 1; t < n - 1; ++t) {
        const Point3& pt = points[static_cast<std::size_t>(t)];
        for (int i = t + 1; i < n; ++i) {
            const Point3& pi = points[static_cast<std::size_t>(i)];
            if (sharesFaceWithout0(pt.x, pi.x, p0.x) || sharesFaceWithout0(pt.y, pi.y, p0.y) ||
                sharesFaceWithout0(pt.z, pi.z, p0.z)) {
                emit(t, i);
            }
        }
    }
}

// The face rule on the points themselves: calls emit(P0, Pt, Pi).
template <class Emit>
void formTriangles(const CubeCrossings& crossings, Emit&& emit) {
    const auto& points = crossings.points;
    formTriangleIndices(points, crossings.count, [&](int t, int i) {
        emit(points[0], points[static_cast<std::size_t>(t)], points[static_cast<std::size_t>(i)]);
    });
}

// The larger of `largest` and |value|; NaN leaves it as it is.
inline float largerMagnitude(float largest, float value) {
    const float magnitude = value > 0.0f ? value : -value;
    return magnitude > largest ? magnitude : largest;
}

// Whether the field is exactly 0 all along the lattice line x, z (every y):
// a field may tell so through reachesLine(x, z) (false: 0 there), which lets
// the walk pass over empty space far from every atom without sampling it.
// Cubes whose eight corners are all 0 hold no crossing whatever the
// threshold, so passing over them changes no triangle.
template <class Field>
bool mayBeNonZeroOnLine(const Field& field, std::int32_t x, std::int32_t z) {
    if constexpr (requires { field.reachesLine(x, z); }) {
        return field.reachesLine(x, z);
    } else {
        return true;
    }
}

// Lattice values straight from the field: every request is one sample.
template <class Field>
class DirectLatticeSampler {
public:
    explicit DirectLatticeSampler(const Field& field) : field_(field) {}

    void beginLayer(std::int32_t) {}

    // Precondition: nothing; any lattice point may be asked for.
    float at(std::int32_t x, std::int32_t y, std::int32_t z) const {
        const float value = field_(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        largest_ = largerMagnitude(largest_, value);
        return value;
    }

    // The largest |value| handed out so far.
    float largestMagnitude() const { return largest_; }

private:
    const Field& field_;
    mutable float largest_ = 0.0f;
};

// Lattice values of the planes z and z + 1 of the current layer, each point
// sampled once. Layers must be begun in ascending order of z, one apart; the
// plane z + 1 of one layer becomes the plane z of the next.
template <class Field>
class PlaneCachedLatticeSampler {
public:
    // Planes beyond this many points are not cached (see fitsBounds).
    static constexpr std::int64_t maxPlanePoints = std::int64_t{1} << 24;

    // Whether the planes of `bounds` are small enough to cache. The walk falls
    // back to direct sampling otherwise; both give the same triangles.
    static bool fitsBounds(const GridBounds& bounds) {
        const std::int64_t width = std::int64_t{bounds.xHigh} - bounds.xLow + 1;
        const std::int64_t depth = std::int64_t{bounds.yHigh} - bounds.yLow + 1;
        return width > 0 && depth > 0 && width <= maxPlanePoints && depth <= maxPlanePoints &&
               width * depth <= maxPlanePoints;
    }

    // Precondition: fitsBounds(bounds).
    PlaneCachedLatticeSampler(const Field& field, const GridBounds& bounds)
        : field_(field), xLow_(bounds.xLow), xHigh_(bounds.xHigh), yLow_(bounds.yLow),
          yHigh_(bounds.yHigh),
          rowLength_(static_cast<std::size_t>(std::int64_t{bounds.yHigh} - bounds.yLow + 1)),
          lower_(rowLength_ * static_cast<std::size_t>(std::int64_t{bounds.xHigh} - bounds.xLow + 1)),
          upper_(lower_.size()) {}

    void beginLayer(std::int32_t z) {
        if (hasLayer_ && z == lowerZ_ + 1) {
            std::swap(lower_, upper_);
        } else {
            fillPlane(z, lower_);
        }
        lowerZ_ = z;
        hasLayer_ = true;
        fillPlane(z + 1, upper_);
    }

    // Precondition: xLow <= x <= xHigh, yLow <= y <= yHigh, z is the current
    // layer or the one above it.
    float at(std::int32_t x, std::int32_t y, std::int32_t z) const {
        const std::vector<float>& plane = z == lowerZ_ ? lower_ : upper_;
        return plane[index(x, y)];
    }

    // The largest |value| of every plane filled so far.
    float largestMagnitude() const { return largest_; }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(std::int64_t{x} - xLow_) * rowLength_ +
               static_cast<std::size_t>(std::int64_t{y} - yLow_);
    }

    void fillPlane(std::int32_t z, std::vector<float>& plane) {
        const float zf = static_cast<float>(z);
        std::size_t k = 0;
        for (std::int32_t x = xLow_;; ++x) {
            const float xf = static_cast<float>(x);
            const bool empty = !mayBeNonZeroOnLine(field_, x, z);
            for (std::int32_t y = yLow_;; ++y) {
                const float value = empty ? 0.0f : field_(xf, static_cast<float>(y), zf);
                largest_ = largerMagnitude(largest_, value);
                plane[k++] = value;
                if (y == yHigh_) {
                    break;
                }
            }
            if (x == xHigh_) {
                break;
            }
        }
    }

    const Field& field_;
    std::int32_t xLow_;
    std::int32_t xHigh_;
    std::int32_t yLow_;
    std::int32_t yHigh_;
    std::size_t rowLength_;
    std::vector<float> lower_;
    std::vector<float> upper_;
    std::int32_t lowerZ_ = 0;
    bool hasLayer_ = false;
    float largest_ = 0.0f;
};

// Percentage reported after layer z: (z - zLow) * 100 / (zHigh - zLow),
// truncating. Formed in 64 bits so that no lattice can overflow it; for every
// lattice whose 32-bit product fits, the result is the same.
inline int layerProgress(std::int32_t z, const GridBounds& bounds) {
    const std::int64_t done = std::int64_t{z} - bounds.zLow;
    const std::int64_t total = std::int64_t{bounds.zHigh} - bounds.zLow;
    return static_cast<int>(done * 100 / total);
}

// Walks the cubes of `bounds` and calls onTriangle(P0, Pt, Pi) for every
// triangle in order, and layerDone(z) after the last cube of each layer z.
// The sampler supplies the values at lattice points; bisection midpoints are
// sampled from the field itself.
template <class Field, class Sampler, class OnTriangle, class OnLayerDone>
void walkLattice(const Field& field, Sampler& sampler, float threshold, std::int32_t level,
                 const GridBounds& bounds, OnTriangle&& onTriangle, OnLayerDone&& layerDone) {
    const bool hasCubesInLayer = bounds.xLow < bounds.xHigh && bounds.yLow < bounds.yHigh;
    CubeCrossings crossings;
    for (std::int32_t z = bounds.zLow; z < bounds.zHigh; ++z) {
        if (hasCubesInLayer) {
            sampler.beginLayer(z);
        }
        for (std::int32_t x = bounds.xLow; x < bounds.xHigh; ++x) {
            if (!mayBeNonZeroOnLine(field, x, z) && !mayBeNonZeroOnLine(field, x + 1, z) &&
                !mayBeNonZeroOnLine(field, x, z + 1) && !mayBeNonZeroOnLine(field, x + 1, z + 1)) {
                continue;
            }
            for (std::int32_t y = bounds.yLow; y < bounds.yHigh; ++y) {
                // Class of the eight corners, indexed by ox + 2 oy + 4 oz.
                std::array<bool, 8> cornerAbove{};
                for (int corner = 0; corner < 8; ++corner) {
                    const std::int32_t ox = corner & 1;
                    const std::int32_t oy = (corner >> 1) & 1;
                    const std::int32_t oz = (corner >> 2) & 1;
                    cornerAbove[static_cast<std::size_t>(corner)] =
                        isAboveThreshold(sampler.at(x + ox, y + oy, z + oz), threshold);
                }
                crossings.count = 0;
                for (std::size_t edge = 0; edge < cubeEdgeStart.size(); ++edge) {
                    const auto& start = cubeEdgeStart[edge];
                    const auto& end = cubeEdgeEnd[edge];
                    const bool startAbove = cornerAbove[static_cast<std::size_t>(
                        start[0] + 2 * start[1] + 4 * start[2])];
                    const bool endAbove =
                        cornerAbove[static_cast<std::size_t>(end[0] + 2 * end[1] + 4 * end[2])];
                    if (startAbove == endAbove) {
                        continue;
                    }
                    const Point3 a{static_cast<float>(x + start[0]), static_cast<float>(y + start[1]),
                                   static_cast<float>(z + start[2])};
                    const Point3 b{static_cast<float>(x + end[0]), static_cast<float>(y + end[1]),
                                   static_cast<float>(z + end[2])};
                    crossings.points[static_cast<std::size_t>(crossings.count++)] =
                        refineCrossing(field, threshold, level, a, b, endAbove);
                }
                formTriangles(crossings, onTriangle);
            }
        }
        layerDone(z);
    }
}

// The whole extraction over a field: walks the lattice (with cached planes
// when they fit), finishes every triangle as the consumer asks, hands it on
// and reports progress after every layer through progress(int). The final
// 100 is left to the caller. Returns the triangle count and the largest
// |value| at the lattice points walked.
template <class Field, class Progress>
SurfaceSummary extractFieldSurface(const Field& field, float threshold, std::int32_t level,
                         const GridBounds& bounds, TriangleConsumer& consumer, Progress&& progress) {
    const TriangleFinishing finishing = consumer.finishing();
    SurfaceTriangle triangle;
    SurfaceSummary summary;
    const auto onTriangle = [&](const Point3& c0, const Point3& c1, const Point3& c2) {
        ++summary.triangleCount;
        triangle.corners = {c0, c1, c2};
        finishTriangle(field, finishing, triangle);
        consumer.onTriangle(triangle);
    };
    const auto layerDone = [&](std::int32_t z) { progress(layerProgress(z, bounds)); };
    const bool hasCubes = bounds.zLow < bounds.zHigh && bounds.xLow < bounds.xHigh &&
                          bounds.yLow < bounds.yHigh;
    if (hasCubes && PlaneCachedLatticeSampler<Field>::fitsBounds(bounds)) {
        PlaneCachedLatticeSampler<Field> sampler(field, bounds);
        walkLattice(field, sampler, threshold, level, bounds, onTriangle, layerDone);
        summary.largestMagnitude = sampler.largestMagnitude();
    } else {
        DirectLatticeSampler<Field> sampler(field);
        walkLattice(field, sampler, threshold, level, bounds, onTriangle, layerDone);
        summary.largestMagnitude = sampler.largestMagnitude();
    }
    return summary;
}

} // namespace orbiscribe
