// The view and the framing of pictures.
#include "outputs/ViewFrame.h"

#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/HiddenAtoms.h"
#include "surface/SmoothSurfaceExtraction.h"
#include "surface/SurfaceBox.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The lobes at the default threshold on the lattice of 8 points per
// Angstrom, grown until no lobe meets the lattice's faces, as the pictures
// have them; a cube's on its own points when `ownPoints` (no --scale given).
OrbitalSurface defaultLobes(const OrbitalModel& molecule, bool ownPoints = false)
{
    SurfaceSettings settings;
    settings.scale = 8;
    settings.surfaceStyle = SurfaceStyle::Smooth;
    settings.scaleChosen = !ownPoints;
    const HoldingBox holding = growToHoldLevel(molecule, computeGridBounds(molecule, settings.scale),
                                               settings.threshold, settings.maxLatticePoints);
    return extractSmoothSurface(molecule, settings, holding.bounds, [](int) {});
}

// What a chemist sees of a small molecule's orbital: its atoms, none or few
// of them behind a lobe (counted from the camera of a picture with the
// structure), and of a ring system's pi orbital what the view 30 degrees off
// the ring's normal shows. PM7 runs of MOPAC 22 (scripts/make-view-fixtures.sh).
TEST(ViewFrameTest, TheDefaultViewShowsTheAtomsBesideTheLobes)
{
    struct Case {
        const char* file;
        int mo;
        const char* orbital;
        int atoms;
        int leastVisible;
    };
    const Case cases[] = {
        {"ethylene.out", 6, "pi HOMO", 6, 6},
        {"formaldehyde.out", 5, "pi HOMO-1", 4, 4},
        {"nitrogen.out", 4, "pi HOMO-1", 2, 2},
        {"carbon-monoxide.out", 4, "pi HOMO-1", 2, 2},
        {"formamide.out", 9, "HOMO", 6, 5},
        // The pi orbital of C=O with the methyl groups' share: the four
        // hydrogen atoms out of the plane lie inside the methyl lobes (|psi|
        // 0.18 at their centres), so no view shows more than the other six.
        {"acetone.out", 11, "HOMO-1", 10, 6},
        {"benzene.out", 15, "HOMO", 12, 6},
        {"adenosine.out", 51, "HOMO", 32, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.orbital);
        OrbitalModel molecule = loadMopac22(std::string("views/") + c.file, c.mo);
        ASSERT_EQ(molecule.atomCount(), c.atoms);
        molecule.setScale(8.0f);
        molecule.setCutoff(3.5f);
        const OrbitalSurface lobes = defaultLobes(molecule);
        PictureSettings picture;
        const ViewFrame frame = frameView({FramedContent{&molecule, &lobes}}, picture, true,
                                          [](const OrbitalModel& m, int atom) { return framedAtomRadius(m, atom, 8.0); });
        std::vector<std::array<double, 3>> centres;
        for (const OrbitalModel::Atom& atom : molecule.atoms)
            centres.push_back({atom.x, atom.y, atom.z});
        const std::array<double, 3> eye{frame.centre[0] - frame.distance * frame.view[0],
                                        frame.centre[1] - frame.distance * frame.view[1],
                                        frame.centre[2] - frame.distance * frame.view[2]};
        const std::vector<bool> hidden = atomsHiddenByLobes(lobes, centres, eye);
        EXPECT_GE(std::count(hidden.begin(), hidden.end(), false), c.leastVisible);
    }
}

// A cube of an orbital and the Molden file it was computed from (Psi4's
// cubeprop and molden of the same run) are framed alike: the same view
// direction and the same up, within a degree or two, although the cube
// knows no coefficients and its lobes come from its six-digit samples,
// whether resampled or drawn on its own points (as without --scale). Water's
// diffuse LUMO on its own points is the exception: the cube's 0.6 bohr
// samples cannot hold the small lobe at the oxygen nucleus (psi 0.79 there
// from the Molden file, -0.03 between the cube's samples), so the oxygen
// counts as seen from one more candidate view and a view tipped 20 degrees
// wins; the picture of that cube was framed so before its own points too.
TEST(ViewFrameTest, ACubeIsSeenAsTheMoldenFileOfTheSameOrbital)
{
    struct Case {
        const char* run;
        const char* cube;
        int mo;
        bool ownPointsAlike;
    };
    const Case cases[] = {
        {"water-tz-pure", "Psi_a_5_5-A.cube", 5, true},
        {"water-tz-pure", "Psi_a_6_6-A.cube", 6, false},
        {"hf-qz-pure", "Psi_a_5_5-A.cube", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.run) + " " + c.cube);
        const std::string folder = std::string(ORBISCRIBE_TEST_DATA) + "/gto/psi4/" + c.run + "/";
        std::array<ViewFrame, 3> frames;
        const std::array<std::string, 3> files{folder + c.run + ".molden", folder + c.cube, folder + c.cube};
        for (std::size_t k = 0; k < 3; ++k) {
            SilentWarnings sink;
            auto loaded = loadOrbitalModel(openInputDocument(files[k]), c.mo, Spin::Alpha, ParameterChoice{}, sink);
            ASSERT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << files[k];
            OrbitalModel molecule = std::get<OrbitalModel>(std::move(loaded));
            molecule.setScale(8.0f);
            molecule.setCutoff(3.5f);
            const OrbitalSurface lobes = defaultLobes(molecule, k == 2);
            if (k > 0) {
                ASSERT_TRUE(holdsOnlySamples(molecule)) << files[k];
            }
            frames[k] = frameView({FramedContent{&molecule, &lobes}}, PictureSettings{}, true,
                                  [](const OrbitalModel& m, int atom) { return framedAtomRadius(m, atom, 8.0); });
        }
        const auto degrees = [](const Vector3& a, const Vector3& b) {
            return std::acos(std::clamp(dot(a, b), -1.0, 1.0)) * 180.0 / std::numbers::pi;
        };
        for (std::size_t k = 1; k < (c.ownPointsAlike ? 3u : 2u); ++k) {
            EXPECT_LT(degrees(frames[0].view, frames[k].view), 2.0) << files[k] << (k == 2 ? " on its own points" : "");
            EXPECT_LT(degrees(frames[0].up, frames[k].up), 2.0) << files[k] << (k == 2 ? " on its own points" : "");
        }
    }
}

// The orbitals of a sheet, HOMO-1 to LUMO+1, with their default lobes.
struct Sheet {
    std::vector<OrbitalModel> models;
    std::vector<OrbitalSurface> lobes;
    std::vector<FramedContent> contents;
};

void loadSheet(Sheet& sheet, const std::string& file, int homo)
{
    sheet.models.reserve(4);
    sheet.lobes.reserve(4);
    for (int mo = homo - 1; mo <= homo + 2; ++mo) {
        sheet.models.push_back(loadMopac22(file, mo));
        sheet.models.back().setScale(8.0f);
        sheet.models.back().setCutoff(3.5f);
        sheet.lobes.push_back(defaultLobes(sheet.models.back()));
    }
    for (std::size_t k = 0; k < sheet.models.size(); ++k)
        sheet.contents.push_back({&sheet.models[k], &sheet.lobes[k]});
}

Vector3 unitBetween(const OrbitalModel::Atom& from, const OrbitalModel::Atom& to)
{
    const Vector3 d = minus({to.x, to.y, to.z}, {from.x, from.y, from.z});
    const double length = std::sqrt(dot(d, d));
    return {d[0] / length, d[1] / length, d[2] / length};
}

// A sheet's or a page's one camera (PM7): it weighs each orbital as its own
// picture would. Summing only the atoms behind lobes, formaldehyde's HOMO-1
// to LUMO+1 were seen straight down the C=O bond (the oxygen's ball in
// front of the carbon's, the hydrogens inside the HOMO's lobes), which hides
// two atoms fewer in all than any view of the molecule's face; counting the
// carbon behind the oxygen, the sheet shows the HOMO as its own picture
// does. Benzene's four, whose summed weights make a round ring, were seen
// edge-on; they are seen 30 degrees off the ring's normal as each alone is.
TEST(ViewFrameTest, ASharedCameraShowsEachOrbitalAsItsOwnPictureWould)
{
    const auto radius = [](const OrbitalModel& m, int atom) { return framedAtomRadius(m, atom, 8.0); };
    {
        Sheet sheet;
        loadSheet(sheet, "views/formaldehyde.out", 6);
        ASSERT_EQ(sheet.models.front().atomCount(), 4);
        const ViewFrame shared = frameView(sheet.contents, PictureSettings{}, true, radius);
        const ViewFrame own = frameView({sheet.contents[1]}, PictureSettings{}, true, radius);
        // The C=O bond from the input's order (C, O, H, H).
        const Vector3 bond = unitBetween(sheet.models.front().atoms[0], sheet.models.front().atoms[1]);
        EXPECT_GT(degreesBetweenLines(shared.view, bond), 45.0);
        EXPECT_LT(degreesBetweenLines(shared.view, own.view), 5.0);
        const auto hiddenInHomo = [&](const ViewFrame& frame) {
            std::vector<std::array<double, 3>> centres;
            for (const OrbitalModel::Atom& atom : sheet.models[1].atoms)
                centres.push_back({atom.x, atom.y, atom.z});
            const std::array<double, 3> eye{frame.centre[0] - frame.distance * frame.view[0],
                                            frame.centre[1] - frame.distance * frame.view[1],
                                            frame.centre[2] - frame.distance * frame.view[2]};
            const std::vector<bool> hidden = atomsHiddenByLobes(sheet.lobes[1], centres, eye);
            return std::count(hidden.begin(), hidden.end(), true);
        };
        EXPECT_LE(hiddenInHomo(shared), hiddenInHomo(own));
    }
    {
        Sheet sheet;
        loadSheet(sheet, "views/benzene.out", 15);
        const std::vector<OrbitalModel::Atom>& atoms = sheet.models.front().atoms;
        ASSERT_EQ(atoms.size(), 12u);
        // The ring's normal from carbons 1, 3 and 5.
        Vector3 normal = cross(unitBetween(atoms[0], atoms[2]), unitBetween(atoms[0], atoms[4]));
        const double length = std::sqrt(dot(normal, normal));
        normal = {normal[0] / length, normal[1] / length, normal[2] / length};
        const ViewFrame shared = frameView(sheet.contents, PictureSettings{}, true, radius);
        EXPECT_NEAR(degreesBetweenLines(shared.view, normal), 30.0, 3.0);
    }
}

} // namespace
} // namespace orbiscribe
