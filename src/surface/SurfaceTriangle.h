#pragma once

#include "surface/Point3.h"

#include <array>

namespace orbiscribe {

// One triangle of the isosurface as the extraction hands it on.
struct SurfaceTriangle {
    std::array<Point3, 3> corners; // C0 (the cube's first crossing), C1, C2
    float value0 = 0.0f;           // psi at C0: positive lobe when > 0
    // Unnormalised gradients at C0, C1, C2 (only [0] for the orientation finishing).
    std::array<Point3, 3> normals;
    // ((C1 - C0) x (C2 - C0)) . gradient at C0; orientation finishing only.
    float orientation = 0.0f;
};

} // namespace orbiscribe
