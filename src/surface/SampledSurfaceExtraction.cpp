/*
 * Builds the smooth surface of a cube of samples by visiting every cell of the sample lattice,
 * widened by one layer of zeros on each side. For each of the two lobes, the eight corners of a
 * cell form a bit pattern that picks an entry in the case table, and the triangles of that entry
 * ask for vertices by cell edge. A vertex is made the first time its edge is asked for and its
 * index is kept in per-plane edge slots, so neighbouring cells share it. Those slots roll upward
 * with the layers, so the layers must be walked in ascending k.
 */
#include "surface/SampledSurfaceExtraction.h"

#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"
#include "orbital/SampledGrid.h"
#include "surface/CubeCaseTable.h"
#include "surface/CubeCaseTriangles.h"
#include "surface/SmoothLatticeWalk.h"

#include <cmath>

namespace orbiscribe {

bool drawsOnOwnSamples(const OrbitalModel& molecule, const SurfaceSettings& settings)
{
    return !settings.scaleChosen && settings.surfaceStyle == SurfaceStyle::Smooth && holdsOnlySamples(molecule);
}

namespace {

using smooth_walk_detail::edgeSlot;
using smooth_walk_detail::LobeEdges;
using smooth_walk_detail::LobeSide;
using smooth_walk_detail::noVertex;

Point3 pointOf(const std::array<double, 3>& p)
{
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

// The unit vector along v, or `fallback` where v has no direction.
Point3 unitOr(const std::array<double, 3>& v, const Point3& fallback)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated comparison also catches NaN, and an infinite length would turn the quotients
    // into zeros or NaN, so all of these take the fallback.
    if (!(length > 0.0) || !std::isfinite(length))
        return fallback;
    return pointOf({v[0] / length, v[1] / length, v[2] / length});
}

} // namespace

OrbitalSurface extractSampledSurface(const SampledGrid& grid, const LatticeFrame& frame, float threshold,
                                     const ProgressCallback& progress, SurfaceSummary* summary)
{
    OrbitalSurface surface;
    // Filled before the early return, so that an empty surface still reports the largest
    // magnitude.
    if (summary)
        *summary = SurfaceSummary{0, static_cast<float>(grid.largestMagnitude())};
    const std::array<std::int32_t, 3>& counts = grid.counts();
    // The negated test also turns away a NaN threshold. An axis with a single point has no
    // neighbour to difference against: the derivative's divisor high - low would be 0.
    if (!(threshold > 0.0f) || counts[0] < 2 || counts[1] < 2 || counts[2] < 2)
        return surface;

    // Padded indices: point P along an axis is sample P - 1; P = 0 and
    // P = count + 1 lie outside the cube and hold 0, outside both lobes.
    const std::int64_t nx = std::int64_t{counts[0]} + 2;
    const std::int64_t ny = std::int64_t{counts[1]} + 2;
    const std::int64_t nz = std::int64_t{counts[2]} + 2;
    const auto real = [&counts](std::int64_t p, int axis) { return p >= 1 && p <= counts[static_cast<std::size_t>(axis)]; };
    const auto value = [&](std::int64_t i, std::int64_t j, std::int64_t k) -> float {
        if (!real(i, 0) || !real(j, 1) || !real(k, 2))
            return 0.0f;
        return grid.sample(static_cast<std::int32_t>(i - 1), static_cast<std::int32_t>(j - 1),
                           static_cast<std::int32_t>(k - 1));
    };
    // The field's derivative along index axis `axis` at a sample (padded indices).
    const auto derivative = [&](std::int64_t i, std::int64_t j, std::int64_t k, int axis) -> double {
        std::int64_t at[3] = {i, j, k};
        const std::int64_t p = at[axis];
        // Needs p within 1 to count. The ends are held back so that the zeros of the padding never
        // enter a difference: with count = 5, p = 1 takes points 1 and 2 over a step of 1, p = 3
        // takes 2 and 4 over a step of 2, and p = 5 takes 4 and 5.
        const std::int64_t low = p > 1 ? p - 1 : p;
        const std::int64_t high = p < counts[static_cast<std::size_t>(axis)] ? p + 1 : p;
        at[axis] = high;
        const double upper = value(at[0], at[1], at[2]);
        at[axis] = low;
        const double lower = value(at[0], at[1], at[2]);
        return (upper - lower) / static_cast<double>(high - low);
    };
    const auto indexGradient = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
        return std::array<double, 3>{derivative(i, j, k, 0), derivative(i, j, k, 1), derivative(i, j, k, 2)};
    };

    // The order matters: index 0 is the positive lobe and 1 the negative one, here, in meshOf and
    // in edges.
    const std::array<LobeSide, 2> sides{LobeSide{threshold, false}, LobeSide{threshold, true}};
    const auto meshOf = [&surface](int s) -> LobeMesh& { return s == 0 ? surface.positive : surface.negative; };
    const std::size_t planeSize = static_cast<std::size_t>(nx * ny);
    const auto index = [ny](std::int64_t i, std::int64_t j) { return static_cast<std::size_t>(i * ny + j); };
    std::array<LobeEdges, 2> edges;
    for (LobeEdges& e : edges)
        e.resize(planeSize);

    // The vertex where lobe `s` crosses the lattice edge from padded point a
    // along `axis` (a inside when aInside).
    const auto makeVertex = [&](int s, std::int64_t i, std::int64_t j, std::int64_t k, int axis,
                                bool aInside) -> std::uint32_t {
        const LobeSide& side = sides[static_cast<std::size_t>(s)];
        std::int64_t b[3] = {i, j, k};
        ++b[axis];
        const bool aReal = real(i, 0) && real(j, 1) && real(k, 2);
        const bool bReal = real(b[0], 0) && real(b[1], 1) && real(b[2], 2);
        // Outward: from the edge's inside end toward its outside end.
        std::array<double, 3> along{};
        along[static_cast<std::size_t>(axis)] = aInside ? 1.0 : -1.0;
        // The gradient of an index coordinate is perpendicular to the planes on which that
        // coordinate is constant, so this is the face's true normal even where sheared axes lean
        // away from it.
        const Point3 faceNormal = unitOr(frame.spatialGradient(along), Point3{});
        double t = 0.0;
        Point3 normal = faceNormal;
        if (aReal && bReal) {
            const double level = side.negative ? -static_cast<double>(side.threshold) : side.threshold;
            const double va = value(i, j, k);
            const double vb = value(b[0], b[1], b[2]);
            // Ends on different sides of the level hold different values, so the divisor is not
            // zero. With a level of 0.02, va = 0.05 and vb = 0.01, t is -0.03 / -0.04 = 0.75,
            // three quarters of the way to b. The clamp keeps rounding from pushing the vertex off
            // its edge.
            t = std::clamp((level - va) / (vb - va), 0.0, 1.0);
            const std::array<double, 3> ga = indexGradient(i, j, k);
            const std::array<double, 3> gb = indexGradient(b[0], b[1], b[2]);
            // psi falls outward from the positive lobe and rises outward from the negative one.
            const double sign = side.negative ? 1.0 : -1.0;
            const std::array<double, 3> g{sign * ((1.0 - t) * ga[0] + t * gb[0]), sign * ((1.0 - t) * ga[1] + t * gb[1]),
                                          sign * ((1.0 - t) * ga[2] + t * gb[2])};
            // Where the blended gradient vanishes, the edge's own outward direction stands in, so
            // the normal still has a direction.
            normal = unitOr(frame.spatialGradient(g), faceNormal);
        } else {
            // On the cube's face: the inside end, the one that is a sample.
            t = aReal ? 0.0 : 1.0;
        }
        // Back from padded to sample indices. On the low face a has index 0, which gives -1, and t
        // = 1 brings it to sample 0; on the high face a is the last sample itself and t = 0 leaves
        // it there.
        std::array<double, 3> p{static_cast<double>(i - 1), static_cast<double>(j - 1), static_cast<double>(k - 1)};
        p[static_cast<std::size_t>(axis)] += t;
        LobeMesh& mesh = meshOf(s);
        mesh.vertices.push_back(pointOf(frame.at(p[0], p[1], p[2])));
        mesh.normals.push_back(normal);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    };

    const std::array<CubeEdge, 12>& cubeEdgeList = cubeEdges();
    const std::array<CubeCase, 256>& table = cubeCaseTable();
    // The case table winds triangles counter-clockwise in a right-handed
    // lattice; left-handed axes mirror space, so each triangle is turned.
    const bool mirrored = !frame.rightHanded();
    const auto addTriangle = [mirrored](LobeMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (mirrored)
            mesh.triangles.push_back({a, c, b});
        else
            mesh.triangles.push_back({a, b, c});
    };

    for (std::int64_t k = 0; k + 1 < nz; ++k) {
        for (LobeEdges& e : edges) {
            // The plane between two layers belongs to both, so its slots move from upper to lower
            // and its vertices are reused. The swapped-in upper slots still hold an older plane's
            // indices and must be cleared, as must the vertical ones, which serve one layer only.
            std::swap(e.lowerX, e.upperX);
            std::swap(e.lowerY, e.upperY);
            std::fill(e.upperX.begin(), e.upperX.end(), noVertex);
            std::fill(e.upperY.begin(), e.upperY.end(), noVertex);
            std::fill(e.vertical.begin(), e.vertical.end(), noVertex);
        }
        for (std::int64_t i = 0; i + 1 < nx; ++i) {
            for (std::int64_t j = 0; j + 1 < ny; ++j) {
                std::array<float, 8> corner;
                // Bit 0 of c steps along i, bit 1 along j and bit 2 along k, so corner 5 is (i +
                // 1, j, k + 1). The pattern's bits and startCorner below rely on this same
                // numbering.
                for (int c = 0; c < 8; ++c)
                    corner[static_cast<std::size_t>(c)] = value(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                for (int s = 0; s < 2; ++s) {
                    const LobeSide& side = sides[static_cast<std::size_t>(s)];
                    unsigned pattern = 0;
                    for (int c = 0; c < 8; ++c)
                        pattern |= side.inside(corner[static_cast<std::size_t>(c)]) ? (1u << c) : 0u;
                    // All corners on one side: this lobe's surface does not pass through the cell.
                    if (pattern == 0 || pattern == 255)
                        continue;
                    const CubeCase& cubeCase = table[pattern];
                    LobeEdges& lobeEdges = edges[static_cast<std::size_t>(s)];
                    LobeMesh& mesh = meshOf(s);
                    const auto vertexOf = [&](int edge) {
                        const CubeEdge& e = cubeEdgeList[static_cast<std::size_t>(edge)];
                        // Held by reference, so that the index made below is stored for the other
                        // cells around this edge.
                        std::uint32_t& slot = edgeSlot(lobeEdges, e, index(i + e.ox, j + e.oy));
                        if (slot == noVertex) {
                            const int startCorner = e.ox + 2 * e.oy + 4 * e.oz;
                            slot = makeVertex(s, i + e.ox, j + e.oy, k + e.oz, e.axis, (pattern >> startCorner) & 1u);
                        }
                        return slot;
                    };
                    triangulateCubeCase(cubeCase, mesh, vertexOf, addTriangle);
                }
            }
        }
        // The last layer stays silent. With nz = 12 the last report comes at k = 9 and is 900 / 11
        // = 81.
        if (progress && k + 2 < nz)
            progress(static_cast<int>(k * 100 / (nz - 1)));
    }
    if (summary)
        summary->triangleCount = surface.positive.triangles.size() + surface.negative.triangles.size();
    return surface;
}

} // namespace orbiscribe
