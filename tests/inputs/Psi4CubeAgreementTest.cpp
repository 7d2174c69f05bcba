// Orbitals read from Psi4's Molden and formatted checkpoint files, judged by
// Psi4's own cubes of the same runs at Psi4's own grid points (the fixtures of
// scripts/make-gto-fixtures.sh): s to g shells, spherical and Cartesian,
// restricted and unrestricted.
//
// Tolerance: 1e-6 of the cube's largest |psi|, plus half a unit in the last
// digit Psi4 printed for that value (cubeprop writes six significant digits,
// so near the largest value its own rounding is up to 5e-6 of it). The grid
// starts at the origin cubeprop computed (facts.txt), not at the one its
// header prints to six decimals: 5e-7 bohr off, the values near a nucleus
// move by up to 2e-6 of the largest.
#include "GaussianFixtureSupport.h"

#include "inputs/FrontierOrbitals.h"
#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orbiscribe {
namespace {

using namespace gto_testing;
namespace fs = std::filesystem;

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// Grid units are bohr: valueAt takes Angstrom x scale.
const float bohrScale = static_cast<float>(1.0 / bohrInAngstrom);

struct PsiRun {
    const char* name;
    int highestL; // the highest angular momentum of the basis, which one of the cubes is rich in
    bool pure;
    bool unrestricted;
};

// Test names and messages show the run's name.
void PrintTo(const PsiRun& run, std::ostream* out)
{
    *out << run.name;
}

const PsiRun runs[] = {
    {"water-tz-pure", 3, true, false},  // s p d f, spherical
    {"water-tz-cart", 3, false, false}, // s p d f, Cartesian
    {"hf-qz-pure", 4, true, false},     // s to g, spherical
    {"hf-qz-cart", 4, false, false},    // s to g, Cartesian
    {"oh-tz-uhf", 3, true, true},       // unrestricted, alpha and beta cubes
};

struct CubeOrbital {
    std::string path;
    int mo = 0;
    Spin spin = Spin::Alpha;
};

// Psi4 names its cubes Psi_a_N_N-A.cube (alpha orbital N) and Psi_b_N_N-A.cube.
std::vector<CubeOrbital> cubesOf(const std::string& run)
{
    std::vector<CubeOrbital> cubes;
    for (const auto& entry : fs::directory_iterator(gtoDataPath("psi4/" + run))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".cube" || name.rfind("Psi_", 0) != 0)
            continue;
        cubes.push_back({entry.path().string(), std::atoi(name.c_str() + 6), name[4] == 'b' ? Spin::Beta : Spin::Alpha});
    }
    std::sort(cubes.begin(), cubes.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return cubes;
}

std::string inputPath(const PsiRun& run, const std::string& ending)
{
    return gtoDataPath(std::string("psi4/") + run.name + "/" + run.name + ending);
}

const char* spinName(Spin spin)
{
    return spin == Spin::Beta ? "beta" : "alpha";
}

// The model of one orbital, with the scale set; the failure otherwise.
using Loaded = decltype(loadOrbitalModel(std::declval<const InputDocument&>(), 1, Spin::Alpha,
                                        std::declval<const ParameterChoice&>(), std::declval<WarningSink&>()));
using Model = std::variant_alternative_t<0, Loaded>;

std::optional<Model> loadScaled(const InputDocument& document, int mo, Spin spin)
{
    QuietSink sink;
    auto loaded = loadOrbitalModel(document, mo, spin, {}, sink);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << document.path << " orbital " << mo << " " << spinName(spin) << ": " << *error;
        return std::nullopt;
    }
    Model model = std::get<0>(std::move(loaded));
    model.setScale(bohrScale);
    return model;
}

class Psi4Run : public ::testing::TestWithParam<std::tuple<PsiRun, const char*>> {};

// Every cube of the run, from this file: the largest error over the grid as a
// share of the allowed error.
TEST_P(Psi4Run, ValuesAgreeWithPsi4sCubesAtItsGridPoints)
{
    const PsiRun& run = std::get<0>(GetParam());
    const std::string path = inputPath(run, std::get<1>(GetParam()));
    const InputDocument document = openInputDocument(path);
    ASSERT_EQ("", document.readError) << path;

    const auto cubes = cubesOf(run.name);
    ASSERT_EQ(run.unrestricted ? 5u : 3u, cubes.size()) << "the fixture's cubes";
    const auto facts = readFacts(gtoDataPath(std::string("psi4/") + run.name + "/facts.txt"));
    std::array<double, 3> origin{};
    std::istringstream(facts.at("cube-origin")) >> origin[0] >> origin[1] >> origin[2];
    for (const CubeOrbital& orbital : cubes) {
        SCOPED_TRACE(orbital.path);
        PsiCube cube = readPsiCube(orbital.path);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(cube.origin[c], origin[c], 5.01e-7) << "the printed origin is the computed one rounded";
            cube.origin[c] = origin[c];
        }
        const auto model = loadScaled(document, orbital.mo, orbital.spin);
        if (!model)
            continue;
        double worstShare = 0.0;
        std::string worst;
        for (int i = 0; i < cube.count[0]; ++i)
            for (int j = 0; j < cube.count[1]; ++j)
                for (int k = 0; k < cube.count[2]; ++k) {
                    const auto p = cube.point(i, j, k);
                    const std::size_t n = cube.index(i, j, k);
                    const double value = model->valueAt(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                                        static_cast<float>(p[2]));
                    const double allowed = 1e-6 * cube.largest + cube.halfSteps[n];
                    const double share = std::abs(value - cube.values[n]) / allowed;
                    if (!(share <= worstShare)) {
                        worstShare = share;
                        worst = "at (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                                std::to_string(p[2]) + ") bohr: " + std::to_string(value) + " against Psi4's " +
                                std::to_string(cube.values[n]) + " (largest " + std::to_string(cube.largest) + ")";
                    }
                }
        EXPECT_LE(worstShare, 1.0) << "orbital " << orbital.mo << " " << spinName(orbital.spin) << ", worst "
                                   << worst;
    }
}

// HOMO and LUMO of each spin from the file are the ones Psi4 reports.
TEST_P(Psi4Run, HomoAndLumoAreThoseOfPsi4)
{
    const PsiRun& run = std::get<0>(GetParam());
    const std::string path = inputPath(run, std::get<1>(GetParam()));
    const auto facts = readFacts(gtoDataPath(std::string("psi4/") + run.name + "/facts.txt"));
    const InputDocument document = openInputDocument(path);
    for (Spin spin : run.unrestricted ? std::vector<Spin>{Spin::Alpha, Spin::Beta} : std::vector<Spin>{Spin::Alpha}) {
        const std::string prefix = spin == Spin::Beta ? "beta-" : "alpha-";
        SCOPED_TRACE(prefix);
        const FrontierLookup homo = lookUpFrontierOrbital(document, FrontierOrbital::Homo, spin);
        const FrontierLookup lumo = lookUpFrontierOrbital(document, FrontierOrbital::Lumo, spin);
        EXPECT_EQ(firstInteger(facts.at(prefix + "homo")), homo.moNumber) << homo.error;
        EXPECT_EQ(firstInteger(facts.at(prefix + "lumo")), lumo.moNumber) << lumo.error;
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<PsiRun, const char*>>& info)
{
    std::string name = std::string(std::get<0>(info.param).name) + std::get<1>(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Psi4Runs, Psi4Run,
                         ::testing::Combine(::testing::ValuesIn(runs), ::testing::Values(".molden", ".fchk")),
                         caseName);

// h shells, and the same orbitals as other writers say them: files that
// scripts/gto-fixtures/convert-conventions.py rewrote from Psi4's Molden
// files into ORCA's (signs of |m| = 3, 4, contraction coefficients with the
// primitives' factors, its title), Turbomole's and CFOUR's Cartesian factors,
// ORCA's .mkl and the AIM .wfn and .wfx (every primitive written out; an
// unrestricted run's two sets). Each must give Psi4's cubes.
const PsiRun hPure{"h2-h-pure", 5, true, false};
const PsiRun hCartesian{"h2-h-cart", 5, false, false};
const PsiRun uhfCartesian{"oh-dz-uhf-cart", 2, false, true};
INSTANTIATE_TEST_SUITE_P(
    OtherWriters, Psi4Run,
    ::testing::Values(std::make_tuple(hPure, ".molden"), std::make_tuple(hPure, ".fchk"),
                      std::make_tuple(hCartesian, ".molden"), std::make_tuple(uhfCartesian, ".molden"),
                      std::make_tuple(runs[2], "-orca.molden"), std::make_tuple(runs[2], ".mkl"),
                      std::make_tuple(hPure, "-orca.molden"), std::make_tuple(hPure, ".mkl"),
                      std::make_tuple(runs[3], "-turbomole.molden"), std::make_tuple(runs[3], "-cfour.molden"),
                      std::make_tuple(hCartesian, "-turbomole.molden"), std::make_tuple(hCartesian, "-cfour.molden"),
                      std::make_tuple(runs[3], ".wfn"), std::make_tuple(runs[3], ".wfx"),
                      std::make_tuple(hCartesian, ".wfn"), std::make_tuple(hCartesian, ".wfx"),
                      std::make_tuple(uhfCartesian, ".wfn"), std::make_tuple(uhfCartesian, ".wfx")),
    caseName);

// The fixtures hold what the tests above claim: the highest shells' kind and
// form, and one cube rich in them.
TEST(Psi4Fixtures, CoverEveryShellKindInBothForms)
{
    for (const PsiRun& run : runs) {
        SCOPED_TRACE(run.name);
        const auto facts = readFacts(gtoDataPath(std::string("psi4/") + run.name + "/facts.txt"));
        EXPECT_EQ(run.pure ? 1 : 0, firstInteger(facts.at("puream")));
        const std::string highest = facts.at("highest-l");
        EXPECT_NE(std::string::npos, highest.find("l=" + std::to_string(run.highestL))) << highest;
        const int mo = firstInteger(highest);
        const auto cubes = cubesOf(run.name);
        EXPECT_TRUE(std::any_of(cubes.begin(), cubes.end(), [&](const auto& c) { return c.mo == mo; }));
    }
}

// The Molden file and the formatted checkpoint of one run give one orbital:
// at the cube's points and halfway between them, to 1e-6 of its largest |psi|.
TEST(Psi4MoldenAndCheckpoint, GiveTheSameOrbital)
{
    for (const PsiRun& run : runs) {
        const InputDocument molden = openInputDocument(inputPath(run, ".molden"));
        const InputDocument fchk = openInputDocument(inputPath(run, ".fchk"));
        for (const CubeOrbital& orbital : cubesOf(run.name)) {
            SCOPED_TRACE(orbital.path);
            const PsiCube cube = readPsiCube(orbital.path);
            const auto fromMolden = loadScaled(molden, orbital.mo, orbital.spin);
            const auto fromFchk = loadScaled(fchk, orbital.mo, orbital.spin);
            if (!fromMolden || !fromFchk)
                continue;
            double worst = 0.0;
            for (double shift : {0.0, 0.5})
                for (int i = 0; i < cube.count[0]; ++i)
                    for (int j = 0; j < cube.count[1]; ++j)
                        for (int k = 0; k < cube.count[2]; ++k) {
                            auto p = cube.point(i, j, k);
                            for (int c = 0; c < 3; ++c)
                                p[c] += shift * (cube.axes[0][c] + cube.axes[1][c] + cube.axes[2][c]);
                            const auto x = static_cast<float>(p[0]), y = static_cast<float>(p[1]),
                                       z = static_cast<float>(p[2]);
                            const double difference =
                                std::abs(static_cast<double>(fromMolden->valueAt(x, y, z)) - fromFchk->valueAt(x, y, z));
                            worst = std::max(worst, difference);
                        }
            EXPECT_LE(worst, 1e-6 * cube.largest) << "orbital " << orbital.mo << " " << spinName(orbital.spin);
        }
    }
}

} // namespace
} // namespace orbiscribe
