#include "surface/IsosurfaceExtraction.h"

#include "orbital/OrbitalModel.h"
#include "surface/LatticeWalk.h"

namespace orbiscribe {

namespace {

// The orbital as a field for the lattice walk.
struct OrbitalField {
    const OrbitalModel& molecule;
    float operator()(float x, float y, float z) const { return molecule.valueAt(x, y, z); }
};

} // namespace

Point3 surfaceGradient(const OrbitalModel& molecule, Point3 point) {
    float baseValue = 0.0f;
    return fieldGradient(OrbitalField{molecule}, point, baseValue);
}

SurfaceSummary extractIsosurface(const OrbitalModel& molecule, const ConversionSettings& settings,
                                 const GridBounds& bounds, TriangleConsumer& consumer,
                                 const ProgressCallback& progress) {
    const OrbitalField field{molecule};
    return extractFieldSurface(field, settings.threshold, settings.level, bounds, consumer,
                               [&progress](int percent) {
                                   if (progress) {
                                       progress(percent);
                                   }
                               });
}

} // namespace orbiscribe
