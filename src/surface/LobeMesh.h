#pragma once

#include "surface/Point3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orbiscribe {

// One lobe of the orbital's surface as an indexed triangle mesh: shared
// vertices with unit normals, triangles wound counter-clockwise seen from
// outside the lobe. Coordinates in grid units, like the lattice walk's.
struct LobeMesh {
    std::vector<Point3> vertices;
    std::vector<Point3> normals; // one per vertex, unit length, pointing outward
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// The two lobes: psi = +threshold and psi = -threshold.
struct OrbitalSurface {
    LobeMesh positive;
    LobeMesh negative;
};

} // namespace orbiscribe
