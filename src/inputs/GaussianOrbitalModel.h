#pragma once

#include "inputs/GaussianOrbitals.h"
#include "orbital/OrbitalModel.h"

#include <string>
#include <variant>

namespace orbiscribe {

// The model of orbital `moNumber` (absolute, from 1) of the chosen spin set,
// in Angstrom (not yet scaled): Gaussian atoms with the file's shells, the
// orbital's coefficients folded into each shell's monomials; for a cube file,
// its samples of that orbital, the atoms bringing no terms. The element
// table holds H, C, N, O first, then the molecule's other elements in order
// of first appearance. The error names the file and the orbital.
std::variant<OrbitalModel, std::string> buildGaussianModel(const GaussianOrbitals& file, const std::string& fileName,
                                                          int moNumber, Spin spin);

} // namespace orbiscribe
