// The view and the framing of pictures.
#include "outputs/ViewFrame.h"

#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace orbiscribe {
namespace {

class SilentWarnings : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

OrbitalModel loadMopac22(const std::string& file, int mo)
{
    SilentWarnings sink;
    auto loaded = loadOrbitalModel(openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/mopac22/" + file), mo,
                                   Spin::Alpha, ParameterChoice{}, sink);
    EXPECT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << file << " " << mo;
    return std::get<OrbitalModel>(std::move(loaded));
}

Vector3 minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double coordinate(const OrbitalModel::Atom& atom, std::size_t axis) { return axis == 0 ? atom.x : axis == 1 ? atom.y : atom.z; }

// The unit normal of uridine's ring (atoms 1, 2, 3, 5, 6 and 8 in turn) from
// their coordinates alone: the sum of the cross products of successive atoms
// about their centre.
Vector3 ringNormal(const OrbitalModel& molecule)
{
    constexpr std::array<std::size_t, 6> ring{0, 1, 2, 4, 5, 7};
    Vector3 centre{};
    for (const std::size_t k : ring)
        for (std::size_t c = 0; c < 3; ++c)
            centre[c] += coordinate(molecule.atoms[k], c) / 6.0;
    Vector3 normal{};
    for (std::size_t k = 0; k < 6; ++k) {
        const auto& a = molecule.atoms[ring[k]];
        const auto& b = molecule.atoms[ring[(k + 1) % 6]];
        const Vector3 n = cross(minus({a.x, a.y, a.z}, centre), minus({b.x, b.y, b.z}, centre));
        for (std::size_t c = 0; c < 3; ++c)
            normal[c] += n[c];
    }
    const double length = std::sqrt(dot(normal, normal));
    return {normal[0] / length, normal[1] / length, normal[2] / length};
}

double degreesBetweenLines(const Vector3& a, const Vector3& b)
{
    return std::acos(std::min(1.0, std::fabs(dot(a, b)))) * 180.0 / std::numbers::pi;
}

// Uridine (PM3, MOPAC 22): the planar uracil ring with the ribose, bulky and
// not planar, on its nitrogen. Its orbitals on the ring (HOMO-1 to LUMO+2,
// 46 to 50) are seen 30 degrees off the ring's normal, as a planar pi system
// alone would be; 44 and 45 lie largely on the sugar.
TEST(ViewFrameTest, APiOrbitalIsSeenThirtyDegreesOffItsRingsNormal)
{
    for (const int mo : {46, 47, 48, 49, 50}) {
        const OrbitalModel molecule = loadMopac22("uridine.out", mo);
        ASSERT_EQ(molecule.atomCount(), 29);
        const OrbitalSurface none;
        const ViewFrame frame = frameView({FramedContent{&molecule, &none}}, PictureSettings{}, false,
                                          [](const OrbitalModel&, int) { return 0.0; });
        EXPECT_NEAR(degreesBetweenLines(frame.view, ringNormal(molecule)), 30.0, 3.0) << "orbital " << mo;
    }
    // Every atom weighed alike, the cage turns the same view (sin 30 times
    // the second axis less cos 30 times the third) far from it.
    const OrbitalModel molecule = loadMopac22("uridine.out", 47);
    std::vector<Vector3> atoms;
    for (const OrbitalModel::Atom& atom : molecule.atoms)
        atoms.push_back({atom.x, atom.y, atom.z});
    const std::array<Vector3, 3> axes = principalAxes(atoms);
    const Vector3 alike{0.5 * axes[1][0] - std::sqrt(0.75) * axes[2][0], 0.5 * axes[1][1] - std::sqrt(0.75) * axes[2][1],
                        0.5 * axes[1][2] - std::sqrt(0.75) * axes[2][2]};
    EXPECT_GT(std::fabs(degreesBetweenLines(alike, ringNormal(molecule)) - 30.0), 10.0);
}

} // namespace
} // namespace orbiscribe
