/*
 * Writes a mesh scene as one binary PLY: a text header, then all vertices, then all triangles. The
 * parts are walked three times, for the counts, the vertices and the faces, and the walks must
 * visit them in the same order because the face indices depend on it.
 */
#include "outputs/PlyWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace orbiscribe {

namespace {

// The header promises little-endian data and putBinary copies bytes unswapped.
static_assert(std::endian::native == std::endian::little, "PLY is written in the machine's byte order");

template <class T>
void putBinary(std::ostream& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.write(bytes, sizeof(T));
}

unsigned char colourByte(float component)
{
    // Rounds to nearest: 0.5 gives 127.5, stored as 128. Clamping first keeps the cast within a
    // byte.
    return static_cast<unsigned char>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

} // namespace

void writePly(std::ostream& out, const MeshScene& scene)
{
    std::size_t vertexCount = 0;
    std::size_t triangleCount = 0;
    forEachMeshPart(scene, [&](const MeshPart& part) {
        vertexCount += part.mesh.vertices.size();
        triangleCount += part.mesh.triangles.size();
    });

    out << "ply\n"
        << "format binary_little_endian 1.0\n"
        << "comment Orbiscribe: " << describeInOneLine(scene.description) << '\n'
        << "element vertex " << vertexCount << '\n'
        << "property float x\nproperty float y\nproperty float z\n"
        << "property float nx\nproperty float ny\nproperty float nz\n"
        << "property uchar red\nproperty uchar green\nproperty uchar blue\n"
        << "element face " << triangleCount << '\n'
        << "property list uchar uint vertex_indices\n"
        << "end_header\n";

    forEachMeshPart(scene, [&](const MeshPart& part) {
        const unsigned char rgb[3] = {colourByte(part.colour.red), colourByte(part.colour.green),
                                      colourByte(part.colour.blue)};
        for (std::size_t i = 0; i < part.mesh.vertices.size(); ++i) {
            const Point3& v = part.mesh.vertices[i];
            // Each vertex needs a normal at the same index. The values must follow the header's
            // property order, 27 bytes per vertex with the colour.
            const Point3& n = part.mesh.normals[i];
            for (const float value : {v.x, v.y, v.z, n.x, n.y, n.z})
                putBinary(out, value);
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
    });
    std::uint32_t firstVertex = 0;
    forEachMeshPart(scene, [&](const MeshPart& part) {
        for (const auto& triangle : part.mesh.triangles) {
            putBinary(out, static_cast<unsigned char>(3));
            for (const std::uint32_t corner : triangle)
                putBinary(out, firstVertex + corner);
        }
        // Corners count from 0 within each part, while the file has one vertex list: after a first
        // part of 100 vertices, corner 0 of the second is written as 100.
        firstVertex += static_cast<std::uint32_t>(part.mesh.vertices.size());
    });
}

} // namespace orbiscribe
