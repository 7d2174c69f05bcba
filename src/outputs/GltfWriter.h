#pragma once

#include "outputs/MeshScene.h"

#include <ostream>

namespace orbiscribe {

// Writes the scene as binary glTF 2.0 (.glb), through tinygltf.
//
// Each lobe is a mesh of its own ("positive", "negative") with a
// metallic-roughness material in the lobe's colour, blended when the opacity
// is below 1: indexed triangles with positions and unit normals. A lobe
// without triangles is left out. The structure, when present, sits under a
// node "structure": one sphere and one cylinder shape, stored once and shared
// by a mesh per element (its CPK colour), placed by a node per atom ("atom 3 O")
// and per half stick ("bond 1-3 C half"). Lengths are Angstrom in the
// molecule's own frame. The scene's extras hold the orbital's description.
// False when the stream refused the bytes.
bool writeGltf(std::ostream& out, const MeshScene& scene);

} // namespace orbiscribe
