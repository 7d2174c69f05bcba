/*
 * Checks how Molden, fchk and cube text is recognised, read and turned into values in space. Most
 * tests take one path: seed text or a small inline file goes through a reader, orbitalsOf unwraps
 * the result, modelOf builds a single orbital, and valueAt is compared with a number worked out by
 * hand. Scale and cutoff are set on a model before it is evaluated. Readers work in bohr while
 * valueAt takes scaled Angstrom, so the tests convert between the two. The last test goes through
 * a file on disk instead and queries the opened document.
 */
#include "inputs/CubeReader.h"
#include "inputs/FchkReader.h"
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/InputDocument.h"
#include "inputs/InputFile.h"
#include "inputs/InputLayout.h"
#include "inputs/MoldenReader.h"
#include "inputs/OrbitalFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <unistd.h>

namespace orbiscribe {
namespace {

// The seeds of the readers' fuzz harnesses serve as small whole files.
std::string seed(const std::string& name)
{
    // Binary mode keeps the seed's bytes as they are. A missing seed records a failure and yields
    // an empty string, so the calling test carries on.
    std::ifstream in(std::string(ORBISCRIBE_TEST_DATA) + "/../../fuzz/corpus/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Readers return either an error string or the orbitals. The error becomes a non-fatal failure,
// because gtest's ASSERT macros need a void function; the caller then gets empty orbitals and
// should guard its indexing with ASSERT_EQ on sizes.
template <class Result>
GaussianOrbitals orbitalsOf(const Result& result)
{
    if (const std::string* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<GaussianOrbitals>(result);
}

// The number is the one the file's orbitals go by: it counts from 1 for Molden and fchk, but a
// cube keeps its own numbers, such as 3 and 7.
OrbitalModel modelOf(const GaussianOrbitals& orbitals, int mo, Spin spin = Spin::Alpha)
{
    auto built = buildGaussianModel(orbitals, "test", mo, spin);
    if (const std::string* error = std::get_if<std::string>(&built)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<OrbitalModel>(built);
}

TEST(GaussianReadersTest, LayoutsAreToldByContent)
{
    EXPECT_EQ(detectInputLayout(seed("molden/heh-5d.molden")), InputLayout::Molden);
    // A blank first line, indentation and lower case must not hide the header.
    EXPECT_EQ(detectInputLayout("\n  [molden format]\n[Atoms] AU\n"), InputLayout::Molden);
    EXPECT_EQ(detectInputLayout(seed("fchk/h-sp-d.fchk")), InputLayout::Fchk);
    EXPECT_EQ(detectInputLayout(seed("cube/two-orbitals.cube")), InputLayout::Cube);
    EXPECT_EQ(detectInputLayout("ROOT NO. 1\n"), InputLayout::Classic);
}

TEST(GaussianReadersTest, MoldenAtomsShellsFlagsAndOrbitals)
{
    const GaussianOrbitals file = orbitalsOf(readMolden(seed("molden/heh-5d.molden"), "heh.molden"));
    EXPECT_EQ(file.title, "HeH+ test");
    ASSERT_EQ(file.atoms.size(), 2u);
    EXPECT_EQ(file.atoms[0].symbol, "He");
    EXPECT_NEAR(file.atoms[1].z, 0.74 / gaussianBohrAngstrom, 1e-12); // Angs in bohr
    ASSERT_EQ(file.shells.size(), 4u);
    EXPECT_TRUE(file.shells[1].spherical); // [5D] at the very end still counts
    EXPECT_EQ(file.shells[1].angularMomentum, 2);
    EXPECT_DOUBLE_EQ(file.shells[0].exponents[0], 6.36242139); // a D exponent
    // In shell order: s, spherical d, s, p, which makes 10 functions.
    EXPECT_EQ(file.basisSize, 1 + 5 + 1 + 3);
    // Listed by energy from the file's other order; sparse entries are 0.
    ASSERT_EQ(file.alpha.orbitals.size(), 2u);
    EXPECT_DOUBLE_EQ(*file.alpha.orbitals[0].energyHartree, -1.5);
    EXPECT_EQ(file.alpha.orbitals[0].symmetry, "1a");
    // Coefficients are indexed from 0, so [9] is the last of the ten functions.
    EXPECT_DOUBLE_EQ(file.alpha.orbitals[0].coefficients[9], -0.2);
    EXPECT_DOUBLE_EQ(file.alpha.orbitals[0].coefficients[2], 0.0);
    // HOMO numbers count from 1 in the sorted list, so this is orbitals[0].
    EXPECT_EQ(file.alpha.homo, 1);
    EXPECT_FALSE(file.unrestricted);
}

TEST(GaussianReadersTest, MoldenInBohrAndUnrestricted)
{
    // One hydrogen with a single s primitive. The beta orbital is empty, so beta has orbitals but
    // no HOMO.
    const std::string text = "[Molden Format]\n[Atoms] AU\nH 1 1 0 0 0.5\n[GTO]\n1 0\ns 1 1.0\n1.0 1.0\n\n"
                             "[MO]\nSpin= Alpha\nEne= -0.5\nOccup= 1\n1 1.0\nSpin= Beta\nEne= 0.1\nOccup= 0\n1 1.0\n";
    const GaussianOrbitals file = orbitalsOf(readMolden(text, "h.molden"));
    EXPECT_DOUBLE_EQ(file.atoms[0].z, 0.5);
    EXPECT_TRUE(file.unrestricted);
    EXPECT_EQ(file.alpha.homo, 1);
    EXPECT_FALSE(file.beta.homo.has_value());
    // A normalised 1s Gaussian with exponent 1 at its centre: (2 / pi)^(3/4).
    OrbitalModel model = modelOf(file, 1, Spin::Beta);
    model.setScale(1.0f);
    model.setCutoff(3.5f);
    // The nucleus sits at 0.5 bohr, converted here to Angstrom; the value there is about 0.7127.
    EXPECT_NEAR(model.valueAt(0.0f, 0.0f, static_cast<float>(0.5 * gaussianBohrAngstrom)),
                std::pow(2 / std::numbers::pi, 0.75), 1e-6);
}

TEST(GaussianReadersTest, FchkShellsSpinsAndElectronCounts)
{
    const GaussianOrbitals file = orbitalsOf(readFchk(seed("fchk/h-sp-d.fchk"), "h.fchk"));
    EXPECT_EQ(file.title, "Hydrogen test");
    ASSERT_EQ(file.shells.size(), 3u); // the sp shell as an s and a p shell
    EXPECT_EQ(file.shells[1].angularMomentum, 1);
    EXPECT_DOUBLE_EQ(file.shells[1].coefficients[1], 0.6);
    EXPECT_TRUE(file.shells[2].spherical);
    EXPECT_TRUE(file.unrestricted);
    EXPECT_EQ(file.alpha.homo, 1);
    EXPECT_FALSE(file.beta.homo.has_value());
    // Orbital 2 (alpha) is the p shell's pz: zero in the plane z = 1 bohr, odd about it.
    OrbitalModel model = modelOf(file, 2);
    model.setScale(1.0f);
    model.setCutoff(3.5f);
    const float z0 = static_cast<float>(gaussianBohrAngstrom);
    // Exact zero is expected, not a near miss: pz carries the factor z - z0, which vanishes when
    // the plane converts to the same number as the centre.
    EXPECT_EQ(model.valueAt(0.3f, 0.2f, z0), 0.0f);
    EXPECT_NEAR(model.valueAt(0.0f, 0.0f, z0 + 0.3f), -model.valueAt(0.0f, 0.0f, z0 - 0.3f), 1e-7);
}

TEST(GaussianReadersTest, CubeOrbitalsOnASlantedLatticeInAngstrom)
{
    const GaussianOrbitals file = orbitalsOf(readCube(seed("cube/two-orbitals.cube"), "two.cube"));
    ASSERT_TRUE(file.volume.has_value());
    EXPECT_EQ(file.volume->orbitalNumbers, (std::vector<int>{3, 7}));
    EXPECT_EQ(file.lastOrbital(Spin::Alpha), 7);
    EXPECT_EQ(file.atoms[1].symbol, "H");
    // Point (i, j, k) lies at i (1, 0, 0) + j (0.5, 1, 0) + k (0, 0, 0.5) Angstrom and
    // holds (i * 2 + j) * 3 + k + 1 in orbital 3, its negative in orbital 7.
    for (const int mo : {3, 7}) {
        OrbitalModel model = modelOf(file, mo);
        model.setScale(2.0f);
        model.setCutoff(3.5f);
        const float sign = mo == 3 ? 1.0f : -1.0f;
        // The position is (1 + 0.5, 1, 0.5) Angstrom times the scale of 2, and the sample is (1 *
        // 2 + 1) * 3 + 1 + 1 = 11.
        EXPECT_FLOAT_EQ(model.valueAt(2.0f * 1.5f, 2.0f * 1.0f, 2.0f * 0.5f), sign * 11.0f); // (1, 1, 1)
        EXPECT_FLOAT_EQ(model.valueAt(0.0f, 0.0f, 0.0f), sign * 1.0f);
        // Half way along the first axis, between samples 1 and 7.
        EXPECT_FLOAT_EQ(model.valueAt(2.0f * 0.5f, 0.0f, 0.0f), sign * 4.0f);
        // Outside the lattice: nothing.
        EXPECT_EQ(model.valueAt(-1.0f, 0.0f, 0.0f), 0.0f);
    }
    // Orbital 4 lies between the two stored numbers, so a plain range check would let it through.
    // The refusal has to list what the cube does hold.
    const auto refused = buildGaussianModel(file, "two.cube", 4, Spin::Alpha);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("orbitals 3, 7"), std::string::npos);
}

// The squared orbital integrated over space (spherical coordinates around
// the atom at the origin) is 1 for one normalised basis function.
double integratedSquare(const OrbitalModel& model)
{
    // Gauss-Legendre nodes and weights in cos(theta). Twelve points are exact up to degree 23,
    // while the square of a g function reaches only degree 8.
    constexpr int n = 12;
    std::vector<double> nodes(n), weights(n);
    for (int i = 0; i < n; ++i) {
        // Starting guess for the i-th root of the Legendre polynomial P12, refined by Newton steps
        // below.
        double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double derivative = 1.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0, p1 = x;
            for (int k = 2; k <= n; ++k) {
                // Three-term recurrence; after the loop p1 holds P12(x) and p0 holds P11(x), which
                // the derivative formula needs.
                const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1);
            x -= p1 / derivative;
        }
        nodes[i] = x;
        weights[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
    // Equal steps integrate the angle exactly here: a squared g function varies no faster than
    // cos(8 phi), well below 24 steps.
    constexpr int phiSteps = 24;
    constexpr int radialSteps = 600;
    constexpr double rMax = 12.0; // bohr
    double sum = 0.0;
    for (int s = 0; s < radialSteps; ++s) {
        // Midpoint rule with steps of 12 / 600 = 0.02 bohr, so the first shell lies at r = 0.01.
        const double r = (s + 0.5) * rMax / radialSteps;
        for (int i = 0; i < n; ++i) {
            const double st = std::sqrt(1 - nodes[i] * nodes[i]);
            for (int j = 0; j < phiSteps; ++j) {
                const double phi = 2 * std::numbers::pi * j / phiSteps;
                // Only the position goes to Angstrom. The volume element stays in bohr, the unit
                // in which the orbital is normalised.
                const double a = r * gaussianBohrAngstrom;
                const double v = model.valueAt(static_cast<float>(a * st * std::cos(phi)),
                                               static_cast<float>(a * st * std::sin(phi)),
                                               static_cast<float>(a * nodes[i]));
                // There is no sin(theta) factor, since the nodes run over cos(theta) and absorb
                // it.
                sum += v * v * r * r * weights[i] * (2 * std::numbers::pi / phiSteps) * (rMax / radialSteps);
            }
        }
    }
    return sum;
}

TEST(GaussianReadersTest, EveryKindOfFunctionIsNormalised)
{
    // A two-primitive contraction with the basis set's raw coefficients.
    struct Case {
        const char* shell;
        const char* flags;
        int function; // from 1
    };
    // Functions of one Cartesian shell need different factors: in Molden order d 1 is xx and d 4
    // is xy, so a single factor per shell would fail one of them. The flags switch the same
    // letters to spherical functions.
    const Case cases[] = {
        {"s", "", 1},      {"p", "", 2},         {"d", "", 1},      {"d", "", 4},       {"d", "[5D]\n", 4},
        {"f", "", 10},     {"f", "[7F]\n", 6},   {"f", "", 4},      {"g", "", 13},      {"g", "[9G]\n", 9},
        {"g", "[9G]\n", 1}, {"d", "[5D]\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shell) + " " + c.flags + std::to_string(c.function));
        // The coefficients 0.6 and 0.5 are not normalised as a pair: for the s shell the square
        // would integrate to about 0.36 + 0.25 + 0.6 * 0.82 = 1.10. The carbon sits at the origin
        // because integratedSquare centres its grid there.
        const std::string text = std::string("[Molden Format]\n") + c.flags + "[Atoms] AU\nC 1 6 0 0 0\n[GTO]\n1 0\n" +
                                 c.shell + " 2 1.00\n 2.0 0.6\n 0.7 0.5\n\n[MO]\nEne= -1\nOccup= 2\n" +
                                 std::to_string(c.function) + " 1.0\n";
        const GaussianOrbitals file = orbitalsOf(readMolden(text, "one.molden"));
        OrbitalModel model = modelOf(file, 1);
        model.setScale(1.0f);
        model.setCutoff(3.5f);
        EXPECT_NEAR(integratedSquare(model), 1.0, 2e-4);
    }
}

TEST(GaussianReadersTest, ThePublicPathReadsTheNewInputs)
{
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("orbiscribe-gto-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string molden = (folder / "heh.molden").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened below.
    std::ofstream(molden) << seed("molden/heh-5d.molden");
    const InputDocument document = openInputDocument(molden);
    ASSERT_TRUE(document.gaussian.has_value()) << document.parseError;
    const FrontierLookup lumo = lookUpFrontierOrbital(document, FrontierOrbital::Lumo, Spin::Alpha);
    EXPECT_EQ(lumo.moNumber, 2);
    const OrbitalFacts facts = orbitalFacts(document, 1, Spin::Alpha);
    EXPECT_EQ(facts.label, "HOMO");
    // -1.5 hartree is about -40.817 eV.
    EXPECT_NEAR(*facts.energyEv, -1.5 * 27.211386245988, 1e-9);
    EXPECT_EQ(document.orbitalCount(Spin::Alpha), 2);
    // A restricted file has no beta orbitals of its own, so the lookup gives no number rather than
    // the alpha one.
    EXPECT_EQ(lookUpFrontierOrbital(document, FrontierOrbital::Homo, Spin::Beta).moNumber, std::nullopt);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orbiscribe
