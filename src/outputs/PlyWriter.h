#pragma once

#include "outputs/MeshScene.h"

#include <ostream>

namespace orbiscribe {

// Writes the scene as binary little-endian PLY: every part's vertices (x, y,
// z and nx, ny, nz as floats, red, green, blue as bytes in the part's colour:
// the lobe colours, and CPK colours for the structure) and its triangles as
// lists of three uint indices into the whole vertex list.
void writePly(std::ostream& out, const MeshScene& scene);

} // namespace orbiscribe
