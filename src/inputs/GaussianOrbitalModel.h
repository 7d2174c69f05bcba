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
// With `everyShell`, a shell the orbital leaves out (all its coefficients 0)
// is kept too, so that the models of all orbitals of a file have the same
// shells in the same order (a density evaluates them together).
std::variant<OrbitalModel, std::string> buildGaussianModel(const GaussianOrbitals& file, const std::string& fileName,
                                                          int moNumber, Spin spin, bool everyShell = false);

} // namespace orbiscribe
