#pragma once

#include "outputs/PictureSettings.h"
#include "surface/LobeMesh.h"

#include <array>
#include <functional>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

using Vector3 = std::array<double, 3>;

// Where a picture looks (grid units).
using ViewFrame = PictureCamera;

// What one picture shows: the molecule (its atoms drawn when `structure`)
// and the orbital's two lobes.
struct FramedContent {
    const OrbitalModel* molecule = nullptr;
    const OrbitalSurface* surface = nullptr;
};

// The principal axes of the points (about their weighted mean), largest
// weighted spread first, as a right-handed frame; each of the first two
// turned so that its largest component is positive. Empty weights weigh
// every point alike.
std::array<Vector3, 3> principalAxes(const std::vector<Vector3>& points, const std::vector<double>& weights = {});

// Each atom's share of the orbital: the sum of its squared coefficients over
// the sum of all (equal shares when every coefficient is 0).
std::vector<double> orbitalShares(const OrbitalModel& molecule);

// Horizontal field of view of the framed scenes' camera, degrees: narrow,
// so that the perspective hardly distorts the molecule.
inline constexpr double pictureFieldOfView = 20.0;

// The camera of a picture of picture.width x picture.height showing all the
// contents at once (one for a single picture, every orbital of a run for a
// sheet; their molecules must be the same at the same scale). Views: Best,
// the principal axes of the atoms weighted by their share of the orbitals
// (summed over the contents): the largest across the picture, the second up,
// tipped by 30 degrees about the across axis toward the viewer, so that a
// planar pi system is seen 30 degrees off its normal; AlongX, AlongY,
// AlongZ, looking down that axis from its positive side (x: y right, z up;
// y: -x right, z up; z: x right, y up); Euler, the molecule turned about z,
// then x, then z by the three angles, then seen as along z. The camera looks
// at the middle of the lobes' projected extent (and of the atoms' balls,
// `atomRadius` grid units, when `structure`) from the nearest distance at
// which all of it lies within the picture, less a margin: the content fills
// 92% of the picture's limiting side.
ViewFrame frameView(const std::vector<FramedContent>& contents, const PictureSettings& picture, bool structure,
                    const std::function<double(const OrbitalModel&, int)>& atomRadius);

// The part of the limiting side that the content fills.
inline constexpr double pictureFill = 0.92;

// The lattice scale (points per Angstrom) of a picture whose scale was not
// chosen, for a molecule in Angstrom: fine enough that a lattice step, about
// a triangle's edge, spans at most 1% of the picture's shorter side (and at
// least 2 pixels), estimating the picture's content as the atoms' largest
// extent plus 2 Angstrom of lobe on either side. From 4 to 16, and lowered
// until the lattice (the atoms' box plus 1.5 Angstrom on each side) has at
// most maxPoints points.
std::int32_t pictureLatticeScale(const OrbitalModel& molecule, const PictureSettings& picture,
                                 std::uint64_t maxPoints);

// The finest scale from `finest` down to `coarsest` whose lattice over the
// atoms' box, `margin` Angstrom wider on each side, has at most maxPoints
// points (`coarsest` when none has).
std::int32_t scaleWithinPoints(const OrbitalModel& molecule, double margin, std::int32_t finest,
                               std::int32_t coarsest, std::uint64_t maxPoints);

} // namespace orbiscribe
