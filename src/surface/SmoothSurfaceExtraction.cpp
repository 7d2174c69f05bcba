#include "surface/SmoothSurfaceExtraction.h"

#include "orbital/OrbitalModel.h"
#include "surface/SmoothLatticeWalk.h"

namespace orbiscribe {

OrbitalSurface extractSmoothSurface(const OrbitalModel& molecule, const ConversionSettings& settings,
                                    const GridBounds& bounds, const ProgressCallback& progress)
{
    const auto field = [&molecule](float x, float y, float z) { return molecule.valueAt(x, y, z); };
    return extractSmoothFieldSurface(field, settings.threshold, settings.level, bounds, [&progress](int percent) {
        if (progress)
            progress(percent);
    });
}

} // namespace orbiscribe
