#include "surface/SmoothSurfaceExtraction.h"

#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"
#include "surface/SampledSurfaceExtraction.h"
#include "surface/OrbitalField.h"
#include "surface/SmoothSlabWalk.h"

#include <cmath>

namespace orbiscribe {

OrbitalSurface extractSmoothSurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                    const GridBounds& bounds, const ProgressCallback& progress,
                                    SurfaceSummary* summary)
{
    // A cube read in is drawn on its own points unless a lattice was asked for.
    if (drawsOnOwnSamples(molecule, settings)) {
        const double unitsPerBohr = static_cast<double>(molecule.gridScale) * gaussianBohrAngstrom;
        return extractSampledSurface(*molecule.sampled, LatticeFrame::ofSamples(*molecule.sampled, unitsPerBohr),
                                     settings.threshold, progress, summary);
    }
    const OrbitalField field{molecule, std::fabs(static_cast<double>(settings.threshold)) * 0x1p-10};
    SlabWalkOptions options;
    options.threads = walkThreads(settings.threads);
    options.skipEmptyTiles = settings.skipEmptyBlocks;
    OrbitalSurface surface = extractSmoothSurfaceInSlabs(
        field, settings.threshold, settings.level, bounds,
        [&progress](int percent) {
            if (progress)
                progress(percent);
        },
        options);
    if (summary) {
        summary->triangleCount = surface.positive.triangles.size() + surface.negative.triangles.size();
        summary->largestMagnitude = 0.0f;
        // The largest |psi| at a lattice point, for the warning about an empty surface.
        finishSummary(field, bounds, options, *summary);
    }
    return surface;
}

} // namespace orbiscribe
