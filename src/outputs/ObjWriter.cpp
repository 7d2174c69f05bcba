#include "outputs/ObjWriter.h"

#include "outputs/ElementColours.h"

#include <charconv>
#include <filesystem>
#include <set>

namespace orbiscribe {

namespace {

// The shortest text that reads back as the same float, locale-free.
void putNumber(std::ostream& out, float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.write(text, end - text);
}

void putTriple(std::ostream& out, const char* keyword, float a, float b, float c)
{
    out << keyword;
    for (const float value : {a, b, c}) {
        out << ' ';
        putNumber(out, value);
    }
    out << '\n';
}

} // namespace

std::string companionMaterialPath(const std::string& objPath)
{
    std::filesystem::path path(objPath);
    std::string ending = path.extension().string();
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".obj")
        path.replace_extension(".mtl");
    else
        path += ".mtl";
    return path.string();
}

void writeObj(std::ostream& out, const MeshScene& scene, const std::string& materialLibrary)
{
    out << "# Orbiscribe: " << describeInOneLine(scene.description) << '\n';
    out << "mtllib " << materialLibrary << '\n';
    std::size_t firstVertex = 1; // OBJ counts vertices from 1 through the whole file
    forEachMeshPart(scene, [&](const MeshPart& part) {
        // An object per part, so that Blender imports each as its own object;
        // a group of the same name for programs that split by group.
        out << "o " << part.name << '\n' << "g " << part.name << '\n' << "usemtl " << part.material << '\n';
        for (const Point3& v : part.mesh.vertices)
            putTriple(out, "v", v.x, v.y, v.z);
        for (const Point3& n : part.mesh.normals)
            putTriple(out, "vn", n.x, n.y, n.z);
        for (const auto& triangle : part.mesh.triangles) {
            out << 'f';
            for (const std::uint32_t corner : triangle) {
                const std::size_t index = firstVertex + corner;
                out << ' ' << index << "//" << index;
            }
            out << '\n';
        }
        firstVertex += part.mesh.vertices.size();
    });
}

void writeMtl(std::ostream& out, const MeshScene& scene)
{
    out << "# Orbiscribe: materials of " << describeInOneLine(scene.description) << '\n';
    std::set<std::string> written;
    forEachMeshPart(scene, [&](const MeshPart& part) {
        if (!written.insert(part.material).second)
            return;
        out << "newmtl " << part.material << '\n';
        putTriple(out, "Ka", 0.0f, 0.0f, 0.0f);
        // Kd is linear light to its readers (Blender among them), as glTF's
        // colour factors are; the colours given are sRGB.
        const RgbColour linear = linearFromSrgb(part.colour);
        putTriple(out, "Kd", linear.red, linear.green, linear.blue);
        putTriple(out, "Ks", 0.25f, 0.25f, 0.25f);
        out << "Ns 32\n";
        out << "d ";
        putNumber(out, part.opacity);
        out << "\nillum 2\n";
    });
}

} // namespace orbiscribe
