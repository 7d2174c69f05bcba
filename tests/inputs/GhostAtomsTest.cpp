// Ghost atoms of a counterpoise-style Psi4 run (He beside a ghost He, its
// cc-pVDZ functions without a nucleus): kept with their basis, named "Gh" in
// the model, which no element bears (cubes write its charge as 0).
#include "inputs/FchkReader.h"
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/MoldenReader.h"
#include "orbital/AtomicNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace orbiscribe {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(ORBISCRIBE_TEST_DATA) + "/gto/psi4-ghost/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GhostAtomsTest, KeptWithTheirBasisAndNoCharge)
{
    std::vector<OrbitalModel> models;
    for (const char* name : {"he-ghost.molden", "he-ghost.fchk"}) {
        SCOPED_TRACE(name);
        const std::string text = fixture(name);
        const auto read = std::string(name).ends_with(".molden") ? readMolden(text, name) : readFchk(text, name);
        ASSERT_TRUE(std::holds_alternative<GaussianOrbitals>(read)) << std::get<std::string>(read);
        const GaussianOrbitals& file = std::get<GaussianOrbitals>(read);
        ASSERT_EQ(file.atoms.size(), 2u);
        EXPECT_FALSE(file.atoms[0].ghost);
        EXPECT_TRUE(file.atoms[1].ghost);
        EXPECT_EQ(file.basisSize, 10); // cc-pVDZ on both: 2s 1p each
        auto built = buildGaussianModel(file, name, 1, Spin::Alpha);
        ASSERT_TRUE(std::holds_alternative<OrbitalModel>(built));
        OrbitalModel model = std::get<OrbitalModel>(std::move(built));
        EXPECT_EQ(model.symbolOf(0), "He");
        EXPECT_EQ(model.symbolOf(1), "Gh");
        EXPECT_EQ(atomicNumber(model.symbolOf(1)), 0);
        // The ghost's shells are evaluated: the He orbital leans into them.
        EXPECT_GT(model.atoms[1].shellCount, 0u);
        model.setScale(1.0f);
        models.push_back(std::move(model));
    }
    ASSERT_EQ(models.size(), 2u);
    for (const float z : {0.0f, 0.6f, 1.3f, 2.5f}) {
        const double molden = models[0].valueAt(0.1f, 0.0f, z);
        const double fchk = models[1].valueAt(0.1f, 0.0f, z);
        EXPECT_NEAR(std::fabs(molden), std::fabs(fchk), 1e-6) << z;
    }
}

} // namespace
} // namespace orbiscribe
