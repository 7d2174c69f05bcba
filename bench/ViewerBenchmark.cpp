// The viewer's answer to the threshold slider: the time from a threshold
// change (the request the GUI thread makes) to the new surface handed back
// to it, meshes ready for the graphics card, for the HOMO of a 30-atom
// molecule (4-pentyloxybenzaldehyde, MOPAC 22 PM7) at scale 8. Choosing
// another orbital also loads it and builds the ball-and-stick mesh.

#include "inputs/FrontierOrbitals.h"
#include "viewer/SurfaceService.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace orbiscribe;

struct Waiter {
    std::mutex mutex;
    std::condition_variable arrived;
    std::shared_ptr<const ViewedOrbital> last;

    void deliver(std::shared_ptr<const ViewedOrbital> orbital)
    {
        std::lock_guard lock(mutex);
        last = std::move(orbital);
        arrived.notify_all();
    }
    std::shared_ptr<const ViewedOrbital> waitFor(std::uint64_t generation)
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return last && last->generation >= generation; });
        return last;
    }
};

std::shared_ptr<const InputDocument> moleculeOf30Atoms()
{
    return std::make_shared<InputDocument>(
        openInputDocument(ORBISCRIBE_BENCH_DATA "/pentyloxybenzaldehyde.out"));
}

void thresholdChange(benchmark::State& state, bool otherOrbital)
{
    const auto document = moleculeOf30Atoms();
    Waiter waiter;
    SurfaceService service(document, {},
                           [&waiter](std::shared_ptr<const ViewedOrbital> orbital) { waiter.deliver(orbital); });
    const int homo = *lookUpFrontierOrbital(*document, FrontierOrbital::Homo, Spin::Alpha).moNumber;
    SurfaceRequest request;
    request.moNumber = homo;
    request.scale = 8;
    request.threshold = 0.05f;
    if (!waiter.waitFor(service.request(request))->error.empty()) {
        state.SkipWithError("the orbital cannot be drawn");
        return;
    }
    std::size_t triangles = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (otherOrbital)
            request.moNumber = homo - (step % 2);
        else
            request.threshold = step % 2 ? 0.045f : 0.05f;
        const auto shown = waiter.waitFor(service.request(request));
        triangles = shown->surface->positive.triangles.size() + shown->surface->negative.triangles.size();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["atoms"] = document->modern ? static_cast<double>(document->modern->atoms.size()) : 0.0;
}

void viewerThresholdChange(benchmark::State& state) { thresholdChange(state, false); }
void viewerOrbitalChange(benchmark::State& state) { thresholdChange(state, true); }

BENCHMARK(viewerThresholdChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(viewerOrbitalChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
