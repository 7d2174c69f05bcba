// Which atoms a lobe hides from the camera: a ray from the eye to each atom.

#include "outputs/HiddenAtoms.h"

#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

namespace orbiscribe {
namespace {

// A closed box (twelve triangles) from `low` to `high`.
LobeMesh box(Point3 low, Point3 high)
{
    LobeMesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.vertices.push_back({k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z});
    mesh.normals.assign(8, Point3{0, 0, 1});
    mesh.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return mesh;
}

TEST(HiddenAtoms, AnAtomIsHiddenWhereALobeLiesBetweenItAndTheEye)
{
    OrbitalModel molecule;
    molecule.elementSymbols = {"C"};
    const auto atomAt = [](float x, float y, float z) {
        OrbitalModel::Atom atom;
        atom.x = x;
        atom.y = y;
        atom.z = z;
        return atom;
    };
    // The eye on the z axis at z = 20 looks down at four atoms; the positive
    // lobe is a slab over the first, the negative lobe a box around the
    // third; the second lies beside the slab, the fourth above it.
    molecule.atoms = {atomAt(0, 0, 0), atomAt(5, 0, 0), atomAt(-5, 0, 0), atomAt(0, 0, 5)};
    OrbitalSurface surface;
    surface.positive = box({-1, -1, 2}, {1, 1, 3});
    surface.negative = box({-6, -1, -1}, {-4, 1, 1});
    EXPECT_EQ(hiddenAtoms(molecule, surface, {0, 0, 20}), (std::vector<int>{0, 2}));
    // From below, the slab hides the fourth atom instead of the first; the
    // box still holds its atom.
    EXPECT_EQ(hiddenAtoms(molecule, surface, {0, 0, -20}), (std::vector<int>{2, 3}));
    // From the side along x: the box hides the first atom too, behind it.
    EXPECT_EQ(hiddenAtoms(molecule, surface, {-20, 0, 0}), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(hiddenAtoms(molecule, OrbitalSurface{}, {0, 0, 20}).empty());
}

} // namespace
} // namespace orbiscribe
