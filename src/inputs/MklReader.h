#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads a Molekel file (.mkl, as ORCA's orca_2mkl writes it without -molden):
// $MKL on the first line with text, then sections that each end with $END:
// $CHAR_MULT (charge and multiplicity), $COORD (atomic number and x, y, z in
// Angstrom per line), $BASIS (per atom its shells, atoms parted by "$$"; a
// shell line "count letter scale" whose count of functions tells spherical
// (2l + 1) from Cartesian shells, then "exponent coefficient" lines),
// $COEFF_ALPHA / $COEFF_BETA (blocks of up to five orbitals: a line of
// symmetry labels, a line of energies in hartree, then one line per basis
// function) and $OCC_ALPHA / $OCC_BETA (the occupations). The functions
// follow the Molden file's orders and ORCA's conventions (WriterConventions.h),
// checked as a Molden file's are. On failure the result names the file, the
// line and what was expected there.
std::variant<GaussianOrbitals, std::string> readMkl(std::string_view text, const std::string& fileName);

// Whether the text is a Molekel file: its first line with text is $MKL.
bool looksLikeMkl(std::string_view text);

} // namespace orbiscribe
