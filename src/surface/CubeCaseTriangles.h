#pragma once

#include "surface/CubeCaseTable.h"
#include "surface/LobeMesh.h"
#include "surface/Point3.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orbiscribe {

// The triangles of one cube of a lobe, from its case: each loop of crossed
// edges as a fan from the loop's apex, or around an extra vertex at the
// loop's centre with the mean of its vertices' normals. vertexOf(edge) gives
// the vertex number of a cube edge (0 to 11), made on first use;
// addTriangle(mesh, a, b, c) adds one triangle as the mesh winds them.
template <class VertexOf, class AddTriangle>
void triangulateCubeCase(const CubeCase& cubeCase, LobeMesh& mesh, VertexOf&& vertexOf, AddTriangle&& addTriangle)
{
    for (int l = 0; l < cubeCase.loopCount; ++l) {
        const CubeCase::Loop& loop = cubeCase.loops[static_cast<std::size_t>(l)];
        std::array<std::uint32_t, 12> ring;
        for (int v = 0; v < loop.size; ++v)
            ring[static_cast<std::size_t>(v)] = vertexOf(loop.edges[static_cast<std::size_t>(v)]);
        const auto at = [&](int v) { return ring[static_cast<std::size_t>(v % loop.size)]; };
        if (loop.apex != CubeCase::centreApex) {
            for (int v = 1; v + 1 < loop.size; ++v)
                addTriangle(mesh, at(loop.apex), at(loop.apex + v), at(loop.apex + v + 1));
            continue;
        }
        Point3 centre{};
        Point3 normal{};
        for (int v = 0; v < loop.size; ++v) {
            const Point3& p = mesh.vertices[at(v)];
            const Point3& n = mesh.normals[at(v)];
            centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
            normal = {normal.x + n.x, normal.y + n.y, normal.z + n.z};
        }
        const float count = static_cast<float>(loop.size);
        centre = {centre.x / count, centre.y / count, centre.z / count};
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        if (length > 0.0f)
            normal = {normal.x / length, normal.y / length, normal.z / length};
        mesh.vertices.push_back(centre);
        mesh.normals.push_back(normal);
        const auto middle = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
        for (int v = 0; v < loop.size; ++v)
            addTriangle(mesh, middle, at(v), at(v + 1));
    }
}

// Adds a triangle as given.
inline void addTriangleAsGiven(LobeMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    mesh.triangles.push_back({a, b, c});
}

} // namespace orbiscribe
