#pragma once

#include "surface/LobeMesh.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// A triangle mesh ready for the graphics card, in Angstrom: per vertex its
// position, unit normal and linear colour, interleaved (9 floats), with
// 32-bit indices.
struct ViewMesh {
    static constexpr int floatsPerVertex = 9;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t vertexCount() const { return vertices.size() / floatsPerVertex; }
    bool empty() const { return indices.empty(); }
};

// A lobe (grid units at `scale`) in Angstrom, white: the view colours it.
ViewMesh lobeViewMesh(const LobeMesh& lobe, double scale);

// The ball-and-stick model as the pictures draw it: balls of half the
// covalent radius, sticks of structureBondRadius split at the middle, each
// half in its atom's CPK colour (as linear light). The molecule is scaled by
// `scale` grid units per Angstrom; the mesh is in Angstrom.
ViewMesh structureViewMesh(const OrbitalModel& molecule, double scale);

// The centre and radius of a sphere holding every vertex of the meshes.
struct BoundingSphere {
    std::array<double, 3> centre{};
    double radius = 0.0;
};
BoundingSphere boundingSphere(const std::vector<const ViewMesh*>& meshes);

} // namespace orbiscribe
