#include "surface/IsosurfaceExtraction.h"

#include "orbital/OrbitalModel.h"
#include "orbital/OrbitalBound.h"
#include "orbital/OrbitalEstimate.h"
#include "orbital/OrbitalLanes.h"
#include "surface/LatticeWalk.h"
#include "surface/SlabWalk.h"

#include <cmath>
#include <thread>

namespace orbiscribe {

namespace {

// The orbital as a field for the lattice walk, able to bound itself over a box.
struct OrbitalField {
    // A region also keeps its atoms packed for the quick estimate.
    struct Region : FieldRegion {
        PackedAtoms packed;
        LaneAtoms exact; // packed for valueInLanes, where the processor allows
        std::vector<double> atomParts;
    };

    const OrbitalModel& molecule;
    // Atoms whose terms cannot add more than this over a region are left
    // out of its quick estimates (which widen their range by as much): far
    // below the threshold, so that hardly a sample more needs its exact value.
    double negligible = 0.0;
    float operator()(float x, float y, float z) const { return molecule.valueAt(x, y, z); }
    void describeRegion(const GridBox& box, Region& region) const {
        const OrbitalBoxBound bound = orbitalBoxBound(molecule, box.low, box.high, region.terms, &region.atomParts);
        region.bound = bound.magnitude;
        region.slope = bound.slope;
        region.jump = bound.jump;
        packAtoms(molecule, region.terms.data(), region.terms.size(), region.packed, region.atomParts.data(),
                  negligible);
        if (lanesAvailable()) {
            packLaneAtoms(molecule, region.terms.data(), region.terms.size(), region.exact);
        }
    }
    void describeRegion(const GridBox& box, FieldRegion& region) const {
        const OrbitalBoxBound bound = orbitalBoxBound(molecule, box.low, box.high, region.terms);
        region.bound = bound.magnitude;
        region.slope = bound.slope;
        region.jump = bound.jump;
    }
    MagnitudeRange magnitudeIn(const Region& region, float x, float y, float z) const {
        return estimateMagnitude(molecule, region.packed, x, y, z);
    }
    void magnitudesIn(const Region& region, const float xs[4], const float ys[4], const float zs[4],
                      MagnitudeRange ranges[4]) const {
        estimateFourMagnitudes(molecule, region.packed, xs, ys, zs, ranges);
    }
    float valueIn(const Region& region, float x, float y, float z) const {
        if (region.exact.usable) {
            return valueInLanes(molecule, region.exact, x, y, z);
        }
        return molecule.valueFromAtoms(region.terms.data(), region.terms.size(), x, y, z);
    }
    void fourValuesIn(const Region& region, const float xs[4], const float ys[4], const float zs[4],
                      float values[4]) const {
        if (region.exact.usable) {
            fourValuesInLanes(molecule, region.exact, xs, ys, zs, values);
            return;
        }
        for (int k = 0; k < 4; ++k) {
            values[k] = molecule.valueFromAtoms(region.terms.data(), region.terms.size(), xs[k], ys[k], zs[k]);
        }
    }
    float valueIn(const FieldRegion& region, float x, float y, float z) const {
        return molecule.valueFromAtoms(region.terms.data(), region.terms.size(), x, y, z);
    }
    // False when every atom lies beyond its cutoff from the whole line x, z:
    // valueAt adds no term there and gives exactly 0. The distance is taken
    // from the float coordinates the walk samples at, with a margin far above
    // the float rounding of the evaluation's squared distance.
    bool reachesLine(std::int32_t x, std::int32_t z) const {
        const double reachSquared = static_cast<double>(molecule.cutoffSquared) * (1.0 + 1e-4);
        if (!(reachSquared < 1e300)) {
            return true;
        }
        const double xf = static_cast<float>(x);
        const double zf = static_cast<float>(z);
        for (const OrbitalModel::Atom& atom : molecule.atoms) {
            const double dx = xf - atom.x;
            const double dz = zf - atom.z;
            if (!(dx * dx + dz * dz > reachSquared)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

int walkThreads(std::int32_t requested) {
    if (requested > 0) {
        return requested;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

Point3 surfaceGradient(const OrbitalModel& molecule, Point3 point) {
    float baseValue = 0.0f;
    return fieldGradient(OrbitalField{molecule}, point, baseValue);
}

SurfaceSummary extractIsosurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                 const GridBounds& bounds, TriangleConsumer& consumer,
                                 const ProgressCallback& progress) {
    const OrbitalField field{molecule, std::fabs(static_cast<double>(settings.threshold)) * 0x1p-10};
    SlabWalkOptions options;
    options.threads = walkThreads(settings.threads);
    options.skipEmptyTiles = settings.skipEmptyBlocks;
    return extractSurfaceInSlabs(field, settings.threshold, settings.level, bounds, consumer,
                          [&progress](int percent) {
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
    const auto psi = [&molecule](float x, float y, float z) { return molecule.valueAt(x, y, z); };
    const TriangleFinishing finishing = consumer.finishing();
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
