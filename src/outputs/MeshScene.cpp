/*
 * Turns the lobes and the molecule into triangle meshes in Angstrom and passes them on part by
 * part. makeMeshScene converts the lobes from grid units and, when the structure is wanted, stores
 * it through layoutStructure as placements of two unit shapes rather than as triangles.
 * forEachMeshPart later applies each placement to unitSphere or unitCylinder with placedMesh and
 * gives the result to the visitor. describeInOneLine works apart from the meshes and puts the
 * orbital's description into one line of text.
 */
#include "outputs/MeshScene.h"

#include "orbital/OrbitalModel.h"
#include "outputs/ElementColours.h"
#include "outputs/ElementRadii.h"
#include "surface/BallAndStick.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

namespace orbiscribe {

namespace {

constexpr int sphereRings = 12;    // bands from pole to pole
constexpr int sphereSegments = 24; // around the y axis
constexpr int cylinderSegments = 16;

using Vector = std::array<double, 3>;

Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector toVector(const Point3& p)
{
    return {p.x, p.y, p.z};
}

Point3 toPoint(const Vector& v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// A vector of length zero comes back as +y, so the result has length 1 and no division by zero
// spreads NaN into the normals.
Vector unit(const Vector& v)
{
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? Vector{v[0] / length, v[1] / length, v[2] / length} : Vector{0.0, 1.0, 0.0};
}

// Adds the triangle (a, b, c), wound counter-clockwise seen from outside,
// which is where the corners' normals point.
void addOutwardTriangle(LobeMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const Vector pa = toVector(mesh.vertices[a]);
    const Vector ab = toVector(mesh.vertices[b]);
    const Vector ac = toVector(mesh.vertices[c]);
    // The cross product of two edges points to the side from which a, b, c run counter-clockwise.
    // Comparing it with the sum of the corner normals needs only the sign, so neither is
    // normalised. The normals must therefore be in the mesh before its triangles are added.
    const Vector face = cross({ab[0] - pa[0], ab[1] - pa[1], ab[2] - pa[2]}, {ac[0] - pa[0], ac[1] - pa[1], ac[2] - pa[2]});
    const Vector na = toVector(mesh.normals[a]);
    const Vector nb = toVector(mesh.normals[b]);
    const Vector nc = toVector(mesh.normals[c]);
    const Vector outward{na[0] + nb[0] + nc[0], na[1] + nb[1] + nc[1], na[2] + nb[2] + nc[2]};
    if (dot(face, outward) < 0.0)
        std::swap(b, c);
    mesh.triangles.push_back({a, b, c});
}

// The vector turned by the unit quaternion q = (x, y, z, w).
Vector rotate(const std::array<double, 4>& q, const Vector& v)
{
    // Computes v + 2w(axis x v) + 2 axis x (axis x v), the quaternion product written out without
    // a matrix. It keeps lengths only when q has length 1.
    const Vector axis{q[0], q[1], q[2]};
    const Vector t = cross(axis, v);
    const Vector twiceT{2.0 * t[0], 2.0 * t[1], 2.0 * t[2]};
    const Vector u = cross(axis, twiceT);
    return {v[0] + q[3] * twiceT[0] + u[0], v[1] + q[3] * twiceT[1] + u[1], v[2] + q[3] * twiceT[2] + u[2]};
}

// The shortest rotation that turns +y onto the unit vector `direction`.
std::array<double, 4> rotationFromY(const Vector& direction)
{
    // The unnormalised quaternion is the cross product of +y and the direction, with 1 plus their
    // dot product as w; normalising it gives the half angle without trigonometry. For direction +x
    // it is (0, 0, -1, 1) / sqrt(2), a turn of -90 degrees about z.
    const double w = 1.0 + direction[1];
    // Near -y both the cross product and w vanish, leaving no axis to normalise. Any axis across y
    // would do there.
    if (w < 1e-12)
        return {1.0, 0.0, 0.0, 0.0}; // half a turn about x
    const std::array<double, 4> q{direction[2], 0.0, -direction[0], w};
    const double length = std::sqrt(q[0] * q[0] + q[2] * q[2] + q[3] * q[3]);
    return {q[0] / length, 0.0, q[2] / length, q[3] / length};
}

} // namespace

// Vertex 0 is the north pole, then come 11 rings of 24 vertices, and the south pole is last: 266
// vertices and 528 triangles. The index arithmetic below relies on this order.
LobeMesh unitSphere()
{
    LobeMesh mesh;
    mesh.vertices.push_back({0.0f, 1.0f, 0.0f});
    for (int ring = 1; ring < sphereRings; ++ring) {
        const double polar = std::numbers::pi * ring / sphereRings;
        for (int segment = 0; segment < sphereSegments; ++segment) {
            const double around = 2.0 * std::numbers::pi * segment / sphereSegments;
            mesh.vertices.push_back(toPoint({std::sin(polar) * std::cos(around), std::cos(polar),
                                             std::sin(polar) * std::sin(around)}));
        }
    }
    mesh.vertices.push_back({0.0f, -1.0f, 0.0f});
    // On a unit sphere about the origin a vertex is its own normal; unit only removes the rounding
    // to float.
    for (const Point3& vertex : mesh.vertices)
        mesh.normals.push_back(toPoint(unit(toVector(vertex))));

    // Rings count from 1 because the pole takes index 0. The remainder closes the ring: segment 24
    // of ring 2 gives 25, the same vertex as segment 0, so the seam has no doubled vertices.
    const auto ringVertex = [](int ring, int segment) {
        return static_cast<std::uint32_t>(1 + (ring - 1) * sphereSegments + segment % sphereSegments);
    };
    const auto southPole = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    for (int segment = 0; segment < sphereSegments; ++segment) {
        // The corner order given here need not be right. This cap triangle, for one, faces into
        // the sphere as listed, and addOutwardTriangle swaps its last two corners.
        addOutwardTriangle(mesh, 0, ringVertex(1, segment), ringVertex(1, segment + 1));
        // Each four-sided patch between two neighbouring rings is split along one diagonal into
        // two triangles. The bands at the poles are single triangles and stay out of this loop.
        for (int ring = 1; ring + 1 < sphereRings; ++ring) {
            addOutwardTriangle(mesh, ringVertex(ring, segment), ringVertex(ring + 1, segment),
                               ringVertex(ring + 1, segment + 1));
            addOutwardTriangle(mesh, ringVertex(ring, segment), ringVertex(ring + 1, segment + 1),
                               ringVertex(ring, segment + 1));
        }
        addOutwardTriangle(mesh, southPole, ringVertex(sphereRings - 1, segment + 1),
                           ringVertex(sphereRings - 1, segment));
    }
    return mesh;
}

// An open tube of radius 1 from y = 0 to y = 1, without end caps. Starting at the origin rather
// than being centred on it lets a placement's translation be the atom's own position.
LobeMesh unitCylinder()
{
    LobeMesh mesh;
    for (int end = 0; end < 2; ++end) {
        for (int segment = 0; segment < cylinderSegments; ++segment) {
            const double around = 2.0 * std::numbers::pi * segment / cylinderSegments;
            const Vector normal{std::cos(around), 0.0, std::sin(around)};
            mesh.vertices.push_back(toPoint({normal[0], static_cast<double>(end), normal[2]}));
            mesh.normals.push_back(toPoint(normal));
        }
    }
    // Wraps like the sphere's rings: segment 16 of end 1 gives index 16, which is segment 0 of
    // that end.
    const auto at = [](int end, int segment) {
        return static_cast<std::uint32_t>(end * cylinderSegments + segment % cylinderSegments);
    };
    for (int segment = 0; segment < cylinderSegments; ++segment) {
        addOutwardTriangle(mesh, at(0, segment), at(1, segment), at(1, segment + 1));
        addOutwardTriangle(mesh, at(0, segment), at(1, segment + 1), at(0, segment + 1));
    }
    return mesh;
}

StructureLayout layoutStructure(const OrbitalModel& molecule, const OutputSettings& settings)
{
    StructureLayout layout;
    const double scale = settings.scale;
    // Atom positions are in grid units, so dividing by the scale brings them to Angstrom. The
    // scale must not be zero.
    const auto positionOf = [&](int atom) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
        return Vector{a.x / scale, a.y / scale, a.z / scale};
    };
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        StructureLayout::Ball ball;
        ball.atom = atom;
        ball.symbol = molecule.symbolOf(atom);
        ball.placement.translation = positionOf(atom);
        const double radius = structureAtomRadius(ball.symbol);
        ball.placement.scale = {radius, radius, radius};
        layout.balls.push_back(std::move(ball));
    }
    for (const auto& [firstAtom, secondAtom] : structureBonds(molecule, scale)) {
        const Vector from = positionOf(firstAtom);
        const Vector to = positionOf(secondAtom);
        const Vector d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const double length = std::sqrt(dot(d, d));
        // Written as a negated comparison so that a NaN length is skipped too, before the division
        // below.
        if (!(length > 0.0))
            continue; // two atoms in one place have no stick to show
        const Vector direction{d[0] / length, d[1] / length, d[2] / length};
        // Each bond gives two half sticks, each starting at its own atom and pointing at the
        // other, so that each half can wear the colour of the element it touches.
        for (const auto& [atom, other, start, along] :
             {std::tuple{firstAtom, secondAtom, from, direction},
              std::tuple{secondAtom, firstAtom, to, Vector{-direction[0], -direction[1], -direction[2]}}}) {
            StructureLayout::HalfStick half;
            half.atom = atom;
            half.otherAtom = other;
            half.symbol = molecule.symbolOf(atom);
            half.placement.translation = start;
            half.placement.rotation = rotationFromY(along);
            // The scale acts before the rotation, so y is still the cylinder's axis here. A bond
            // of 1.2 Angstrom gets two halves of 0.6 that meet in the middle.
            half.placement.scale = {structureBondRadius, length / 2.0, structureBondRadius};
            layout.halfSticks.push_back(std::move(half));
        }
    }
    return layout;
}

LobeMesh placedMesh(const LobeMesh& mesh, const Placement& placement)
{
    LobeMesh placed;
    // The indices are copied unchanged, so the winding stays outward only for a scale that does
    // not mirror the shape.
    placed.triangles = mesh.triangles;
    placed.vertices.reserve(mesh.vertices.size());
    placed.normals.reserve(mesh.normals.size());
    // The vertices are multiplied by these factors and the normals divided by them, so none may be
    // zero. Vertices are scaled first, then turned, then moved; another order would stretch a
    // stick along the wrong axis.
    const auto& [s0, s1, s2] = placement.scale;
    for (const Point3& vertex : mesh.vertices) {
        const Vector turned = rotate(placement.rotation, {vertex.x * s0, vertex.y * s1, vertex.z * s2});
        placed.vertices.push_back(toPoint({turned[0] + placement.translation[0], turned[1] + placement.translation[1],
                                           turned[2] + placement.translation[2]}));
    }
    // Normals take the inverse scale, so that they stay across the surface.
    for (const Point3& normal : mesh.normals)
        placed.normals.push_back(toPoint(unit(rotate(placement.rotation, {normal.x / s0, normal.y / s1, normal.z / s2}))));
    return placed;
}

LobeMesh meshInAngstrom(const LobeMesh& gridMesh, float scale)
{
    LobeMesh mesh;
    mesh.triangles = gridMesh.triangles;
    // Dividing by one positive factor on all axes leaves directions as they are, so the normals
    // need no change.
    mesh.normals = gridMesh.normals;
    mesh.vertices.reserve(gridMesh.vertices.size());
    for (const Point3& v : gridMesh.vertices)
        mesh.vertices.push_back({v.x / scale, v.y / scale, v.z / scale});
    return mesh;
}

// The grid surface is copied and left untouched, while the description is taken by value and moved
// into the scene.
MeshScene makeMeshScene(const OrbitalSurface& gridSurface, const OrbitalModel& molecule,
                        const OutputSettings& settings, OrbitalDescription description)
{
    MeshScene scene;
    const auto scale = static_cast<float>(settings.scale);
    scene.surface.positive = meshInAngstrom(gridSurface.positive, scale);
    scene.surface.negative = meshInAngstrom(gridSurface.negative, scale);
    // Without this the optional structure stays empty, which is what forEachMeshPart checks before
    // it builds any shape.
    if (settings.showStructure)
        scene.structure = layoutStructure(molecule, settings);
    scene.positiveColour = settings.positiveColour;
    scene.negativeColour = settings.negativeColour;
    scene.opacity = settings.opacity;
    scene.description = std::move(description);
    return scene;
}

} // namespace orbiscribe

namespace orbiscribe {

// Visits the positive lobe, the negative lobe, the balls and then the half sticks. Lobes without
// triangles are skipped, so a visitor may be called for neither.
void forEachMeshPart(const MeshScene& scene, const std::function<void(const MeshPart&)>& visit)
{
    if (!scene.surface.positive.triangles.empty())
        visit({"positive", "positive", scene.positiveColour, scene.opacity, scene.surface.positive});
    if (!scene.surface.negative.triangles.empty())
        visit({"negative", "negative", scene.negativeColour, scene.opacity, scene.surface.negative});
    if (!scene.structure)
        return;
    // The unit shapes are built once and reused for each element of the structure.
    const LobeMesh sphere = unitSphere();
    const LobeMesh cylinder = unitCylinder();
    for (const StructureLayout::Ball& ball : scene.structure->balls) {
        // The placed copy lives for one turn of the loop, so the whole structure is never held as
        // triangles here.
        const LobeMesh placed = placedMesh(sphere, ball.placement);
        // Names count atoms from 1: index 2 with symbol O becomes "atom_3_O". The structure is
        // drawn with opacity 1 whatever the lobes have.
        visit({"atom_" + std::to_string(ball.atom + 1) + "_" + ball.symbol, "element_" + ball.symbol,
               cpkColour(ball.symbol), 1.0f, placed});
    }
    for (const StructureLayout::HalfStick& half : scene.structure->halfSticks) {
        const LobeMesh placed = placedMesh(cylinder, half.placement);
        // Both halves of a bond carry the same ordered pair, and the part after "_at_" tells them
        // apart: atoms 0 and 2 give "bond_1-3_at_1_C" and "bond_1-3_at_3_O" for a C and an O.
        const int low = std::min(half.atom, half.otherAtom) + 1;
        const int high = std::max(half.atom, half.otherAtom) + 1;
        visit({"bond_" + std::to_string(low) + "-" + std::to_string(high) + "_at_" + std::to_string(half.atom + 1) + "_" + half.symbol,
               "element_" + half.symbol, cpkColour(half.symbol), 1.0f, placed});
    }
}

std::string describeInOneLine(const OrbitalDescription& description)
{
    // A density name replaces the orbital number and also suppresses the label and symmetry.
    // Otherwise number 5 with label HOMO and symmetry A1 starts the line as "orbital 5 (HOMO,
    // A1)".
    std::string text = description.density.empty() ? "orbital " + std::to_string(description.moNumber) : description.density;
    if (!description.label.empty() && description.density.empty())
        text += " (" + description.label + (description.symmetry.empty() ? "" : ", " + description.symmetry) + ")";
    else if (!description.symmetry.empty() && description.density.empty())
        text += " (" + description.symmetry + ")";
    text += " of " + description.inputFile;
    if (!description.method.empty())
        text += ", " + description.method;
    // A missing, infinite or NaN energy is left out of the line altogether.
    if (description.energyEv && std::isfinite(*description.energyEv)) {
        // To 0.1 meV, as far as the digits tell anything: a MOPAC level's
        // "-10.630" reads -10.63, a level converted from hartree -13.4185
        // rather than all seventeen digits of the conversion.
        char energy[64];
        const auto end = std::to_chars(energy, energy + sizeof energy, *description.energyEv,
                                       std::chars_format::fixed, 4).ptr;
        std::string digits(energy, end);
        // Four decimals are always asked for, so the zeros stop at the point at the latest:
        // "100.0000" shrinks to "100." and then to "100", keeping the zeros of the whole part.
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
        // A tiny negative energy such as -0.00001 rounds to "-0.0000" and is trimmed to "-0",
        // which is shown as plain 0.
        text += ", energy " + (digits == "-0" ? std::string("0") : digits) + " eV";
    }
    char threshold[32];
    // Without a precision, to_chars gives the shortest digits that read back as the same value,
    // and it ignores the locale.
    const auto end = std::to_chars(threshold, threshold + sizeof threshold, description.threshold).ptr;
    text += description.density.empty() ? ", |psi| = " + std::string(threshold, end) + " bohr^-3/2, lengths in Angstrom"
                                        : ", rho = " + std::string(threshold, end) + " e/bohr^3, lengths in Angstrom";
    // One line whatever the file name holds.
    for (char& c : text) {
        // Characters are replaced one for one, so the length stays the same and a CR LF pair
        // becomes two spaces.
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    }
    return text;
}

} // namespace orbiscribe
