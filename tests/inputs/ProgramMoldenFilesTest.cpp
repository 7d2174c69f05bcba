// Molden files of xtb (`xtb mol.xyz --molden`) and NWChem (the moldenfile
// directive), judged by what those programs print: the HOMO and LUMO numbers
// and energies, and orbitals of norm 1 (a reader that renormalises xtb's
// contractions, or applies NWChem's 0 in the scale-factor column, is far off).
// Fixtures of scripts/make-gto-fixtures.sh.
#include "GaussianFixtureSupport.h"

#include "inputs/FrontierOrbitals.h"
#include "inputs/InputDocument.h"
#include "inputs/OrbitalFacts.h"
#include "molecule/WarningSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orbiscribe {
namespace {

using namespace gto_testing;

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

struct ProgramFile {
    const char* molden;
    const char* printout;
    bool nwchem;
    bool unrestricted;
};

const ProgramFile files[] = {
    {"xtb/molden.input", "xtb/xtb.out", false, false},     // GFN2-xTB, a Cartesian d shell on S
    {"nwchem/water.molden", "nwchem/water.out", true, false}, // RHF, spherical cc-pVDZ
    {"nwchem/oh.molden", "nwchem/oh.out", true, true},        // UHF doublet, Cartesian 6-31G*
};

std::vector<Spin> spinsOf(const ProgramFile& file)
{
    if (file.unrestricted)
        return {Spin::Alpha, Spin::Beta};
    return {Spin::Alpha};
}

PrintedFrontier printed(const ProgramFile& file, Spin spin)
{
    const std::string path = gtoDataPath(file.printout);
    return file.nwchem ? readNwchemFrontier(path, spin == Spin::Beta) : readXtbFrontier(path);
}

TEST(ProgramMoldenFiles, HomoAndLumoAreThoseTheProgramPrints)
{
    for (const ProgramFile& file : files) {
        const InputDocument document = openInputDocument(gtoDataPath(file.molden));
        for (Spin spin : spinsOf(file)) {
            SCOPED_TRACE(std::string(file.molden) + (spin == Spin::Beta ? " beta" : " alpha"));
            const PrintedFrontier expected = printed(file, spin);
            ASSERT_GT(expected.homo.number, 0) << "the printout's HOMO";
            ASSERT_GT(expected.lumo.number, 0) << "the printout's LUMO";
            const FrontierLookup homo = lookUpFrontierOrbital(document, FrontierOrbital::Homo, spin);
            const FrontierLookup lumo = lookUpFrontierOrbital(document, FrontierOrbital::Lumo, spin);
            EXPECT_EQ(expected.homo.number, homo.moNumber) << homo.error;
            EXPECT_EQ(expected.lumo.number, lumo.moNumber) << lumo.error;
            for (const PrintedOrbital& orbital : {expected.homo, expected.lumo}) {
                const OrbitalFacts facts = orbitalFacts(document, orbital.number, spin);
                ASSERT_TRUE(facts.energyEv.has_value()) << "orbital " << orbital.number;
                // Both print seven digits of the energy in hartree.
                EXPECT_NEAR(orbital.energyHartree * hartreeInEv, *facts.energyEv, 1e-3) << "orbital " << orbital.number;
            }
        }
    }
}

// The sum of psi^2 over a lattice of 0.2 bohr that holds the molecule with
// 6 bohr to spare is the orbital's norm to well within 2%.
TEST(ProgramMoldenFiles, FrontierOrbitalsHaveNormOne)
{
    constexpr double step = 0.2; // bohr
    constexpr int half = 50;     // points each side: 10 bohr
    for (const ProgramFile& file : files) {
        const InputDocument document = openInputDocument(gtoDataPath(file.molden));
        for (Spin spin : spinsOf(file)) {
            const PrintedFrontier expected = printed(file, spin);
            for (int mo : {expected.homo.number, expected.lumo.number}) {
                SCOPED_TRACE(std::string(file.molden) + " orbital " + std::to_string(mo) +
                             (spin == Spin::Beta ? " beta" : " alpha"));
                QuietSink sink;
                auto loaded = loadOrbitalModel(document, mo, spin, {}, sink);
                if (const auto* error = std::get_if<std::string>(&loaded)) {
                    ADD_FAILURE() << *error;
                    continue;
                }
                auto model = std::get<0>(std::move(loaded));
                model.setScale(static_cast<float>(1.0 / (step * bohrInAngstrom))); // grid units: steps
                double sum = 0.0;
                for (int i = -half; i <= half; ++i)
                    for (int j = -half; j <= half; ++j)
                        for (int k = -half; k <= half; ++k) {
                            const double value = model.valueAt(static_cast<float>(i), static_cast<float>(j),
                                                               static_cast<float>(k));
                            sum += value * value;
                        }
                EXPECT_NEAR(1.0, sum * step * step * step, 0.02);
            }
        }
    }
}

} // namespace
} // namespace orbiscribe
