#include "surface/SmoothSurfaceExtraction.h"

#include "orbital/OrbitalModel.h"
#include "surface/SmoothLatticeWalk.h"

namespace orbiscribe {

OrbitalSurface extractSmoothSurface(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                    const GridBounds& bounds, const ProgressCallback& progress,
                                    SurfaceSummary* summary)
{
    const auto field = [&molecule](float x, float y, float z) { return molecule.valueAt(x, y, z); };
    float largest = 0.0f;
    OrbitalSurface surface = extractSmoothFieldSurface(
        field, settings.threshold, settings.level, bounds,
        [&progress](int percent) {
            if (progress)
                progress(percent);
        },
        settings.threads > 0 ? static_cast<unsigned>(settings.threads) : std::thread::hardware_concurrency(), &largest);
    if (summary) {
        summary->triangleCount = surface.positive.triangles.size() + surface.negative.triangles.size();
        summary->largestMagnitude = largest;
    }
    return surface;
}

} // namespace orbiscribe
