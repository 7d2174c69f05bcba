// The .wfn, .wfx and .mkl readers on small files whose orbitals are worked
// out by hand (the fuzz seeds); the Psi4 runs rewritten into these formats
// are judged by Psi4's cubes in Psi4CubeAgreementTest.
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/InputLayout.h"
#include "inputs/MklReader.h"
#include "inputs/WfnReader.h"
#include "inputs/WfxReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

namespace orbiscribe {
namespace {

std::string seed(const std::string& name)
{
    std::ifstream in(std::string(ORBISCRIBE_TEST_DATA) + "/../../fuzz/corpus/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

GaussianOrbitals orbitalsOf(const std::variant<GaussianOrbitals, std::string>& result)
{
    if (const std::string* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<GaussianOrbitals>(result);
}

// The orbital's value at (x, y, z) in bohr.
double valueAt(const GaussianOrbitals& file, int mo, Spin spin, double x, double y, double z)
{
    auto built = buildGaussianModel(file, "test", mo, spin);
    if (const std::string* error = std::get_if<std::string>(&built)) {
        ADD_FAILURE() << *error;
        return 0.0;
    }
    OrbitalModel model = std::get<OrbitalModel>(std::move(built));
    model.setScale(1.0f);
    const double a0 = gaussianBohrAngstrom;
    return model.valueAt(static_cast<float>(x * a0), static_cast<float>(y * a0), static_cast<float>(z * a0));
}

TEST(AimAndMolekelReadersTest, LayoutsAreToldByContent)
{
    EXPECT_EQ(detectInputLayout(seed("mkl/h2-sp.mkl")), InputLayout::Mkl);
    EXPECT_EQ(detectInputLayout(seed("wfn/h2-sd.wfn")), InputLayout::Wfn);
    EXPECT_EQ(detectInputLayout(seed("wfx/h2-sd.wfx")), InputLayout::Wfx);
}

// The seeds' first orbital, 0.5 exp(-r1^2) + 2 x y exp(-r1^2 / 2) + 0.5
// exp(-r2^2) with the second atom 1.4 bohr up z (bare primitives, as the AIM
// files mean them), at points on and off the axes.
TEST(AimAndMolekelReadersTest, AimPrimitivesAreBareMonomials)
{
    const auto expected = [](double x, double y, double z) {
        const double r1 = x * x + y * y + z * z;
        const double r2 = x * x + y * y + (z - 1.4) * (z - 1.4);
        return 0.5 * std::exp(-r1) + 2.0 * x * y * std::exp(-0.5 * r1) + 0.5 * std::exp(-r2);
    };
    const GaussianOrbitals wfn = orbitalsOf(readWfn(seed("wfn/h2-sd.wfn"), "h2-sd.wfn"));
    const GaussianOrbitals wfx = orbitalsOf(readWfx(seed("wfx/h2-sd.wfx"), "h2-sd.wfx"));
    for (const auto& [x, y, z] : {std::array{1.0, 1.0, 0.0}, std::array{0.3, -0.7, 0.9}, std::array{-0.5, -0.5, 2.0}}) {
        EXPECT_NEAR(valueAt(wfn, 1, Spin::Alpha, x, y, z), expected(x, y, z), 1e-6);
        EXPECT_NEAR(valueAt(wfx, 1, Spin::Alpha, x, y, z), expected(x, y, z), 1e-6);
    }
    // .wfn: a restricted run with occupations 2 and 0.
    EXPECT_FALSE(wfn.unrestricted);
    EXPECT_EQ(wfn.alpha.homo, 1);
    EXPECT_EQ(wfn.title, "H2 with an s and a d primitive on each atom");
    // .wfx: the spin types part the sets; the second nucleus has charge 0.
    ASSERT_TRUE(wfx.unrestricted);
    ASSERT_EQ(wfx.beta.orbitals.size(), 1u);
    EXPECT_NEAR(valueAt(wfx, 1, Spin::Beta, 0.0, 0.0, 0.0), 0.5 - 0.5 * std::exp(-1.96), 1e-6);
    EXPECT_FALSE(wfx.atoms[0].ghost);
    EXPECT_TRUE(wfx.atoms[1].ghost);
}

// A .wfn of an unrestricted run lists both sets with occupations of 1: the
// beta set starts where the energies fall back.
TEST(AimAndMolekelReadersTest, WfnSpinSetsFromTheEnergies)
{
    std::string text = seed("wfn/h2-sd.wfn");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"OCC NO =    2.0000000", "OCC NO =    1.0000000"},
                                   {"OCC NO =    0.0000000  ORB. ENERGY =    0.300000",
                                    "OCC NO =    1.0000000  ORB. ENERGY =   -0.700000"}})
        text.replace(text.find(from), from.size(), to);
    const GaussianOrbitals file = orbitalsOf(readWfn(text, "uhf.wfn"));
    ASSERT_TRUE(file.unrestricted);
    EXPECT_EQ(file.alpha.orbitals.size(), 1u);
    EXPECT_EQ(file.beta.orbitals.size(), 1u);
    EXPECT_EQ(file.beta.homo, 1);
}

// .mkl: coordinates in Angstrom, shells by their count of functions, blocks
// of orbitals with their energies, occupations apart; orbital 1 is
// N_s (e^(-r1^2) + e^(-r2^2)) / 2 + 0.1 N_p (z1 e^(-r1^2/2) - z2 e^(-r2^2/2)),
// N_s = (2/pi)^(3/4), N_p = (1/pi)^(3/4) 2^(1/2) (normalised primitives).
TEST(AimAndMolekelReadersTest, MklBasisAndOrbitals)
{
    const GaussianOrbitals file = orbitalsOf(readMkl(seed("mkl/h2-sp.mkl"), "h2-sp.mkl"));
    ASSERT_EQ(file.atoms.size(), 2u);
    EXPECT_NEAR(file.atoms[1].z, 0.7408481 / gaussianBohrAngstrom, 1e-9);
    ASSERT_EQ(file.basisSize, 8);
    EXPECT_EQ(file.alpha.homo, 1);
    ASSERT_EQ(file.alpha.orbitals.size(), 2u);
    EXPECT_DOUBLE_EQ(*file.alpha.orbitals[1].energyHartree, 0.3);
    const double ns = std::pow(2.0 / std::numbers::pi, 0.75);
    const double np = std::pow(1.0 / std::numbers::pi, 0.75) * std::sqrt(2.0);
    const double d = file.atoms[1].z;
    for (const double z : {-0.4, 0.3, 1.1}) {
        const double x = 0.2;
        const double r1 = x * x + z * z;
        const double r2 = x * x + (z - d) * (z - d);
        const double expected = 0.5 * ns * (std::exp(-r1) + std::exp(-r2)) +
                                0.1 * np * (z * std::exp(-0.5 * r1) - (z - d) * std::exp(-0.5 * r2));
        EXPECT_NEAR(valueAt(file, 1, Spin::Alpha, x, 0.0, z), expected, 1e-6) << z;
    }
}

} // namespace
} // namespace orbiscribe
