#include "outputs/PovSceneWriter.h"

#include "orbital/OrbitalModel.h"
#include "outputs/BufferedText.h"
#include "outputs/NumberText.h"
#include "surface/BallAndStick.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace orbiscribe {

namespace {

constexpr double sceneVersion = 1.4;

// Colours of the first four element-table entries (H, C, N, O in the built-in
// table). Entries from the fifth on are declared magenta, so that every atom
// names a colour the scene declares and the file parses whatever the table.
constexpr std::array<std::string_view, 4> elementColours = {
    " = color rgb<1,1,1>;\n",
    " = color rgb<.3,.3,.3>;\n",
    " = color rgb<0,0,1>;\n",
    " = color rgb<1,0,0>;\n",
};
constexpr std::string_view otherElementColour = " = color rgb<1,0,1>;\n";

// Triangles and points go to the stream through a small buffer.
using SceneText = BufferedText<1024>;

SceneText& operator<<(SceneText& text, const Point3& point)
{
    return text << point.x << "," << point.y << "," << point.z;
}

// The symbol of a table entry; empty for an index outside the table.
std::string_view entrySymbol(const OrbitalModel& molecule, int entry)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= molecule.elementSymbols.size())
        return {};
    return molecule.elementSymbols[static_cast<std::size_t>(entry)];
}

std::string_view atomSymbol(const OrbitalModel& molecule, int atom)
{
    return entrySymbol(molecule, molecule.atoms[static_cast<std::size_t>(atom)].element);
}

} // namespace

PovSceneWriter::PovSceneWriter(std::ostream& out, const OrbitalModel& molecule, const OutputSettings& settings)
    : out_(out)
    , molecule_(molecule)
    , settings_(settings)
{
}

void PovSceneWriter::writeHeader()
{
    SceneText text(out_);
    text << "//File created by Orbiscribe Version " << sceneVersion << "\n";
    text << "#declare positive = texture { pigment {color rgb <1,0,0> } }\n";
    text << "#declare negative = texture { pigment  {color rgb <0,0,1> } }\n";
    const int entries = static_cast<int>(molecule_.elementSymbols.size());
    for (int entry = 0; entry < entries; ++entry) {
        text << "#declare Atom" << entrySymbol(molecule_, entry)
             << (entry < static_cast<int>(elementColours.size()) ? elementColours[static_cast<std::size_t>(entry)]
                                                                 : otherElementColour);
    }
    text << "#declare BondFinish = finish {}\n";
    text << "#declare mo = mesh{";
}

namespace {

// The text of one triangle: at most 18 numbers of 32 bytes and 140 bytes of words.
constexpr std::size_t triangleRoom = 18 * 32 + 160;

char* copyText(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* pointText(char* at, const Point3& point)
{
    at = formatNumber(at, static_cast<double>(point.x));
    *at++ = ',';
    at = formatNumber(at, static_cast<double>(point.y));
    *at++ = ',';
    return formatNumber(at, static_cast<double>(point.z));
}

// A corner: its point and its normal, "x,y,z>,<nx,ny,nz".
char* cornerText(char* at, const Point3& point, const Point3& normal)
{
    at = pointText(at, point);
    at = copyText(at, ">,<");
    return pointText(at, normal);
}

constexpr std::string_view triangleOpening = "smooth_triangle{ <";
constexpr std::string_view cornerSeparator = ">,<";

std::string_view triangleClosing(float value0)
{
    return value0 > 0.0f ? ">\ntexture { positive } }\n" : ">\ntexture { negative } }\n";
}

char* triangleText(char* at, const SurfaceTriangle& triangle)
{
    at = copyText(at, triangleOpening);
    for (std::size_t corner = 0; corner < 3; ++corner) {
        if (corner > 0)
            at = copyText(at, cornerSeparator);
        at = cornerText(at, triangle.corners[corner], triangle.normals[corner]);
    }
    return copyText(at, triangleClosing(triangle.value0));
}

} // namespace

// Called once per triangle of the surface: one stream write, no allocation.
void PovSceneWriter::onTriangle(const SurfaceTriangle& triangle)
{
    std::array<char, triangleRoom> buffer;
    const char* end = triangleText(buffer.data(), triangle);
    out_.write(buffer.data(), end - buffer.data());
}

// Reads nothing of the writer: any thread may call it.
void PovSceneWriter::appendTriangleText(const SurfaceTriangle& triangle, std::string& text) const
{
    std::array<char, triangleRoom> buffer;
    const char* end = triangleText(buffer.data(), triangle);
    text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void PovSceneWriter::appendCornerText(const Point3& point, const Point3& normal, std::string& text) const
{
    std::array<char, 6 * 32 + 8> buffer;
    const char* end = cornerText(buffer.data(), point, normal);
    text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void PovSceneWriter::appendTriangleFromCorners(const std::array<std::string_view, 3>& corners, float value0,
                                               std::string& text) const
{
    text += triangleOpening;
    text += corners[0];
    text += cornerSeparator;
    text += corners[1];
    text += cornerSeparator;
    text += corners[2];
    text += triangleClosing(value0);
}

void PovSceneWriter::onTriangleText(std::string_view text)
{
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Known limit: a surface without triangles leaves "mesh{}", which POV-Ray
// refuses to parse ("No triangles in triangle mesh"). The scene layout is
// kept as it is; such a scene has nothing to show anyway, and the job warns
// with the threshold and the largest |psi| on the lattice.
void PovSceneWriter::closeMesh()
{
    out_.write("}\n", 2);
}

void PovSceneWriter::writeStructure()
{
    if (!settings_.showStructure)
        return;
    const std::vector<StickGeometry> sticks = findSticks(molecule_, settings_);

    SceneText text(out_);
    text << "#declare AtomRadius=" << atomRadius(settings_.scale) << ";\n";
    text << "#declare Mol = union {";
    const int atoms = molecule_.atomCount();
    for (int atom = 0; atom < atoms; ++atom) {
        const OrbitalModel::Atom& at = molecule_.atoms[static_cast<std::size_t>(atom)];
        const Point3 position{at.x, at.y, at.z};
        text << "sphere { <" << position << ">, AtomRadius pigment { color Atom" << atomSymbol(molecule_, atom)
             << "}\n"
             << "finish{BondFinish} }\n";
    }
    for (const StickGeometry& stick : sticks) {
        // The unit cylinder along +y is tilted and turned onto the bond, so
        // both rotations run against the measured angles. The negation is of
        // the stored float: a turn of 0 is written "-0".
        const float tilt = -stick.tilt;
        const float turn = -stick.turn;
        text << "cylinder{ <0,0,0>,<0,1,0>,AtomRadius\n"
             << "pigment { gradient y\n"
             << "  color_map { [0.5 color Atom" << atomSymbol(molecule_, stick.first) << "]\n"
             << "    [0.5 color Atom" << atomSymbol(molecule_, stick.second) << "] }\n"
             << "  }\n"
             << " finish { BondFinish }\n"
             << "  scale <1," << stick.length << ",1>\n"
             << "  rotate z*" << tilt << "\n"
             << "  rotate y*" << turn << "\n"
             << "  translate <" << stick.anchor << ">\n"
             << "}\n";
    }
    text << "}\n";
}

void PovSceneWriter::writeCameraAndObjects()
{
    // Both objects stand 10 Angstrom in front of the camera.
    const std::int64_t distance = std::int64_t{10} * settings_.scale;
    SceneText text(out_);
    text << "camera { location <0,0,0>\n"
         << "look_at <0,0,10> }\n";
    text << "light_source { <0,0,0> color rgb<0.5,0.5,0.5> }\n"
         << "light_source { <20,10,-10> color rgb 1 }\n";
    text << "object { mo translate <0,0," << distance << "> }\n";
    if (settings_.showStructure)
        text << "object { Mol translate <0,0," << distance << "> }\n";
}

SurfaceSummary writePovRayScene(std::ostream& out, const OrbitalModel& molecule,
                                const OutputSettings& settings, const GridBounds& bounds,
                                const ProgressCallback& progress)
{
    PovSceneWriter writer(out, molecule, settings);
    writer.writeHeader();
    const SurfaceSummary summary = extractIsosurface(molecule, settings, bounds, writer, progress);
    writer.closeMesh();
    if (progress)
        progress(100);
    writer.writeStructure();
    writer.writeCameraAndObjects();
    return summary;
}

} // namespace orbiscribe
