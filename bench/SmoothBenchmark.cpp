// The smooth surface against the classic walk in one run: the smooth .glb
// (the box grown to hold the whole surface, the lobes, the mesh scene and
// the binary glTF into a sink) against the classic .pov (its box, the slab
// walk's triangles as text through the CR LF buffer into a sink), both from
// the same orbital read once. Counters: processor seconds of each on one
// thread and their ratio, and the wall-clock ratio on two threads. Inputs:
// benzene's HOMO (tests/data), C60's HOMO (bench/data/c60.mno, 60 atoms) and
// the HOMO of a cluster of 36 waters (bench/data/water36.out, 108 atoms,
// MOPAC PM3 1SCF VECTORS).
#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/GltfWriter.h"
#include "outputs/MeshScene.h"
#include "outputs/OutputSettings.h"
#include "outputs/PovSceneWriter.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/SmoothSurfaceExtraction.h"
#include "surface/SurfaceBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <tuple>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <variant>

namespace {

using namespace orbiscribe;

class QuietWarnings : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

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

struct Input {
    const char* file;
    int homo;
};

constexpr Input benzene{ORBISCRIBE_TEST_DATA "/benzene.mno", 15};
constexpr Input c60{ORBISCRIBE_BENCH_DATA "/c60.mno", 120};
constexpr Input water36{ORBISCRIBE_BENCH_DATA "/water36.out", 144};

// The classic 3.5 Angstrom cutoff, or (`ownReach`) each atom counted as far
// as it adds anything, as the smooth outputs have it by default.
const OrbitalModel& modelOf(const Input& input, int scale, bool ownReach = false)
{
    static std::map<std::tuple<std::string, int, bool>, std::unique_ptr<OrbitalModel>> models;
    auto& slot = models[{input.file, scale, ownReach}];
    if (!slot) {
        QuietWarnings warnings;
        const InputDocument document = openInputDocument(input.file);
        auto loaded = loadOrbitalModel(document, input.homo, Spin::Alpha,
                                       ParameterChoice{ORBISCRIBE_TEST_DATA "/pm3r.txt", false}, warnings);
        if (const auto* error = std::get_if<std::string>(&loaded))
            throw std::runtime_error(std::string(input.file) + ": " + *error);
        slot = std::make_unique<OrbitalModel>(std::get<OrbitalModel>(std::move(loaded)));
        slot->setScale(static_cast<float>(scale));
        if (ownReach)
            slot->setCutoffFromReach();
        else
            slot->setCutoff(3.5f);
    }
    return *slot;
}

std::size_t classicPov(const OrbitalModel& model, const OutputSettings& settings)
{
    SinkBuffer sink;
    CrLfStreamBuffer lineEnds(sink);
    std::ostream out(&lineEnds);
    const GridBounds bounds = computeGridBounds(model, settings.scale);
    PovSceneWriter writer(out, model, settings);
    writer.writeHeader();
    extractIsosurface(model, settings, bounds, writer, nullptr);
    writer.closeMesh();
    writer.writeStructure();
    writer.writeCameraAndObjects();
    out.flush();
    return sink.bytes;
}

std::size_t smoothGlb(const OrbitalModel& model, const OutputSettings& settings)
{
    SinkBuffer sink;
    std::ostream out(&sink);
    const GridBounds bounds =
        growToHoldLevel(model, computeGridBounds(model, settings.scale), settings.threshold, settings.maxLatticePoints)
            .bounds;
    const OrbitalSurface surface = extractSmoothSurface(model, settings, bounds, nullptr);
    writeGltf(out, makeMeshScene(surface, model, settings, OrbitalDescription{}));
    out.flush();
    return sink.bytes;
}

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Seconds {
    double wall = 0.0;
    double processor = 0.0;
};

template <class Write>
Seconds timed(const Write& write)
{
    const double processorStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(write());
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processSeconds() - processorStart};
}

OutputSettings settingsFor(SurfaceStyle style, int scale, int threads)
{
    OutputSettings settings;
    settings.scale = scale;
    settings.surfaceStyle = style;
    settings.threads = threads;
    return settings;
}

// args: scale.
void smoothVsClassic(benchmark::State& state, const Input& input)
{
    const int scale = static_cast<int>(state.range(0));
    const OrbitalModel& model = modelOf(input, scale);
    const OrbitalModel& reaching = modelOf(input, scale, true);
    Seconds pov1, glb1, pov2, glb2, reach1;
    for (auto _ : state) {
        const auto add = [](Seconds& total, Seconds s) {
            total.wall += s.wall;
            total.processor += s.processor;
        };
        add(pov1, timed([&] { return classicPov(model, settingsFor(SurfaceStyle::Classic, scale, 1)); }));
        add(glb1, timed([&] { return smoothGlb(model, settingsFor(SurfaceStyle::Smooth, scale, 1)); }));
        add(pov2, timed([&] { return classicPov(model, settingsFor(SurfaceStyle::Classic, scale, 2)); }));
        add(glb2, timed([&] { return smoothGlb(model, settingsFor(SurfaceStyle::Smooth, scale, 2)); }));
        add(reach1, timed([&] { return smoothGlb(reaching, settingsFor(SurfaceStyle::Smooth, scale, 1)); }));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pov cpu s"] = pov1.processor / n;
    state.counters["glb cpu s"] = glb1.processor / n;
    state.counters["glb/pov cpu 1t"] = glb1.processor / pov1.processor;
    state.counters["glb/pov wall 2t"] = glb2.wall / pov2.wall;
    state.counters["reach/3.5 glb cpu 1t"] = reach1.processor / glb1.processor;
}

void benzeneSmoothVsClassic(benchmark::State& s) { smoothVsClassic(s, benzene); }
void c60SmoothVsClassic(benchmark::State& s) { smoothVsClassic(s, c60); }
void water36SmoothVsClassic(benchmark::State& s) { smoothVsClassic(s, water36); }

} // namespace

BENCHMARK(benzeneSmoothVsClassic)->Arg(16)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(c60SmoothVsClassic)->Arg(16)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(water36SmoothVsClassic)->Arg(16)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
