#pragma once

#include "outputs/OutputSettings.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/TriangleConsumer.h"

#include <ostream>

namespace orbiscribe {

class OrbitalModel;

// Writes the POV-Ray scene: lobe textures and element colours, the surface as
// one mesh of smooth triangles streamed as the extraction delivers them, the
// optional ball-and-stick model, then camera, lights and objects.
// Every "\n" written here becomes the file's line end at the stream's buffer.
class PovSceneWriter : public TriangleConsumer {
public:
    PovSceneWriter(std::ostream& out, const OrbitalModel& molecule, const OutputSettings& settings);

    void writeHeader();
    TriangleFinishing finishing() const override { return TriangleFinishing::CornerNormals; }
    void onTriangle(const SurfaceTriangle& triangle) override;
    bool writesTriangleText() const override { return true; }
    void appendTriangleText(const SurfaceTriangle& triangle, std::string& text) const override;
    void onTriangleText(std::string_view text) override;
    bool joinsCornerText() const override { return true; }
    void appendCornerText(const Point3& point, const Point3& normal, std::string& text) const override;
    void appendTriangleFromCorners(const std::array<std::string_view, 3>& corners, float value0,
                                   std::string& text) const override;
    void closeMesh();
    void writeStructure();
    void writeCameraAndObjects();

private:
    std::ostream& out_;
    const OrbitalModel& molecule_;
    const OutputSettings& settings_;
};

// The whole POV-Ray path of a conversion, from the first line to the last.
// Returns what the extraction found.
SurfaceSummary writePovRayScene(std::ostream& out, const OrbitalModel& molecule,
                                const OutputSettings& settings, const GridBounds& bounds,
                                const ProgressCallback& progress);

} // namespace orbiscribe
