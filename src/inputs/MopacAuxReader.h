#pragma once

#include "inputs/MopacOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads the .aux file of MOPAC 2016 and later (keyword AUX). Key lines start
// with one blank: scalars " KEY=value", arrays " KEY[count]=" or
// " KEY:UNITS[count]=" followed by count words on the next lines, where lines
// starting with "#" are comments. The reader takes the atoms (ATOM_EL), the
// final geometry (the last ATOM_X_OPT), the basis (AO_ATOMINDEX, ATOM_SYMTYPE,
// AO_ZETA, ATOM_PQN) and the orbitals SET_OF_MOS lo..hi (EIGENVECTORS, all
// coefficients of one orbital after the other, EIGENVALUES,
// MOLECULAR_ORBITAL_OCCUPANCIES), or their ALPHA_ and BETA_ forms of a UHF
// run. Numbers are read without the user's locale, with Fortran D exponents,
// at any PRECISION. The count in brackets is checked against the words the
// file really holds before anything is kept. On failure the result is a
// message for the user that names the file and, where one is at fault, the
// line.
std::variant<MopacOrbitals, std::string> readMopacAux(std::string_view text, const std::string& fileName);

} // namespace orbiscribe
