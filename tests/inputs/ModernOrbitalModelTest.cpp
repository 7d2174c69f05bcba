#include "inputs/InputDocument.h"
#include "inputs/ModernOrbitalModel.h"
#include "molecule/WarningSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace orbiscribe {
namespace {

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string& message) override { warnings.push_back(message); }
    std::vector<std::string> warnings;
};

std::string mopac22(const std::string& name)
{
    return std::string(ORBISCRIBE_TEST_DATA) + "/mopac22/" + name;
}

OrbitalModel modelOf(const std::string& file, int mo, Spin spin = Spin::Alpha)
{
    QuietSink sink;
    const InputDocument document = openInputDocument(mopac22(file));
    auto loaded = loadOrbitalModel(document, mo, spin, {}, sink);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << file << ": " << *error;
        return {};
    }
    EXPECT_TRUE(sink.warnings.empty());
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(4.0f);
    model.setCutoff(3.5f);
    return model;
}

// The .out prints coefficients to 4 decimals, the .aux of this run to 13: the
// two surfaces must agree as far as those 4 decimals carry. Every lattice
// point is on the same side of the threshold in both, unless its value lies
// closer to the threshold than the largest difference between the two.
TEST(ModernOrbitalModel, OutAndAuxOfOneRunGiveTheSameSurface)
{
    for (const int mo : {1, 20, 41, 42, 60, 82}) {
        const OrbitalModel fromOut = modelOf("halo-pm6.out", mo);
        const OrbitalModel fromAux = modelOf("halo-pm6.aux", mo);
        ASSERT_EQ(fromOut.atomCount(), fromAux.atomCount());
        EXPECT_EQ(fromOut.elementSymbols, fromAux.elementSymbols);
        std::vector<float> out;
        std::vector<float> aux;
        for (int x = -30; x <= 30; x += 2)
            for (int y = -30; y <= 30; y += 2)
                for (int z = -30; z <= 30; z += 2) {
                    out.push_back(fromOut.valueAt(x, y, z));
                    aux.push_back(fromAux.valueAt(x, y, z));
                }
        float largest = 0.0f;
        float largestDifference = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            largest = std::max(largest, std::fabs(aux[i]));
            largestDifference = std::max(largestDifference, std::fabs(out[i] - aux[i]));
        }
        // 82 coefficients, each off by at most 5e-5 of a function of size ~1.
        EXPECT_LT(largestDifference, 2e-3f * largest) << "orbital " << mo;
        const float threshold = 0.05f;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::fabs(std::fabs(aux[i]) - threshold) > largestDifference)
                ASSERT_EQ(std::fabs(out[i]) > threshold, std::fabs(aux[i]) > threshold) << "orbital " << mo;
    }
}

TEST(ModernOrbitalModel, ElementTableStartsWithTheClassicFour)
{
    // halo-pm6 holds C, H, F, Cl, Br, S, P, Si in some order: the table lists
    // H, C, N, O first whether or not they occur, then the others as they come.
    const OrbitalModel model = modelOf("halo-pm6.aux", 41);
    ASSERT_GE(model.elementSymbols.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(model.elementSymbols.begin(), model.elementSymbols.begin() + 4),
              (std::vector<std::string>{"H", "C", "N", "O"}));
    for (const OrbitalModel::Atom& atom : model.atoms)
        EXPECT_LT(static_cast<std::size_t>(atom.element), model.elementSymbols.size());
    // d shells make their atoms general; H and C stay classic.
    int general = 0;
    for (const OrbitalModel::Atom& atom : model.atoms)
        general += atom.kind == OrbitalModel::AtomKind::General;
    EXPECT_GT(general, 0);
}

TEST(ModernOrbitalModel, RefusalsNameWhatIsMissing)
{
    QuietSink sink;
    struct Case {
        const char* file;
        int mo;
        Spin spin;
        const char* message;
    };
    const std::string window = mopac22("benzene-window.out");
    for (const Case& c : {
             Case{"benzene-window.out", 3, Spin::Alpha,
                  "orbital 3 is not in FILE, which prints orbitals 7 to 22; rerun MOPAC with VECTORS ALLVEC"},
             Case{"benzene-window.out", 31, Spin::Alpha, "orbital 31 is not in FILE, which has orbitals 1 to 30"},
             Case{"benzene-aux.aux", 26, Spin::Alpha,
                  "orbital 26 is not in FILE, which prints orbitals 6 to 25; rerun MOPAC with AUX(MOS=99999)"},
             Case{"benzyl-rhf.out", 18, Spin::Beta,
                  "--spin beta: FILE has no separate spin sets (it is not a UHF run)"},
         }) {
        const std::string path = mopac22(c.file);
        auto loaded = loadOrbitalModel(openInputDocument(path), c.mo, c.spin, {}, sink);
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded)) << c.file;
        std::string expected = c.message;
        expected.replace(expected.find("FILE"), 4, path);
        EXPECT_EQ(std::get<std::string>(loaded), expected);
    }

    // An element the method's table lacks, in a file that does not bring its own exponents.
    MopacOrbitals file;
    file.method = "PM3";
    file.atoms = {{"Fe", 0, 0, 0}};
    file.basis = {{0, AngularType::S, 0, 0.0}};
    file.orbitalCount = 1;
    file.alpha.firstOrbital = 1;
    file.alpha.lastOrbital = 1;
    file.alpha.coefficients = {1.0};
    auto built = buildOrbitalModel(file, "iron.out", 1, Spin::Alpha, nullptr);
    ASSERT_TRUE(std::holds_alternative<std::string>(built));
    EXPECT_EQ(std::get<std::string>(built),
              "No Slater exponent for the s shell of Fe under PM3 (iron.out); give them with --parameters");
}

// Exponents a .aux brings itself: the built-in tables (data/exponents.tsv)
// span 0.4296141 to 7.001013 per bohr, so a warning outside half and twice
// that, 0.21 to 14; beyond what a float can hold, a refusal.
TEST(ModernOrbitalModel, WarnsOfImplausibleExponentsAndRefusesUnusableOnes)
{
    // Two hydrogen atoms, each one s function with the file's exponent.
    const auto hydrogen = [](double zeta) {
        MopacOrbitals file;
        file.layout = MopacOrbitals::Layout::Aux;
        file.method = "PM3";
        file.atoms = {{"H", 0, 0, 0}, {"H", 0.74, 0, 0}};
        file.basis = {{0, AngularType::S, 1, zeta}, {1, AngularType::S, 1, zeta}};
        file.orbitalCount = 2;
        file.alpha.firstOrbital = 1;
        file.alpha.lastOrbital = 1;
        file.alpha.coefficients = {0.7071, 0.7071};
        return file;
    };
    const std::string warning = "h2.aux gives the s exponent 0.001 per bohr of atom 1 (H) (and 1 more), outside "
                                "0.21 to 14 per bohr (half the smallest and twice the largest exponent of any "
                                "method); the orbital may be drawn wrongly.";
    struct Case {
        double zeta;
        std::size_t warnings;
    };
    // 0.9678070 is PM3's own for H (taken from the table); 1.5 differs but is plausible.
    for (const Case& c : {Case{0.9678070, 0}, Case{1.5, 0}, Case{0.25, 0}, Case{0.001, 1}, Case{1e-320, 1},
                          Case{100.0, 1}, Case{1e20, 1}}) {
        QuietSink sink;
        auto built = buildOrbitalModel(hydrogen(c.zeta), "h2.aux", 1, Spin::Alpha, nullptr, &sink);
        ASSERT_TRUE(std::holds_alternative<OrbitalModel>(built)) << c.zeta << ": " << std::get<std::string>(built);
        ASSERT_EQ(sink.warnings.size(), c.warnings) << c.zeta;
        if (c.zeta == 0.001)
            EXPECT_EQ(sink.warnings[0], warning);
    }
    // The 1s factor sqrt(zeta^3 / pi) per Angstrom^3/2 overflows a float beyond about 1e25 per Angstrom.
    QuietSink sink;
    auto refused = buildOrbitalModel(hydrogen(1e308), "h2.aux", 1, Spin::Alpha, nullptr, &sink);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused),
              "h2.aux: the s exponent 1e+308 per bohr of atom 1 (H) is too large to evaluate the orbital with");
}

TEST(ModernOrbitalModel, UhfSpinSetsAreTheirOwnOrbitals)
{
    const OrbitalModel alpha = modelOf("benzyl-uhf.out", 18, Spin::Alpha);
    const OrbitalModel beta = modelOf("benzyl-uhf.out", 18, Spin::Beta);
    bool differ = false;
    for (int x = -20; x <= 20 && !differ; x += 5)
        for (int y = -20; y <= 20 && !differ; y += 5)
            differ = alpha.valueAt(x, y, 0.5f) != beta.valueAt(x, y, 0.5f);
    EXPECT_TRUE(differ);
}

} // namespace
} // namespace orbiscribe
