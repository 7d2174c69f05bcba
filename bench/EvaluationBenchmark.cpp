// The orbital's value at lattice points: the classic molecule against the
// general model built from it (benzene's HOMO, s and p atoms only), and the
// general model on atoms with d shells (the PM6 halo run's HOMO).
#include "inputs/ClassicMopacReader.h"
#include "inputs/InputDocument.h"
#include "inputs/ParameterFile.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <variant>

namespace {

using namespace orbiscribe;

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

constexpr float scale = 8.0f;

std::unique_ptr<Molecule> benzeneHomo()
{
    static QuietSink sink;
    auto molecule = std::make_unique<Molecule>(readParameters(ORBISCRIBE_TEST_DATA "/pm3r.txt", sink));
    if (!readClassicMopacOutput(*molecule, ORBISCRIBE_TEST_DATA "/benzene.mno", 15))
        throw std::runtime_error("benzene.mno");
    molecule->setScale(scale);
    molecule->setCutoff(3.5f);
    return molecule;
}

// Sums the values over a 40^3 block of lattice points around the molecule.
template <class Field>
void sampleBlock(benchmark::State& state, const Field& field)
{
    for (auto _ : state) {
        float sum = 0.0f;
        for (int x = -20; x < 20; ++x)
            for (int y = -20; y < 20; ++y)
                for (int z = -20; z < 20; ++z)
                    sum += field.valueAt(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 40 * 40 * 40);
}

void classicMolecule(benchmark::State& state)
{
    const auto molecule = benzeneHomo();
    sampleBlock(state, *molecule);
}

void generalModelOfTheClassicMolecule(benchmark::State& state)
{
    const OrbitalModel model = toOrbitalModel(*benzeneHomo());
    sampleBlock(state, model);
}

void generalModelWithDShells(benchmark::State& state)
{
    QuietSink sink;
    auto loaded = loadOrbitalModel(openInputDocument(ORBISCRIBE_TEST_DATA "/mopac22/halo-pm6.aux"), 41, Spin::Alpha,
                                   {}, sink);
    if (!std::holds_alternative<OrbitalModel>(loaded))
        throw std::runtime_error(std::get<std::string>(loaded));
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(scale);
    model.setCutoff(3.5f);
    sampleBlock(state, model);
}

BENCHMARK(classicMolecule)->Unit(benchmark::kMillisecond);
BENCHMARK(generalModelOfTheClassicMolecule)->Unit(benchmark::kMillisecond);
BENCHMARK(generalModelWithDShells)->Unit(benchmark::kMillisecond);

} // namespace
