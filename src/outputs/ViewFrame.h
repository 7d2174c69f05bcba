#pragma once

#include "outputs/PictureSettings.h"
#include "surface/LobeMesh.h"

#include <array>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

using Vector3 = std::array<double, 3>;

// Where a picture looks: the centre and radius of the sphere around the atoms
// and the surface (grid units), and the directions of the picture's right and
// up and of the view (from the camera into the scene), a right-handed frame:
// right = view x up.
struct ViewFrame {
    Vector3 centre{};
    double radius = 1.0;
    Vector3 right{1.0, 0.0, 0.0};
    Vector3 up{0.0, 1.0, 0.0};
    Vector3 view{0.0, 0.0, -1.0};
};

// The principal axes of the points (about their mean), largest spread
// first, as a right-handed frame; each of the first two turned so that its
// largest component is positive.
std::array<Vector3, 3> principalAxes(const std::vector<Vector3>& points);

// The frame of the picture. `atomRadius` (grid units) is added around every
// atom. Views: Best, the molecule's principal axes (largest extent across
// the picture, second up, smallest along the view) tipped by 30 degrees about
// the across axis so that a flat molecule shows its depth; AlongX, AlongY,
// AlongZ, looking down that axis from its positive side (x: y right, z up;
// y: -x right, z up; z: x right, y up); Euler, the molecule turned about z,
// then x, then z by the three angles, then seen as along z.
ViewFrame frameView(const OrbitalModel& molecule, const OrbitalSurface& surface, const PictureSettings& picture,
                    double atomRadius);

} // namespace orbiscribe
