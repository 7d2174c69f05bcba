#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads a cube file (.cube, .cub): two comment lines; the atom count and the
// origin (and optionally the number of values per point, which must be 1);
// for each of the three axes the number of points and the step vector (any
// direction; a negative count on the first axis means Angstrom, else bohr);
// one line per atom (atomic number, charge, x, y, z); when the atom count is
// negative, the number of orbitals and their numbers; then the values, the
// last axis fastest and, with several orbitals, the orbitals fastest of all.
//
// A cube without an orbital list holds one field. It is numbered from its
// comment line where that names the orbital as "Psi_a_N" or "Psi_b_N",
// otherwise it is orbital 1. On failure the result names the file, the line
// and what was expected there.
std::variant<GaussianOrbitals, std::string> readCube(std::string_view text, const std::string& fileName);

// Whether the text has the shape of a cube file's header: the third line an
// integer and three numbers (a fourth integer allowed), the next three an
// integer and three numbers each.
bool looksLikeCube(std::string_view text);

} // namespace orbiscribe
