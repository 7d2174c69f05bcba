#pragma once

#include "surface/IsosurfaceExtraction.h"
#include "surface/LatticeFrame.h"
#include "surface/LobeMesh.h"
#include "surface/SurfaceSettings.h"
#include "surface/SurfaceSummary.h"

namespace orbiscribe {

class OrbitalModel;
class SampledGrid;

// Whether the smooth surface of `molecule` is drawn on the points of the cube
// it was read from rather than on the settings' lattice: a model of samples
// alone, no lattice scale chosen by the user, the smooth style.
bool drawsOnOwnSamples(const OrbitalModel& molecule, const SurfaceSettings& settings);

// The smooth surface of a cube's samples on their own lattice, `frame` (its
// points in grid units, counts as the grid's): psi = +threshold and
// psi = -threshold as two closed meshes, with the case table of the smooth
// walk (CubeCaseTable.h).
//
// Nothing is resampled. Between two samples the cube's field is the straight
// line joining them (the trilinear field along a lattice edge), so a lobe's
// vertex lies on the edge where that line crosses the threshold, found
// exactly rather than by bisection. Its normal is the field's gradient there:
// central differences of the samples (one-sided at the cube's faces) taken
// along the edge, carried into space through the frame, so that sheared and
// left-handed axes give normals as true as straight ones. A layer of points
// outside the cube counts as outside both lobes, so a lobe cut by the cube's
// faces is capped there: the cap's vertices lie on the face, with the face's
// normal. Progress is reported after every layer; the final 100 is left to
// the caller.
OrbitalSurface extractSampledSurface(const SampledGrid& grid, const LatticeFrame& frame, float threshold,
                                     const ProgressCallback& progress, SurfaceSummary* summary = nullptr);

} // namespace orbiscribe
