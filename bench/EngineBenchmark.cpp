// The surface engines side by side on the same input in one run: the literal
// walk (every cube samples its eight corners afresh), the plane-cached walk
// that was the engine before the slab walk, and the slab walk on one and two
// threads. Each case times the scene from the first triangle to the last
// byte (written through the CR LF buffer into a sink that keeps nothing) and
// reports seconds per scene and the ratios, so that the figures compare on
// one machine under one load. Inputs: benzene's HOMO (tests/data) and the
// HOMO of C60 (bench/data/c60.mno, MOPAC PM3 1SCF, 60 atoms). A last case
// sets one and two threads side by side on a lattice of millions of layers.
#include "conversion/ConversionSettings.h"
#include "inputs/ClassicMopacReader.h"
#include "inputs/ParameterFile.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/LscriptWriter.h"
#include "outputs/PovSceneWriter.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace {

using namespace orbiscribe;

class QuietWarnings : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// Counts what it is given and keeps nothing.
class SinkBuffer : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    int_type overflow(int_type ch) override
    {
        ++bytes;
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        bytes += static_cast<std::size_t>(count);
        return count;
    }
};

enum class Engine { Literal, Planes, Slabs };

struct Input {
    const char* file;
    int homo;
};

constexpr Input benzene{ORBISCRIBE_TEST_DATA "/benzene.mno", 15};
constexpr Input c60{ORBISCRIBE_BENCH_DATA "/c60.mno", 120};
constexpr Input formaldehyde{ORBISCRIBE_TEST_DATA "/formaldehyde.mno", 6};

// The orbital of `input` at `scale`, read once per run.
const OrbitalModel& modelOf(const Input& input, int scale)
{
    static std::map<std::pair<std::string, int>, std::unique_ptr<OrbitalModel>> models;
    auto& slot = models[{input.file, scale}];
    if (!slot) {
        QuietWarnings warnings;
        Molecule molecule(readParameters(ORBISCRIBE_TEST_DATA "/pm3r.txt", warnings));
        if (!readClassicMopacOutput(molecule, input.file, static_cast<std::int16_t>(input.homo)))
            throw std::runtime_error(std::string("cannot read ") + input.file);
        molecule.setScale(static_cast<float>(scale));
        molecule.setCutoff(3.5f);
        slot = std::make_unique<OrbitalModel>(toOrbitalModel(molecule));
    }
    return *slot;
}

// One whole scene with the chosen engine; returns its bytes.
std::size_t writeScene(const OrbitalModel& model, const ConversionSettings& settings, Engine engine)
{
    SinkBuffer sink;
    CrLfStreamBuffer lineEnds(sink);
    std::ostream out(&lineEnds);
    const GridBounds bounds = computeGridBounds(model, settings.scale);
    const auto extract = [&](TriangleConsumer& consumer) {
        if (engine == Engine::Slabs)
            extractIsosurface(model, settings, bounds, consumer, nullptr);
        else
            extractIsosurfaceClassic(model, settings, bounds, consumer, nullptr, engine == Engine::Planes);
    };
    if (settings.outputFormat == outputFormatNamed("pov")) {
        PovSceneWriter writer(out, model, settings);
        writer.writeHeader();
        extract(writer);
        writer.closeMesh();
        writer.writeStructure();
        writer.writeCameraAndObjects();
    } else {
        LscriptWriter writer(out, model, settings);
        if (engine == Engine::Slabs) // the baselines weld as they always did
            writer.weldLatticeCorners(bounds);
        writer.writeHeader();
        writer.writeSectionHeads();
        extract(writer.buffers());
        writer.writeStructure();
        writer.writePoints();
        writer.writePolygons();
        writer.finish();
    }
    out.flush();
    return sink.bytes;
}

// Processor seconds of the whole process, every thread included.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Seconds {
    double wall = 0.0;
    double processor = 0.0;
    Seconds& operator+=(const Seconds& other)
    {
        wall += other.wall;
        processor += other.processor;
        return *this;
    }
};

Seconds secondsFor(const OrbitalModel& model, const ConversionSettings& settings, Engine engine, std::size_t& bytes)
{
    const double processorStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    bytes = writeScene(model, settings, engine);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processSeconds() - processorStart};
}

ConversionSettings settingsFor(const OutputFormat* kind, int scale, int threads)
{
    ConversionSettings settings;
    settings.scale = scale;
    settings.outputFormat = kind;
    settings.threads = threads;
    return settings;
}

// args: scale. The baseline engine once, then the slab walk on 1 and 2
// threads, every iteration; counters are seconds per scene and the ratios.
void sideBySide(benchmark::State& state, const Input& input, const OutputFormat* kind, Engine baseline)
{
    const int scale = static_cast<int>(state.range(0));
    const OrbitalModel& model = modelOf(input, scale);
    Seconds baseSeconds, oneSeconds, twoSeconds;
    std::size_t bytes = 0, bytesOne = 0, bytesTwo = 0;
    for (auto _ : state) {
        baseSeconds += secondsFor(model, settingsFor(kind, scale, 1), baseline, bytes);
        oneSeconds += secondsFor(model, settingsFor(kind, scale, 1), Engine::Slabs, bytesOne);
        twoSeconds += secondsFor(model, settingsFor(kind, scale, 2), Engine::Slabs, bytesTwo);
    }
    if (bytes != bytesOne || bytes != bytesTwo)
        state.SkipWithError("the engines wrote scenes of different lengths");
    // Wall-clock ratios show what a user waits for; on a shared machine the
    // processor-time ratio of the one-thread walk is the steadier figure.
    const double n = static_cast<double>(state.iterations());
    state.counters[baseline == Engine::Literal ? "literal s" : "planes s"] = baseSeconds.wall / n;
    state.counters["slabs 1t s"] = oneSeconds.wall / n;
    state.counters["slabs 2t s"] = twoSeconds.wall / n;
    state.counters["ratio 1t"] = baseSeconds.wall / oneSeconds.wall;
    state.counters["ratio 2t"] = baseSeconds.wall / twoSeconds.wall;
    state.counters["cpu ratio 1t"] = baseSeconds.processor / oneSeconds.processor;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// args: scale, threads. The slab walk alone.
void slabsAlone(benchmark::State& state, const Input& input, const OutputFormat* kind)
{
    const int scale = static_cast<int>(state.range(0));
    const OrbitalModel& model = modelOf(input, scale);
    const ConversionSettings settings = settingsFor(kind, scale, static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    Seconds total;
    for (auto _ : state)
        total += secondsFor(model, settings, Engine::Slabs, bytes);
    state.counters["cpu s"] = total.processor / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Formaldehyde's HOMO with its carbon moved to z = 1000000 Angstrom (the
// lattice has some 4 million thin layers, nearly all empty): the slab walk
// on one and on two threads in the same iteration, and their ratio, which
// is to stay at or above 1.
void farAtomThreads(benchmark::State& state)
{
    const int scale = 4;
    OrbitalModel model = modelOf(formaldehyde, scale);
    model.atoms[0].z = 1000000.0f * static_cast<float>(scale);
    Seconds oneSeconds, twoSeconds;
    std::size_t bytesOne = 0, bytesTwo = 0;
    for (auto _ : state) {
        oneSeconds += secondsFor(model, settingsFor(outputFormatNamed("pov"), scale, 1), Engine::Slabs, bytesOne);
        twoSeconds += secondsFor(model, settingsFor(outputFormatNamed("pov"), scale, 2), Engine::Slabs, bytesTwo);
    }
    if (bytesOne != bytesTwo)
        state.SkipWithError("one and two threads wrote scenes of different lengths");
    const double n = static_cast<double>(state.iterations());
    state.counters["slabs 1t s"] = oneSeconds.wall / n;
    state.counters["slabs 2t s"] = twoSeconds.wall / n;
    state.counters["ratio 1t/2t"] = oneSeconds.wall / twoSeconds.wall;
}

void benzenePovVsLiteral(benchmark::State& s) { sideBySide(s, benzene, outputFormatNamed("pov"), Engine::Literal); }
void benzenePovVsPlanes(benchmark::State& s) { sideBySide(s, benzene, outputFormatNamed("pov"), Engine::Planes); }
void benzeneLsVsPlanes(benchmark::State& s) { sideBySide(s, benzene, outputFormatNamed("ls"), Engine::Planes); }
void benzenePov(benchmark::State& s) { slabsAlone(s, benzene, outputFormatNamed("pov")); }
void benzeneLs(benchmark::State& s) { slabsAlone(s, benzene, outputFormatNamed("ls")); }
void c60Pov(benchmark::State& s) { slabsAlone(s, c60, outputFormatNamed("pov")); }
void c60Ls(benchmark::State& s) { slabsAlone(s, c60, outputFormatNamed("ls")); }
void c60PovVsPlanes(benchmark::State& s) { sideBySide(s, c60, outputFormatNamed("pov"), Engine::Planes); }

BENCHMARK(farAtomThreads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzenePovVsLiteral)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzenePovVsPlanes)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzenePovVsPlanes)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzeneLsVsPlanes)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzeneLsVsPlanes)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(c60PovVsPlanes)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzenePov)->ArgsProduct({{4, 16, 50, 100}, {1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benzeneLs)->ArgsProduct({{4, 16, 50, 100}, {1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(c60Pov)->ArgsProduct({{4, 16, 50, 100}, {1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(c60Ls)->ArgsProduct({{4, 16, 50, 100}, {1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
