// Densities of the occupied orbitals, judged by Psi4's own density cubes of
// the same NO2 UHF run (scripts/make-gto-fixtures.sh) at Psi4's grid points,
// from the Molden file (the orbitals and their occupations) and from the
// formatted checkpoint (its SCF density matrices); which orbitals make up a
// density, and the files that cannot give one.
#include "GaussianFixtureSupport.h"

#include "inputs/DensityLoading.h"
#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace orbiscribe {
namespace {

using namespace gto_testing;

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

struct DensityCase {
    const char* input; // under gto/psi4/no2-631g-uhf/
    DensityKind kind;
    const char* cube;  // Psi4's cube of the same density
};

const DensityCase densityCases[] = {
    {"no2-631g-uhf.molden", DensityKind::Total, "Dt.cube"},
    {"no2-631g-uhf.molden", DensityKind::Spin, "Ds.cube"},
    {"no2-631g-uhf.fchk", DensityKind::Total, "Dt.cube"},
    {"no2-631g-uhf.fchk", DensityKind::Spin, "Ds.cube"},
};

// Tolerance as for the orbitals: 1e-6 of the cube's largest |value| plus half
// a unit in the last digit Psi4 printed.
TEST(DensityModel, AgreesWithPsi4sDensityCubesAtItsGridPoints)
{
    const std::string run = gtoDataPath("psi4/no2-631g-uhf/");
    const auto facts = readFacts(run + "facts.txt");
    std::array<double, 3> origin{};
    std::istringstream(facts.at("cube-origin")) >> origin[0] >> origin[1] >> origin[2];
    for (const DensityCase& c : densityCases) {
        SCOPED_TRACE(std::string(c.input) + " " + densityName(c.kind));
        PsiCube cube = readPsiCube(run + c.cube);
        ASSERT_FALSE(cube.values.empty());
        for (int axis = 0; axis < 3; ++axis)
            cube.origin[axis] = origin[axis];
        QuietSink sink;
        auto loaded = loadDensityModel(openInputDocument(run + c.input), c.kind, {}, sink);
        ASSERT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << std::get<std::string>(loaded);
        OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
        model.setScale(static_cast<float>(1.0 / bohrInAngstrom)); // grid units: bohr
        model.setCutoff(3.5f);
        double worstShare = 0.0;
        for (int i = 0; i < cube.count[0]; ++i)
            for (int j = 0; j < cube.count[1]; ++j)
                for (int k = 0; k < cube.count[2]; ++k) {
                    const auto p = cube.point(i, j, k);
                    const std::size_t n = cube.index(i, j, k);
                    const double value =
                        model.valueAt(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
                    const double allowed = 1e-6 * cube.largest + cube.halfSteps[n];
                    worstShare = std::max(worstShare, std::abs(value - cube.values[n]) / allowed);
                }
        EXPECT_LE(worstShare, 1.0) << "largest " << cube.largest;
    }
}

struct TermsCase {
    const char* input; // under gto/
    DensityKind kind;
    int terms;          // orbitals in the density
    double electrons;   // their weights added
    const char* refusal; // a part of the error, or null
};

const TermsCase termsCases[] = {
    // Closed shell: five orbitals with two electrons each; no spin density.
    {"psi4/water-tz-pure/water-tz-pure.molden", DensityKind::Total, 5, 10.0, nullptr},
    {"psi4/water-tz-pure/water-tz-pure.molden", DensityKind::Alpha, 5, 5.0, nullptr},
    {"psi4/water-tz-pure/water-tz-pure.molden", DensityKind::Spin, 0, 0.0, "closed shell"},
    // From the electron count alone (a formatted checkpoint has no occupations).
    {"psi4/water-tz-pure/water-tz-pure.fchk", DensityKind::Total, 5, 10.0, nullptr},
    // OH radical, UHF: five alpha, four beta electrons.
    {"psi4/oh-tz-uhf/oh-tz-uhf.molden", DensityKind::Spin, 9, 1.0, nullptr},
    {"psi4/oh-tz-uhf/oh-tz-uhf.fchk", DensityKind::Beta, 4, 4.0, nullptr},
    {"psi4/no2-631g-uhf/no2-631g-uhf.molden", DensityKind::Total, 23, 23.0, nullptr},
    // A cube holds values, not orbitals.
    {"psi4/water-tz-pure/Psi_a_5_5-A.cube", DensityKind::Total, 0, 0.0, "is a cube file"},
};

TEST(DensityTerms, OrbitalsAndWeightsFollowTheOccupations)
{
    for (const TermsCase& c : termsCases) {
        SCOPED_TRACE(std::string(c.input) + " " + densityName(c.kind));
        const auto terms = densityTerms(openInputDocument(gtoDataPath(c.input)), c.kind);
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<std::string>(terms));
            EXPECT_NE(std::string::npos, std::get<std::string>(terms).find(c.refusal)) << std::get<std::string>(terms);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::vector<DensityTerm>>(terms)) << std::get<std::string>(terms);
        const auto& list = std::get<std::vector<DensityTerm>>(terms);
        EXPECT_EQ(c.terms, static_cast<int>(list.size()));
        double electrons = 0.0;
        for (const DensityTerm& term : list)
            electrons += term.weight;
        EXPECT_DOUBLE_EQ(c.electrons, electrons);
    }
}

// A 3 x 3 matrix with known eigenpairs: diag(3, 1, 0) turned by 45 degrees
// about z has eigenvalues 3, 1, 0 and eigenvectors (1, 1, 0)/sqrt2,
// (1, -1, 0)/sqrt2 and (0, 0, 1): the matrix [[2, 1, 0], [1, 2, 0], [0, 0, 0]].
TEST(SymmetricEigen, FindsTheEigenpairsOfAKnownMatrix)
{
    const SymmetricEigen eigen = symmetricEigen({2.0, 1.0, 2.0, 0.0, 0.0, 0.0}, 3);
    ASSERT_EQ(3u, eigen.values.size());
    const double root = std::sqrt(0.5);
    const std::array<std::pair<double, std::array<double, 3>>, 3> expected{
        {{3.0, {root, root, 0.0}}, {1.0, {root, -root, 0.0}}, {0.0, {0.0, 0.0, 1.0}}}};
    for (const auto& [value, vector] : expected) {
        bool found = false;
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(eigen.values[k] - value) > 1e-12)
                continue;
            found = true;
            const double dot = vector[0] * eigen.vectors[k][0] + vector[1] * eigen.vectors[k][1] +
                               vector[2] * eigen.vectors[k][2];
            EXPECT_NEAR(1.0, std::abs(dot), 1e-12) << "eigenvalue " << value;
        }
        EXPECT_TRUE(found) << "eigenvalue " << value;
    }
}

} // namespace
} // namespace orbiscribe
