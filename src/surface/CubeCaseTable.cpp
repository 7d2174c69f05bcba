/*
 * Computes the triangulation of all 256 inside/outside patterns of a cube's corners. For each
 * pattern, makeCase finds the crossed edges face by face, joins them into directed segments,
 * chains the segments into closed loops and picks a fan apex for each loop. The edge numbering
 * from makeEdges underlies all of it, so the table and cubeEdges must be used together. Both
 * tables are built on first use and then shared; a pattern that breaks the loop rules throws
 * std::logic_error.
 */
#include "surface/CubeCaseTable.h"

#include <stdexcept>
#include <vector>

namespace orbiscribe {

namespace {

struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The inverse of cornerPosition: corner 5 = 1 + 4 lies at (1, 0, 1).
int cornerIndex(int ox, int oy, int oz) { return ox + 2 * oy + 4 * oz; }
Vec cornerPosition(int corner) { return {double(corner & 1), double((corner >> 1) & 1), double((corner >> 2) & 1)}; }

std::array<CubeEdge, 12> makeEdges()
{
    std::array<CubeEdge, 12> edges{};
    for (int axis = 0; axis < 3; ++axis) {
        int k = 0;
        for (int corner = 0; corner < 8; ++corner) {
            if ((corner >> axis) & 1)
                continue;
            // For axis 1 the corners with y = 0 are 0, 1, 4 and 5, which become the starts of
            // edges 4 to 7; edge 6 thus starts at corner 4.
            edges[static_cast<std::size_t>(4 * axis + k)] =
                CubeEdge{std::uint8_t(corner & 1), std::uint8_t((corner >> 1) & 1), std::uint8_t((corner >> 2) & 1),
                         std::uint8_t(axis)};
            ++k;
        }
    }
    return edges;
}

int startCorner(const CubeEdge& e) { return cornerIndex(e.ox, e.oy, e.oz); }
// The start corner's bit for the axis is 0, so setting it moves one step along the edge: edge 6
// runs from corner 4 to 4 | 2 = 6.
int endCorner(const CubeEdge& e) { return startCorner(e) | (1 << e.axis); }

// The midpoint stands in for the real crossing, since a pattern holds no values; it serves only to
// find a segment's direction.
Vec edgeMidpoint(const CubeEdge& e)
{
    Vec p = cornerPosition(startCorner(e));
    (e.axis == 0 ? p.x : e.axis == 1 ? p.y : p.z) += 0.5;
    return p;
}

// Face f = 2 * axis + side: the corners whose coordinate along axis is side.
bool edgeOnFace(const CubeEdge& e, int face)
{
    const int axis = face / 2;
    const int side = face % 2;
    // An edge parallel to the face's axis touches the face with one end only and is left out.
    return e.axis != axis && ((startCorner(e) >> axis) & 1) == side;
}

bool edgesShareFace(const std::array<CubeEdge, 12>& edges, int a, int b)
{
    for (int face = 0; face < 6; ++face)
        if (edgeOnFace(edges[std::size_t(a)], face) && edgeOnFace(edges[std::size_t(b)], face))
            return true;
    return false;
}

CubeCase makeCase(const std::array<CubeEdge, 12>& edges, int pattern)
{
    const auto inside = [pattern](int corner) { return ((pattern >> corner) & 1) != 0; };
    const auto crosses = [&](int edge) {
        const CubeEdge& e = edges[std::size_t(edge)];
        return inside(startCorner(e)) != inside(endCorner(e));
    };
    // next holds the edge that follows each crossing edge on its loop, -1 for none; incoming
    // counts the segments that arrive at it.
    std::array<int, 12> next;
    next.fill(-1);
    std::array<int, 12> incoming{};

    const auto addSegment = [&](Vec faceNormal, int p, int q, int insideCorner) {
        const Vec mp = edgeMidpoint(edges[std::size_t(p)]);
        const Vec mq = edgeMidpoint(edges[std::size_t(q)]);
        const Vec mid{(mp.x + mq.x) / 2, (mp.y + mq.y) / 2, (mp.z + mq.z) / 2};
        const Vec towardInside = cornerPosition(insideCorner) - mid;
        // Lies in the face at right angles to the way inside, so its sign against q - p gives the
        // direction. On face z = 1 with inside corner 4, p = 2 and q = 6 give -0.25, so the
        // segment runs from 6 to 2.
        const Vec direction = cross(faceNormal, towardInside);
        const bool forward = dot(mq - mp, direction) > 0.0;
        const int from = forward ? p : q;
        const int to = forward ? q : p;
        // A crossing edge lies on two faces and gets a segment from each: one must enter it and
        // the other leave it.
        if (next[std::size_t(from)] != -1)
            throw std::logic_error("cube case table: two segments leave one edge");
        next[std::size_t(from)] = to;
        ++incoming[std::size_t(to)];
    };

    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const int side = face % 2;
        Vec normal{};
        (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side == 1 ? 1.0 : -1.0;
        std::vector<int> crossing;
        std::vector<int> insideCorners;
        for (int edge = 0; edge < 12; ++edge)
            if (edgeOnFace(edges[std::size_t(edge)], face) && crosses(edge))
                crossing.push_back(edge);
        for (int corner = 0; corner < 8; ++corner)
            if (((corner >> axis) & 1) == side && inside(corner))
                insideCorners.push_back(corner);
        // Going round a face's four corners changes sides an even number of times, so there are 0,
        // 2 or 4 crossings. With 2, all inside corners lie on the same side of the segment, and
        // the first serves as well as another.
        if (crossing.size() == 2) {
            addSegment(normal, crossing[0], crossing[1], insideCorners.front());
        } else if (crossing.size() == 4) {
            // Ambiguous: each inside corner is cut off by the two face edges that meet at it.
            for (int corner : insideCorners) {
                std::vector<int> around;
                for (int edge : crossing) {
                    const CubeEdge& e = edges[std::size_t(edge)];
                    if (startCorner(e) == corner || endCorner(e) == corner)
                        around.push_back(edge);
                }
                addSegment(normal, around.at(0), around.at(1), corner);
            }
        }
    }

    CubeCase result;
    std::array<bool, 12> used{};
    for (int edge = 0; edge < 12; ++edge) {
        if (!crosses(edge) || used[std::size_t(edge)])
            continue;
        if (next[std::size_t(edge)] == -1 || incoming[std::size_t(edge)] != 1)
            throw std::logic_error("cube case table: a crossing edge is not on one closed loop");
        CubeCase::Loop loop;
        // Follows the segments until they return to the starting edge. Marking edges as used keeps
        // the outer loop from starting the same loop again.
        for (int at = edge; !used[std::size_t(at)]; at = next[std::size_t(at)]) {
            used[std::size_t(at)] = true;
            loop.edges[loop.size++] = std::uint8_t(at);
        }
        // The first apex whose diagonals all leave the cube's faces.
        loop.apex = CubeCase::centreApex;
        // A triangle has no diagonals, so its first corner will do.
        if (loop.size == 3) {
            loop.apex = 0;
        } else {
            for (int apex = 0; apex < loop.size && loop.apex == CubeCase::centreApex; ++apex) {
                bool clear = true;
                // Skips the apex and its two neighbours, which it meets along loop sides rather
                // than diagonals: for size 5 and apex 0, positions 2 and 3 are tested.
                for (int k = 2; k + 1 < loop.size && clear; ++k) {
                    const int other = (apex + k) % loop.size;
                    clear = !edgesShareFace(edges, loop.edges[std::size_t(apex)], loop.edges[std::size_t(other)]);
                }
                if (clear)
                    loop.apex = std::uint8_t(apex);
            }
        }
        // Checked before the write, as the array has room for four loops.
        if (result.loopCount == result.loops.size())
            throw std::logic_error("cube case table: more than four loops in one cube");
        result.loops[result.loopCount++] = loop;
    }
    return result;
}

std::array<CubeCase, 256> makeTable()
{
    const std::array<CubeEdge, 12>& edges = cubeEdges();
    std::array<CubeCase, 256> table{};
    // Patterns 0 and 255 cross no edge and keep a loop count of 0.
    for (int pattern = 0; pattern < 256; ++pattern)
        table[std::size_t(pattern)] = makeCase(edges, pattern);
    return table;
}

} // namespace

const std::array<CubeEdge, 12>& cubeEdges()
{
    static const std::array<CubeEdge, 12> edges = makeEdges();
    return edges;
}

const std::array<CubeCase, 256>& cubeCaseTable()
{
    // Initialised once, at the first call, even with several threads. If makeTable throws, the
    // exception leaves that call and the next one tries again.
    static const std::array<CubeCase, 256> table = makeTable();
    return table;
}

} // namespace orbiscribe
