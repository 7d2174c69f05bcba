#pragma once

#include "surface/SurfaceSettings.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LobeMesh.h"
#include "surface/SurfaceTriangle.h"
#include "surface/TriangleConsumer.h"

#include <cstdint>
#include <unordered_map>

namespace orbiscribe {

class OrbitalModel;

// Gathers the classic walk's triangles into the two indexed lobes.
//
// A triangle belongs to the positive lobe when psi at its first corner is
// above 0. Corners at exactly the same point are welded into one vertex (the
// walk computes a crossing point once per cube from the same bracket, so
// neighbouring cubes give bit-equal points on shared edges). A vertex's normal
// is psi's gradient there, normalised and turned outward: against the
// gradient on the positive lobe (psi grows inward), along it on the negative
// one. The walk's corner order has no consistent winding, so each triangle is
// wound counter-clockwise seen along its corners' outward normals. Triangles
// whose corners weld into fewer than three vertices are dropped.
class LobeMeshBuilder : public TriangleConsumer {
public:
    TriangleFinishing finishing() const override { return TriangleFinishing::CornerNormals; }
    void onTriangle(const SurfaceTriangle& triangle) override;

    // The lobes gathered so far; the builder is empty afterwards.
    OrbitalSurface take();

private:
    struct PointKey {
        std::uint32_t x;
        std::uint32_t y;
        std::uint32_t z;
        friend bool operator==(const PointKey&, const PointKey&) = default;
    };
    struct PointKeyHash {
        std::size_t operator()(const PointKey& key) const;
    };
    struct Lobe {
        LobeMesh mesh;
        std::unordered_map<PointKey, std::uint32_t, PointKeyHash> index;
    };

    static std::uint32_t vertexOf(Lobe& lobe, const Point3& point, const Point3& outward);

    Lobe positive_;
    Lobe negative_;
};

// The classic walk over `bounds` (as extractIsosurface), gathered into lobes.
// `summary`, when given, receives the walk's summary.
OrbitalSurface extractClassicLobes(const OrbitalModel& molecule, const SurfaceSettings& settings,
                                   const GridBounds& bounds, const ProgressCallback& progress,
                                   SurfaceSummary* summary = nullptr);

} // namespace orbiscribe
