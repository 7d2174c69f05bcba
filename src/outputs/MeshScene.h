#pragma once

#include "outputs/OutputSettings.h"
#include "surface/LobeMesh.h"
#include "surface/Point3.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// What the exchange formats record about the drawn orbital besides its shape.
struct OrbitalDescription {
    std::string inputFile;
    int moNumber = 0;
    std::string label;                 // "HOMO", "LUMO+1", ... or empty when unknown
    std::optional<double> energyEv;    // the orbital's energy, when the file gives it
    float threshold = 0.0f;            // bohr^-3/2
    std::string method;                // "PM3", ... or empty when unknown
    std::string spin;                  // "alpha" or "beta" for a UHF run, else empty
    std::string title;                 // the molecule's title line, or the input file's name
    std::optional<double> occupation;  // electrons in it, when the file gives them or its HOMO count does
    std::string density;               // "total density", "spin density", ... instead of the orbital, or empty
    std::string symmetry;              // the orbital's symmetry label as the file prints it, or empty
};

// One orbital of a run, extracted and held until the run's file is written
// (OutputFormat::writeRun): its molecule and lobes in grid units (every
// orbital of a run has the same atoms at the same scale) and what the input
// file says about it.
struct RunOrbital {
    const OrbitalModel* molecule = nullptr;
    const OrbitalSurface* surface = nullptr;
    OrbitalDescription description;
};

// A mesh in Angstrom placed by a rotation (a unit quaternion x, y, z, w), a
// scale per axis and a translation, applied in that order: scale, rotate, move.
struct Placement {
    std::array<double, 3> translation{0.0, 0.0, 0.0};
    std::array<double, 4> rotation{0.0, 0.0, 0.0, 1.0};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
};

// The ball-and-stick model in Angstrom: one ball per atom and every bond as
// two half sticks, each in the colour of the atom it starts from.
struct StructureLayout {
    struct Ball {
        int atom = 0;          // from 0
        std::string symbol;
        Placement placement;   // of the unit sphere
    };
    struct HalfStick {
        int atom = 0;          // the atom whose colour it takes, from 0
        int otherAtom = 0;
        std::string symbol;    // of `atom`
        Placement placement;   // of the unit cylinder
    };
    std::vector<Ball> balls;
    std::vector<HalfStick> halfSticks;
};

// The unit shapes the structure places: a sphere of radius 1 about the
// origin, and an open cylinder of radius 1 from y = 0 to y = 1.
LobeMesh unitSphere();
LobeMesh unitCylinder();

// The balls and sticks of the pictures' model (structureBonds, balls
// of structureAtomRadius, sticks of structureBondRadius), in Angstrom, for a
// model already scaled to grid units.
StructureLayout layoutStructure(const OrbitalModel& molecule, const OutputSettings& settings);

// `mesh` with the placement applied to every vertex and normal.
LobeMesh placedMesh(const LobeMesh& mesh, const Placement& placement);

// A lobe scaled from grid units to Angstrom.
LobeMesh meshInAngstrom(const LobeMesh& gridMesh, float scale);

// Everything a mesh format writes.
struct MeshScene {
    OrbitalSurface surface;                  // Angstrom
    std::optional<StructureLayout> structure; // with --structure
    RgbColour positiveColour;
    RgbColour negativeColour;
    float opacity = 1.0f;
    OrbitalDescription description;
};

// The scene of a conversion: the surface (in grid units) scaled to Angstrom,
// the structure when the settings ask for it, colours and opacity.
MeshScene makeMeshScene(const OrbitalSurface& gridSurface, const OrbitalModel& molecule,
                        const OutputSettings& settings, OrbitalDescription description);

// One named piece of a flat mesh format: a lobe, a ball or a half stick.
struct MeshPart {
    std::string name;     // "positive", "negative", "atom_3_O", "bond_1-3_at_1_C"
    std::string material; // "positive", "negative", "element_O"
    RgbColour colour;
    float opacity = 1.0f;
    const LobeMesh& mesh; // Angstrom
};

// Calls visit(part) for the lobes that have triangles (positive first) and
// then for every ball and half stick of the structure, placed in Angstrom.
// Names hold no spaces, so that the flat formats read them as one word.
void forEachMeshPart(const MeshScene& scene, const std::function<void(const MeshPart&)>& visit);

// A text for comments and metadata: the description on one line.
std::string describeInOneLine(const OrbitalDescription& description);

} // namespace orbiscribe
