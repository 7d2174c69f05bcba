#pragma once

#include <array>
#include <cstdint>

namespace orbiscribe {

// The marching-cubes case table of the smooth surface, built once from a face
// rule rather than typed in, so that every one of the 256 cases follows the
// same decision:
// - A cube corner is numbered ox + 2 oy + 4 oz; case bit c is set when corner
//   c is inside the lobe.
// - A cube edge is numbered 4 * axis + k (axis 0 = x, 1 = y, 2 = z); its start
//   corner is the k-th corner, in corner order, whose coordinate along the
//   axis is 0, and it runs in the positive direction of its axis.
// - On each cube face the crossing edges are paired into segments. A face
//   with four crossings (two inside corners diagonally opposite) is resolved
//   by cutting off each inside corner on its own: the inside corners of an
//   ambiguous face never connect across it. The rule looks at the face's
//   corners only, so the two cubes that share a face always agree, and the
//   surface has neither holes nor overlaps.
// - Each segment is directed so that, seen from outside the lobe, the patch
//   it bounds runs counter-clockwise; segments chain into closed loops, one
//   per sheet of surface in the cube.
// - A loop is triangulated as a fan from an apex whose diagonals never lie
//   on a cube face (so a diagonal can never be an edge of the neighbouring
//   cube as well); where no corner of the loop allows that, around an extra
//   vertex at the loop's centre. Either way every mesh edge belongs to
//   exactly two triangles.
struct CubeCase {
    static constexpr std::uint8_t centreApex = 0xff;
    struct Loop {
        std::uint8_t size = 0;
        std::uint8_t apex = 0; // position in `edges` of the fan's apex, or centreApex
        std::array<std::uint8_t, 12> edges{};
    };
    std::uint8_t loopCount = 0;
    std::array<Loop, 4> loops{};
};

// Offsets of the twelve edges' start corners and the axis of each edge.
struct CubeEdge {
    std::uint8_t ox = 0;
    std::uint8_t oy = 0;
    std::uint8_t oz = 0;
    std::uint8_t axis = 0;
};
const std::array<CubeEdge, 12>& cubeEdges();

// The case of each of the 256 corner patterns.
const std::array<CubeCase, 256>& cubeCaseTable();

} // namespace orbiscribe
