#include "viewer/AtomGeometry.h"
#include "viewer/AtomPicking.h"
#include "viewer/SurfaceService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orbiscribe {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

TEST(AtomGeometry, TetrahedronHasItsTextbookAngles)
{
    // Methane's hydrogens on alternate corners of a cube about the carbon:
    // C-H = sqrt(3), H-H = 2 sqrt(2), H-C-H = acos(-1/3) = 109.4712 degrees,
    // and about a C-H bond (a threefold axis) the other hydrogens stand 120
    // degrees apart.
    const Place3 c{0, 0, 0};
    const Place3 h1{1, 1, 1}, h2{1, -1, -1}, h3{-1, 1, -1}, h4{-1, -1, 1};
    EXPECT_NEAR(distanceBetween(c, h1), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(distanceBetween(h1, h2), 2 * std::sqrt(2.0), 1e-12);
    for (const auto& [a, b] : {std::pair{h1, h2}, {h1, h3}, {h2, h4}, {h3, h4}})
        EXPECT_NEAR(*bondAngle(a, c, b), std::acos(-1.0 / 3.0) / degree, 1e-9);
    EXPECT_NEAR(std::abs(*dihedralAngle(h2, h1, c, h3)), 120.0, 1e-9);
}

TEST(AtomGeometry, DihedralTakesTheSignOfTheTurnSeenAlongTheMiddleBond)
{
    // a on +x, the axis b->c along +z, d turned by theta about z from a's
    // side. Looking from b toward c (along +z), x points left and y up, so a
    // turn from +x toward +y is clockwise: positive.
    struct Case {
        double theta; // degrees
        double expected;
    };
    const Case cases[] = {{0, 0}, {60, 60}, {-60, -60}, {90, 90}, {179, 179}, {-179, -179}, {180, 180}, {120, 120}};
    for (const Case& c : cases) {
        const Place3 a{1, 0, 0}, b{0, 0, 0}, axisEnd{0, 0, 1.5};
        const Place3 d{std::cos(c.theta * degree), std::sin(c.theta * degree), 1.5};
        const double got = *dihedralAngle(a, b, axisEnd, d);
        // 180 and -180 are the same trans arrangement.
        EXPECT_NEAR(std::abs(c.expected) == 180 ? std::abs(got) : got, c.expected, 1e-9) << c.theta;
    }
}

TEST(AtomGeometry, AtomsInOnePlaceOrInALineGiveNoAngle)
{
    const Place3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, far{3, 0, 0};
    EXPECT_FALSE(bondAngle(o, o, x));
    EXPECT_NEAR(*bondAngle(x, o, far), 0.0, 1e-12);
    EXPECT_NEAR(*bondAngle(x, o, Place3{-2, 0, 0}), 180.0, 1e-12);
    EXPECT_FALSE(dihedralAngle(x, o, far, y)); // a, b, c in a line
    EXPECT_FALSE(dihedralAngle(y, o, x, far)); // b, c, d in a line
}

// Picks on water as Psi4 placed it: the input gave O-H 0.9578 A (0.7572 A
// across, 0.5865 A down) and H-O-H 2 atan(0.7572 / 0.5865) = 104.48 degrees.
TEST(AtomPicking, WaterMeasuresAsItsInputWasBuilt)
{
    const InputDocument document =
        openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/gto/psi4/water-tz-pure/water-tz-pure.molden");
    SurfaceRequest request;
    request.moNumber = 5;
    request.scale = 8;
    std::string warnings;
    auto loaded = loadScaledOrbital(document, {}, request, warnings);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<OrbitalModel>>(loaded));
    const OrbitalModel& water = *std::get<std::shared_ptr<OrbitalModel>>(loaded);
    EXPECT_EQ(measurementText(water, 8, {0}), "O1  (0.2431, -0.1980, 0.1596) A"); // the file's bohr times 0.529177
    EXPECT_EQ(measurementText(water, 8, {0, 1}), "O1 - H2  0.958 A");
    EXPECT_EQ(measurementText(water, 8, {1, 2}), "H2 - H3  1.514 A");
    EXPECT_EQ(measurementText(water, 8, {1, 0, 2}), "H2 - O1 - H3  104.5 deg");
    // Planar: the dihedral back onto the first hydrogen is 0 (printed without a minus sign).
    EXPECT_EQ(measurementText(water, 8, {1, 0, 2, 1}), "H2 - O1 - H3 - H2  0.0 deg");
}

TEST(AtomPicking, AClickOnABallPicksTheAtomNearestTheCamera)
{
    // Two atoms on the view axis, one behind the other, and one off to the side.
    OrbitalModel model;
    model.elementSymbols = {"C", "O"};
    model.atoms.resize(3);
    model.atoms[0].z = 0.0f;  // nearer the camera, which looks down -z from +z
    model.atoms[1].z = -3.0f;
    model.atoms[1].element = 1;
    model.atoms[2].x = 4.0f;
    PictureCamera frame;
    frame.centre = {0, 0, -1.5};
    frame.distance = 20;
    ViewCamera camera;
    camera.setHome(ViewCamera::fromPicture(frame, 1.0));
    double x = 0, y = 0;
    ASSERT_TRUE(camera.project({0, 0, 0}, 400, 300, x, y));
    EXPECT_EQ(pickAtom(camera, model, 1.0, 400, 300, x, y), 0);
    ASSERT_TRUE(camera.project({4, 0, 0}, 400, 300, x, y));
    EXPECT_EQ(pickAtom(camera, model, 1.0, 400, 300, x, y), 2);
    EXPECT_EQ(pickAtom(camera, model, 1.0, 400, 300, x, y - 100), -1);
}

} // namespace
} // namespace orbiscribe
