#pragma once

#include "outputs/OutputSettings.h"
#include "outputs/LscriptBuffers.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"

#include <ostream>

namespace orbiscribe {

class OrbitalModel;

// Writes the LightWave Modeler script: header, one point list, then one
// section per lobe and per element, collected in LscriptBuffers meanwhile.
class LscriptWriter {
public:
    LscriptWriter(std::ostream& out, const OrbitalModel& molecule, const OutputSettings& settings);

    LscriptBuffers& buffers() { return buffers_; }
    // Before the surface: its triangles come from the lattice walk over
    // `bounds`, so that corners weld by exact coordinates where that welds
    // as the tolerant ordering would (LscriptBuffers::weldExactly).
    void weldLatticeCorners(const GridBounds& bounds);

    void writeHeader();
    void writeSectionHeads();
    void writeStructure();
    void writePoints();
    void writePolygons();
    void finish();

private:
    std::ostream& out_;
    const OrbitalModel& molecule_;
    const OutputSettings& settings_;
    LscriptBuffers buffers_;
};

// The whole LScript path of a conversion, from the first line to the last.
// Returns what the extraction found.
SurfaceSummary writeLscriptScene(std::ostream& out, const OrbitalModel& molecule,
                                 const OutputSettings& settings, const GridBounds& bounds,
                                 const ProgressCallback& progress);

} // namespace orbiscribe
