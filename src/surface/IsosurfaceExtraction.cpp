/*
 * Turns an orbital into surface triangles along two routes. The main route wraps the molecule in
 * an OrbitalField and hands it, with the thread and tile options, to the slab walk; the classic
 * route drives walkLattice in the calling thread, finishing each triangle before the consumer
 * receives it. Both accept an empty progress callback and return a SurfaceSummary.
 */
#include "surface/IsosurfaceExtraction.h"

#include "orbital/OrbitalModel.h"
#include "surface/LatticeWalk.h"
#include "surface/OrbitalField.h"
#include "surface/SlabWalk.h"

#include <cmath>
#include <thread>

namespace orbiscribe {

int walkThreads(std::int32_t requested) {
    if (requested > 0) {
        return requested;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; 1 then keeps the result
    // positive.
    return cores == 0 ? 1 : static_cast<int>(cores);
}

Point3 surfaceGradient(const OrbitalModel& molecule, Point3 point) {
    float baseValue = 0.0f;
    return fieldGradient(OrbitalField{molecule}, point, baseValue);
}

SurfaceSummary extractIsosurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                 const GridBounds& bounds, TriangleConsumer& consumer,
                                 const ProgressCallback& progress) {
    // The second argument is |threshold| / 1024, so a negative threshold gives the same field as a
    // positive one: 0.05 and -0.05 both give about 0.0000488.
    const OrbitalField field{molecule, std::fabs(static_cast<double>(settings.threshold)) * 0x1p-10};
    SlabWalkOptions options;
    options.threads = walkThreads(settings.threads);
    options.skipEmptyTiles = settings.skipEmptyBlocks;
    return extractSurfaceInSlabs(field, settings.threshold, settings.level, bounds, consumer,
                          [&progress](int percent) {
                              // Calling an empty std::function throws, hence the test.
                              if (progress) {
                                  progress(percent);
                              }
                          },
                          options);
}

SurfaceSummary extractIsosurfaceClassic(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                        const GridBounds& bounds, TriangleConsumer& consumer,
                                        const ProgressCallback& progress, bool cachePlanes) {
    SurfaceSummary summary;
    // A bare lambda has no isAbove, fourValues or reachesLine, so the walk's templates fall back
    // to one full evaluation per sample.
    const auto psi = [&molecule](float x, float y, float z) { return molecule.valueAt(x, y, z); };
    const TriangleFinishing finishing = consumer.finishing();
    // One object serves the whole walk and is overwritten for each triangle.
    SurfaceTriangle triangle;
    const auto onTriangle = [&](const Point3& c0, const Point3& c1, const Point3& c2) {
        ++summary.triangleCount;
        triangle.corners = {c0, c1, c2};
        finishTriangle(psi, finishing, triangle);
        consumer.onTriangle(triangle);
    };
    const auto layerDone = [&](std::int32_t z) {
        if (progress) {
            progress(layerProgress(z, bounds));
        }
    };
    // A lattice one point wide passes fitsBounds yet holds no cube; the extra tests keep planes
    // from being allocated for it.
    if (cachePlanes && PlaneCachedLatticeSampler<decltype(psi)>::fitsBounds(bounds) &&
        bounds.zLow < bounds.zHigh && bounds.xLow < bounds.xHigh && bounds.yLow < bounds.yHigh) {
        PlaneCachedLatticeSampler<decltype(psi)> sampler(psi, bounds);
        walkLattice(psi, sampler, settings.threshold, settings.level, bounds, onTriangle, layerDone);
        summary.largestMagnitude = sampler.largestMagnitude();
    } else {
        DirectLatticeSampler<decltype(psi)> sampler(psi);
        walkLattice(psi, sampler, settings.threshold, settings.level, bounds, onTriangle, layerDone);
        summary.largestMagnitude = sampler.largestMagnitude();
    }
    return summary;
}

} // namespace orbiscribe
