// The rows of a Gaussian orbital from per-axis factors (GaussianLattice)
// against the exact evaluation (OrbitalModel::valueAt) at every point, and
// against Psi4's own cubes of the same orbitals at Psi4's grid points (the
// fixtures of scripts/make-gto-fixtures.sh): s to g shells, spherical and
// Cartesian, restricted and unrestricted; and densities, the parts' rows
// from shared radial rows, against the exact path point by point and
// against Psi4's density cubes.
#include "inputs/GaussianFixtureSupport.h"

#include "inputs/DensityLoading.h"
#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"
#include "orbital/GaussianLattice.h"
#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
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

struct Case {
    const char* run;
    const char* cube; // Psi4's cube of the orbital
    int mo;
    Spin spin;
};

// Test names and messages show the run and the orbital.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.run << " orbital " << c.mo;
}

const Case cases[] = {
    {"water-tz-pure", "Psi_a_5_5-A.cube", 5, Spin::Alpha},   // HOMO, spherical s to f
    {"water-tz-pure", "Psi_a_46_46-A.cube", 46, Spin::Alpha}, // rich in f
    {"water-tz-cart", "Psi_a_5_5-A.cube", 5, Spin::Alpha},   // Cartesian s to f
    {"hf-qz-pure", "Psi_a_43_43-A.cube", 43, Spin::Alpha},    // rich in g, spherical
    {"hf-qz-cart", "Psi_a_47_47-A.cube", 47, Spin::Alpha},    // rich in g, Cartesian
    {"oh-tz-uhf", "Psi_b_4_4-A.cube", 4, Spin::Beta},          // a beta orbital
};

OrbitalModel loadModel(const Case& c)
{
    QuietSink sink;
    const std::string path = gtoDataPath(std::string("psi4/") + c.run + "/" + c.run + ".molden");
    auto loaded = loadOrbitalModel(openInputDocument(path), c.mo, c.spin, {}, sink);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << *error;
        return {};
    }
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(static_cast<float>(1.0 / bohrInAngstrom)); // grid units: bohr
    model.setCutoffFromReach();
    return model;
}

// The largest difference from valueAt the lattice may show at a point: the
// primitives it leaves out (1e-10 together), double roundings of the terms
// (far below a float step) and, per atom, one float step of the running sum,
// which is at most |value| plus the atom terms' magnitudes added since: taken
// here as 2^-22 of the largest |value| of the lattice, twice a float step.
struct Comparison {
    double largest = 0.0;
    double worst = 0.0;
    std::size_t points = 0;
    std::size_t equal = 0;
};

Comparison compareRows(const OrbitalModel& model, const std::vector<float>& xs, const std::vector<float>& ys,
                       const std::vector<float>& zs, std::vector<float>* values = nullptr)
{
    Comparison result;
    EXPECT_TRUE(GaussianLattice::suits(model, xs.size(), ys.size(), zs.size()));
    const GaussianLattice lattice(model, xs, ys, zs);
    GaussianLattice::Rows rows;
    std::vector<float> row(zs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = 0; j < ys.size(); ++j) {
            lattice.row(i, j, row.data(), rows);
            for (std::size_t k = 0; k < zs.size(); ++k) {
                const float exact = model.valueAt(xs[i], ys[j], zs[k]);
                result.largest = std::max(result.largest, std::fabs(static_cast<double>(exact)));
                result.worst = std::max(result.worst, std::fabs(static_cast<double>(row[k]) - exact));
                result.equal += row[k] == exact ? 1 : 0;
                ++result.points;
                if (values)
                    values->push_back(row[k]);
            }
        }
    return result;
}

class GaussianLatticeRun : public ::testing::TestWithParam<Case> {};

// At Psi4's grid points (its cube's origin as computed, facts.txt): within
// the bound of valueAt everywhere, equal to it at most points, and within
// the tolerance of the agreement tests of Psi4's own values (1e-6 of the
// largest |psi| plus half the last digit Psi4 printed).
TEST_P(GaussianLatticeRun, RowsAgreeWithTheExactValuesAndWithPsi4)
{
    const Case& c = GetParam();
    const OrbitalModel model = loadModel(c);
    PsiCube cube = readPsiCube(gtoDataPath(std::string("psi4/") + c.run + "/" + c.cube));
    const auto facts = readFacts(gtoDataPath(std::string("psi4/") + c.run + "/facts.txt"));
    std::istringstream(facts.at("cube-origin")) >> cube.origin[0] >> cube.origin[1] >> cube.origin[2];
    std::vector<float> axes[3];
    for (int a = 0; a < 3; ++a)
        for (int n = 0; n < cube.count[a]; ++n) {
            const auto p = cube.point(a == 0 ? n : 0, a == 1 ? n : 0, a == 2 ? n : 0);
            axes[a].push_back(static_cast<float>(p[static_cast<std::size_t>(a)]));
        }
    std::vector<float> values;
    const Comparison result = compareRows(model, axes[0], axes[1], axes[2], &values);
    EXPECT_LE(result.worst, 1e-10 + std::ldexp(result.largest, -22)) << "largest " << result.largest;
    EXPECT_GT(result.equal, result.points * 9 / 10) << "bit for bit at most points";
    ASSERT_EQ(values.size(), cube.values.size());
    double worstShare = 0.0;
    for (std::size_t n = 0; n < values.size(); ++n)
        worstShare = std::max(worstShare, std::fabs(values[n] - cube.values[n]) / (1e-6 * cube.largest + cube.halfSteps[n]));
    EXPECT_LE(worstShare, 1.0) << "against Psi4's cube";
}

// A fine lattice (0.02 bohr) around the first atom, off its nucleus by a
// fraction of a step, where the tight primitives count: within the bound of
// valueAt at every point.
TEST_P(GaussianLatticeRun, FineRowsNearANucleusAgreeWithTheExactValues)
{
    const Case& c = GetParam();
    const OrbitalModel model = loadModel(c);
    const OrbitalModel::Atom& atom = model.atoms.front();
    std::vector<float> axes[3];
    const float centre[3] = {atom.x, atom.y, atom.z};
    for (int a = 0; a < 3; ++a)
        for (int n = -12; n < 12; ++n)
            axes[a].push_back(centre[a] + 0.0137f * static_cast<float>(a + 1) + 0.02f * static_cast<float>(n));
    const Comparison result = compareRows(model, axes[0], axes[1], axes[2]);
    EXPECT_LE(result.worst, 1e-10 + std::ldexp(result.largest, -22)) << "largest " << result.largest;
    EXPECT_GT(result.equal, result.points * 9 / 10) << "bit for bit at most points";
}

INSTANTIATE_TEST_SUITE_P(Psi4Orbitals, GaussianLatticeRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = std::string(info.param.run) + "_" + std::to_string(info.param.mo);
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

struct DensityCase {
    const char* run;
    const char* input;
    DensityKind kind;
    const char* cube; // Psi4's cube whose points are taken (and, for NO2, whose values are the density's)
    bool cubeIsTheDensity;
};

void PrintTo(const DensityCase& c, std::ostream* out)
{
    *out << c.input << " " << densityName(c.kind);
}

const DensityCase densityCases[] = {
    {"no2-631g-uhf", "no2-631g-uhf.molden", DensityKind::Total, "Dt.cube", true}, // the occupied orbitals
    {"no2-631g-uhf", "no2-631g-uhf.molden", DensityKind::Spin, "Ds.cube", true},  // weights of both signs
    {"no2-631g-uhf", "no2-631g-uhf.fchk", DensityKind::Total, "Dt.cube", true},   // the density matrix's eigenvectors
    {"water-tz-pure", "water-tz-pure.molden", DensityKind::Total, "Psi_a_5_5-A.cube", false}, // s to f, spherical
};

// The density's lattice rows against densityValueAt at every point, within
// the bound the parts' own bounds give: with d_p = 1e-10 + 2^-22 of part p's
// largest |psi| (the orbital bound above) and psi_p the exact value,
// |rho - rho_exact| <= sum |w_p| (2 |psi_p| + d_p) d_p plus both results'
// float roundings (2^-24 each of sum |w_p| psi_p^2). Returns the lattice's values.
std::vector<float> compareDensityRows(const OrbitalModel& density, const std::vector<float>* axes)
{
    const std::vector<float>& xs = axes[0];
    const std::vector<float>& ys = axes[1];
    const std::vector<float>& zs = axes[2];
    EXPECT_TRUE(GaussianLattice::suits(density, xs.size(), ys.size(), zs.size()));
    const std::size_t parts = density.densityParts.size();
    // The parts' exact values, and each part's largest over the lattice.
    std::vector<double> psi(parts * xs.size() * ys.size() * zs.size());
    std::vector<double> largest(parts, 0.0);
    std::size_t n = 0;
    for (const float x : xs)
        for (const float y : ys)
            for (const float z : zs)
                for (std::size_t p = 0; p < parts; ++p, ++n) {
                    psi[n] = density.densityParts[p].valueAt(x, y, z);
                    largest[p] = std::max(largest[p], std::fabs(psi[n]));
                }
    const GaussianLattice lattice(density, xs, ys, zs);
    GaussianLattice::Rows rows;
    std::vector<float> row(zs.size());
    std::vector<float> values;
    double worstShare = 0.0;
    std::size_t equal = 0;
    n = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = 0; j < ys.size(); ++j) {
            lattice.row(i, j, row.data(), rows);
            for (std::size_t k = 0; k < zs.size(); ++k) {
                const float exact = density.valueAt(xs[i], ys[j], zs[k]);
                double bound = 0.0;
                double magnitude = 0.0;
                for (std::size_t p = 0; p < parts; ++p, ++n) {
                    const double w = std::fabs(density.densityWeights[p]);
                    const double d = 1e-10 + std::ldexp(largest[p], -22);
                    bound += w * (2.0 * std::fabs(psi[n]) + d) * d;
                    magnitude += w * psi[n] * psi[n];
                }
                bound = bound * (1.0 + 1e-9) + std::ldexp(magnitude, -23) + 2.0 * std::numeric_limits<float>::denorm_min();
                worstShare = std::max(worstShare, std::fabs(static_cast<double>(row[k]) - exact) / bound);
                equal += row[k] == exact ? 1 : 0;
                values.push_back(row[k]);
            }
        }
    EXPECT_LE(worstShare, 1.0) << "against the exact path";
    EXPECT_GT(equal, values.size() * 9 / 10) << "bit for bit at most points";
    return values;
}

class GaussianLatticeDensity : public ::testing::TestWithParam<DensityCase> {};

// At Psi4's grid points (its cube's origin as computed, facts.txt) and on a
// fine lattice around the first atom, where the tight primitives count.
TEST_P(GaussianLatticeDensity, RowsAgreeWithTheExactDensityAndWithPsi4)
{
    const DensityCase& c = GetParam();
    const std::string run = gtoDataPath(std::string("psi4/") + c.run + "/");
    QuietSink sink;
    auto loaded = loadDensityModel(openInputDocument(run + c.input), c.kind, {}, sink);
    ASSERT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << std::get<std::string>(loaded);
    OrbitalModel density = std::get<OrbitalModel>(std::move(loaded));
    density.setScale(static_cast<float>(1.0 / bohrInAngstrom)); // grid units: bohr
    density.setCutoffFromReach();

    PsiCube cube = readPsiCube(run + c.cube);
    const auto facts = readFacts(run + "facts.txt");
    std::istringstream(facts.at("cube-origin")) >> cube.origin[0] >> cube.origin[1] >> cube.origin[2];
    std::vector<float> axes[3];
    for (int a = 0; a < 3; ++a)
        for (int n = 0; n < cube.count[a]; ++n) {
            const auto p = cube.point(a == 0 ? n : 0, a == 1 ? n : 0, a == 2 ? n : 0);
            axes[a].push_back(static_cast<float>(p[static_cast<std::size_t>(a)]));
        }
    const std::vector<float> values = compareDensityRows(density, axes);
    if (c.cubeIsTheDensity) {
        ASSERT_EQ(values.size(), cube.values.size());
        double worstShare = 0.0;
        for (std::size_t n = 0; n < values.size(); ++n)
            worstShare =
                std::max(worstShare, std::fabs(values[n] - cube.values[n]) / (1e-6 * cube.largest + cube.halfSteps[n]));
        EXPECT_LE(worstShare, 1.0) << "against Psi4's density cube";
    }

    const OrbitalModel::Atom& atom = density.atoms.front();
    const float centre[3] = {atom.x, atom.y, atom.z};
    for (int a = 0; a < 3; ++a) {
        axes[a].clear();
        for (int n = -10; n < 10; ++n)
            axes[a].push_back(centre[a] + 0.0137f * static_cast<float>(a + 1) + 0.02f * static_cast<float>(n));
    }
    compareDensityRows(density, axes);
}

INSTANTIATE_TEST_SUITE_P(Psi4Densities, GaussianLatticeDensity, ::testing::ValuesIn(densityCases),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                             std::string name = std::string(info.param.input) + "_" + densityName(info.param.kind);
                             for (char& ch : name)
                                 if (ch == '-' || ch == '.' || ch == ' ')
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace orbiscribe
