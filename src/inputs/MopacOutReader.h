#pragma once

#include "inputs/MopacOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads the .out file of MOPAC 2016 and later: the final eigenvector section
// (the last line reading EIGENVECTORS, or the last ALPHA and BETA EIGENVECTORS
// of a UHF run), the final geometry (the last CARTESIAN COORDINATES block
// before it) and the number of occupied levels. Blocks of up to eight
// orbitals, headed "Root No." with absolute orbital numbers, then a line of
// symmetry labels, a line of eigenvalues and one row per atomic orbital:
//
//   "  Px  C    1   -0.0964   -0.0307 ..."   (label, element, atom, coefficients)
//
// Without ALLVEC, MOPAC prints only a window of orbitals; the result says
// which. The .out names no Slater exponents nor principal quantum numbers:
// they stay 0. On failure the result is a message for the user that names the
// file, and the line where the fault was found.
std::variant<MopacOrbitals, std::string> readMopacOut(std::string_view text, const std::string& fileName);

} // namespace orbiscribe
