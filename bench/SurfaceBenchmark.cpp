// The two surface extractions of the bundled example's HOMO (formaldehyde)
// at growing lattice scales: the classic walk with the corner normals the
// .pov scene takes, and the smooth surface on every core and on one.
#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/SmoothLatticeWalk.h"
#include "surface/SmoothSurfaceExtraction.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace orbiscribe;

class Quiet : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// Counts the triangles and stores none, so the timed loop carries no cost of writing or keeping
// them. The count is not reset between iterations.
class Discard : public TriangleConsumer {
public:
    TriangleFinishing finishing() const override { return TriangleFinishing::CornerNormals; }
    void onTriangle(const SurfaceTriangle&) override { ++triangles; }
    std::size_t triangles = 0;
};

struct Prepared {
    OrbitalModel model;
    SurfaceSettings settings;
    GridBounds bounds;
};

// Callers run this ahead of their timed loop, so reading the file and building the model are not
// measured. A file that fails to load throws with the loader's message.
Prepared prepare(int scale)
{
    Quiet quiet;
    const InputDocument document = openInputDocument(ORBISCRIBE_EXAMPLES "/formaldehyde.mno");
    auto loaded = loadOrbitalModel(document, 6, Spin::Alpha, ParameterChoice{ORBISCRIBE_EXAMPLES "/pm3r.txt", true}, quiet);
    if (auto* error = std::get_if<std::string>(&loaded))
        throw std::runtime_error(*error);
    Prepared prepared{std::get<OrbitalModel>(std::move(loaded)), {}, {}};
    prepared.settings.scale = scale;
    // Scale and cutoff go into the model before it is handed to computeGridBounds. The bounds
    // belong to this scale, so settings, model and bounds are valid only together.
    prepared.model.setScale(static_cast<float>(scale));
    prepared.model.setCutoff(prepared.settings.cutoff);
    prepared.bounds = computeGridBounds(prepared.model, scale);
    return prepared;
}

void classicSurface(benchmark::State& state)
{
    const Prepared p = prepare(static_cast<int>(state.range(0)));
    Discard consumer;
    for (auto _ : state)
        extractIsosurface(p.model, p.settings, p.bounds, consumer, nullptr);
    // The consumer adds up over all iterations, so 3 passes of 1000 triangles hold 3000 and report
    // 1000 for one surface.
    state.counters["triangles"] = static_cast<double>(consumer.triangles) / static_cast<double>(state.iterations());
}

void smoothSurface(benchmark::State& state)
{
    const Prepared p = prepare(static_cast<int>(state.range(0)));
    std::size_t triangles = 0;
    for (auto _ : state) {
        const OrbitalSurface surface = extractSmoothSurface(p.model, p.settings, p.bounds, nullptr);
        // Overwritten on each pass, so the counter below needs no division.
        triangles = surface.positive.triangles.size() + surface.negative.triangles.size();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

void smoothSurfaceOneThread(benchmark::State& state)
{
    const Prepared p = prepare(static_cast<int>(state.range(0)));
    // Holds p by reference, so p must outlive it.
    const auto field = [&p](float x, float y, float z) { return p.model.valueAt(x, y, z); };
    // Nothing else uses the surface; DoNotOptimize keeps the compiler from dropping the work.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            extractSmoothFieldSurface(field, p.settings.threshold, p.settings.level, p.bounds, [](int) {}, 1));
}

// Doubling the scale halves the lattice spacing on three axes, so each step has about eight times
// the points.
BENCHMARK(classicSurface)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(smoothSurface)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(smoothSurfaceOneThread)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
