/*
 * Writes an orbital surface as the text of a POV-Ray scene: camera, lights, lobes and, on request,
 * balls and sticks. One view frame, either the camera given or one fitted to this molecule and
 * surface, places both the eye and the lights. keepStructureInView chooses its frame the same way
 * and may lower the opacity in the settings, so it has to run before writeFramedScene for the lobe
 * textures to pick the change up. Atom and lobe coordinates are written in grid units as they
 * stand, while radii are converted from Angstrom with the scale.
 */
#include "outputs/FramedSceneWriter.h"

#include "orbital/OrbitalModel.h"
#include "outputs/ElementColours.h"
#include "outputs/ElementRadii.h"
#include "outputs/HiddenAtoms.h"
#include "surface/BallAndStick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>

namespace orbiscribe {

namespace {

std::string number(double value)
{
    // Six significant digits, with an exponent where that is shorter: 0.0000123 becomes 1.23e-05.
    // The longest results, such as -1.23457e-308, take 13 characters, so the buffer has room to
    // spare.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string vector(const Vector3& v) { return "<" + number(v[0]) + "," + number(v[1]) + "," + number(v[2]) + ">"; }
std::string vector(const Point3& p) { return vector(Vector3{p.x, p.y, p.z}); }

// The scene declares assumed_gamma 1.0: its colours are linear light, so
// the sRGB colours given are converted.
std::string colour(const RgbColour& rgb)
{
    const RgbColour linear = linearFromSrgb(rgb);
    return "rgb <" + number(linear.red) + "," + number(linear.green) + "," + number(linear.blue) + ">";
}

// Offsets are measured from the frame's centre along its own axes. The view axis points away from
// the viewer, so `toward` is subtracted: (0, 0, distance) is the position of the eye.
Vector3 along(const ViewFrame& frame, double right, double up, double toward)
{
    Vector3 p = frame.centre;
    for (std::size_t k = 0; k < 3; ++k)
        p[k] += right * frame.right[k] + up * frame.up[k] - toward * frame.view[k];
    return p;
}

void writeLobe(std::ostream& out, const LobeMesh& lobe, const char* texture)
{
    // Without this an empty lobe would give a mesh2 whose lists all have length zero.
    if (lobe.triangles.empty())
        return;
    // Each list starts with its count and every entry brings its own leading comma, so the first
    // entry needs no special case. No normal_indices are written, so POV-Ray uses the face indices
    // for the normals too; normals and vertices must therefore run in the same order.
    out << "mesh2 {\n  vertex_vectors { " << lobe.vertices.size();
    for (const Point3& p : lobe.vertices)
        out << ",\n    " << vector(p);
    out << " }\n  normal_vectors { " << lobe.normals.size();
    for (const Point3& n : lobe.normals)
        out << ",\n    " << vector(n);
    out << " }\n  face_indices { " << lobe.triangles.size();
    for (const auto& t : lobe.triangles)
        out << ",\n    <" << t[0] << "," << t[1] << "," << t[2] << ">";
    out << " }\n  texture { " << texture << " }\n  no_shadow\n}\n";
}

} // namespace

double framedAtomRadius(const OrbitalModel& molecule, int atom, double scale)
{
    // The structure radius is in Angstrom and the scale is grid units per Angstrom, so the product
    // is in the units of the atom positions.
    return structureAtomRadius(molecule.symbolOf(atom)) * scale;
}

ViewFrame frameOwnView(const OrbitalModel& molecule, const OrbitalSurface& surface, const OutputSettings& settings)
{
    const double scale = settings.scale;
    // The framing gets the same radius function that the spheres are written with, so both work
    // from balls of one size.
    return frameView({FramedContent{&molecule, &surface}}, settings.picture, settings.showStructure,
                     [scale](const OrbitalModel& m, int atom) { return framedAtomRadius(m, atom, scale); });
}

std::string keepStructureInView(const OrbitalModel& molecule, const OrbitalSurface& surface, OutputSettings& settings)
{
    // A chosen opacity is left alone, and lobes already at the see-through value or below have
    // nothing to gain.
    if (!settings.showStructure || settings.opacityGiven || settings.opacity <= seeThroughOpacity ||
        molecule.atomCount() == 0)
        return {};
    // The same choice as in writeFramedScene, so that atoms are tested from the point the picture
    // is taken from.
    const ViewFrame frame = settings.picture.camera ? *settings.picture.camera : frameOwnView(molecule, surface, settings);
    const Vector3 eye = along(frame, 0.0, 0.0, frame.distance);
    const std::size_t hidden = hiddenAtoms(molecule, surface, eye).size();
    // Exactly half is not enough: with 4 atoms, 2 hidden give 4 <= 4 and nothing changes, while 3
    // hidden give 6 and the opacity is lowered.
    if (2 * hidden <= static_cast<std::size_t>(molecule.atomCount()))
        return {};
    settings.opacity = seeThroughOpacity;
    std::ostringstream text;
    text << hidden << " of " << molecule.atomCount() << " atoms lie behind the lobes: the lobes are drawn at opacity "
         << seeThroughOpacity << " so that the structure shows (--opacity 1 keeps them opaque).";
    return text.str();
}

void writeFramedScene(std::ostream& out, const OrbitalModel& molecule, const OrbitalSurface& surface,
                      const OutputSettings& settings)
{
    const PictureSettings& picture = settings.picture;
    const double scale = settings.scale;
    const ViewFrame frame = picture.camera ? *picture.camera : frameOwnView(molecule, surface, settings);
    // The casts keep the fraction: 1600 by 900 gives 1.78, where integer division would give 1.
    const double aspect = static_cast<double>(picture.width) / static_cast<double>(picture.height);
    const double distance = frame.distance;

    out << "// Framed scene written by Orbiscribe\n";
    if (!picture.sceneComment.empty())
        out << "// " << picture.sceneComment << "\n";
    out << "#version 3.7;\n";
    out << "global_settings { assumed_gamma 1.0 }\n";
    switch (picture.background) {
    case PictureSettings::Background::White: out << "background { color rgb 1 }\n"; break;
    case PictureSettings::Background::Black: out << "background { color rgb 0 }\n"; break;
    // The last component is transmit, here fully clear. The picture gets a transparent background
    // only if POV-Ray is also told to write an alpha channel.
    case PictureSettings::Background::Transparent: out << "background { color rgbt <1,1,1,1> }\n"; break;
    }
    // right points against x: POV-Ray is left-handed, the molecule is not.
    out << "camera {\n  perspective\n  location " << vector(along(frame, 0.0, 0.0, distance)) << "\n  sky "
        << vector(frame.up) << "\n  up y\n  right -x*" << number(aspect) << "\n  angle " << number(pictureFieldOfView)
        << "\n  look_at " << vector(frame.centre) << "\n}\n";
    // A key light above and left of the camera, a weaker fill light from the
    // right. No object casts a shadow (no_shadow): a lobe's flat facets would
    // darken the lobe itself in blocks, and the atoms would cut dark holes in
    // it. (A shadowless light would also lose its highlights.)
    out << "light_source { " << vector(along(frame, -0.5 * distance, 0.7 * distance, 1.2 * distance))
        << " color rgb 0.8 }\n";
    // Both lights are offset in multiples of the camera distance, so the light falls at the same
    // angles on a small molecule and a large one.
    out << "light_source { " << vector(along(frame, 1.2 * distance, -0.3 * distance, 0.8 * distance))
        << " color rgb 0.35 shadowless }\n";
    // The finish must be declared before the textures that name it, and the textures before the
    // lobes, because POV-Ray resolves identifiers as it reads.
    out << "#declare LobeFinish = finish { ambient 0.18 diffuse 0.7 specular 0.25 roughness 0.05 }\n";
    // POV-Ray takes the share of light let through, the complement of opacity: 0.7 becomes 0.3.
    // The clamp keeps an opacity above 1 from giving a negative value.
    const double transmit = std::clamp(1.0 - static_cast<double>(settings.opacity), 0.0, 1.0);
    out << "#declare Positive = texture { pigment { color " << colour(settings.positiveColour) << " transmit "
        << number(transmit) << " } finish { LobeFinish } }\n";
    out << "#declare Negative = texture { pigment { color " << colour(settings.negativeColour) << " transmit "
        << number(transmit) << " } finish { LobeFinish } }\n";
    writeLobe(out, surface.positive, "Positive");
    writeLobe(out, surface.negative, "Negative");

    if (!settings.showStructure)
        return;
    out << "#declare AtomFinish = finish { ambient 0.15 diffuse 0.7 specular 0.4 roughness 0.02 }\n";
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& at = molecule.atoms[static_cast<std::size_t>(atom)];
        out << "sphere { " << vector(Vector3{at.x, at.y, at.z}) << ", " << number(framedAtomRadius(molecule, atom, scale))
            << " pigment { color " << colour(cpkColour(molecule.symbolOf(atom))) << " } finish { AtomFinish } no_shadow }\n";
    }
    const double bondRadius = structureBondRadius * scale;
    // Each bond becomes two cylinders that meet at its midpoint, so that each half takes the
    // colour of its own atom. For atoms at x = 0 and x = 3 they meet at 1.5.
    for (const auto& [first, second] : structureBonds(molecule, scale)) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(first)];
        const OrbitalModel::Atom& b = molecule.atoms[static_cast<std::size_t>(second)];
        const Vector3 from{a.x, a.y, a.z};
        const Vector3 to{b.x, b.y, b.z};
        const Vector3 middle{(from[0] + to[0]) / 2, (from[1] + to[1]) / 2, (from[2] + to[2]) / 2};
        out << "cylinder { " << vector(from) << ", " << vector(middle) << ", " << number(bondRadius)
            << " pigment { color " << colour(cpkColour(molecule.symbolOf(first))) << " } finish { AtomFinish } no_shadow }\n";
        out << "cylinder { " << vector(middle) << ", " << vector(to) << ", " << number(bondRadius)
            << " pigment { color " << colour(cpkColour(molecule.symbolOf(second))) << " } finish { AtomFinish } no_shadow }\n";
    }
}

} // namespace orbiscribe
