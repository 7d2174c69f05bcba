#pragma once

#include "outputs/MeshScene.h"

#include <ostream>
#include <string>

namespace orbiscribe {

// The material library written beside an OBJ file: its name with the ending
// ".obj" (any case) replaced by ".mtl", or ".mtl" added.
std::string companionMaterialPath(const std::string& objPath);

// Writes the scene as Wavefront OBJ: a group per part ("positive",
// "negative", then "atom_3_O", "bond_1-3_at_1_C", ...), each with its material,
// vertices, normals and triangles (counter-clockwise from outside).
// `materialLibrary` is the name the OBJ gives its .mtl (no folder).
void writeObj(std::ostream& out, const MeshScene& scene, const std::string& materialLibrary);

// Writes the materials the OBJ uses: one per lobe and one per element.
void writeMtl(std::ostream& out, const MeshScene& scene);

} // namespace orbiscribe
