#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads an AIM wavefunction file (.wfn, the fixed layout that Gaussian,
// ORCA, Psi4, Multiwfn and many others write): a title; "GAUSSIAN  n MOL
// ORBITALS  n PRIMITIVES  n NUCLEI"; one line per nucleus "name  number
// (CENTRE n)  x y z  CHARGE = q" in bohr (charge 0: a ghost); the lines
// CENTRE ASSIGNMENTS, TYPE ASSIGNMENTS (columns of three characters, which
// may run together) and EXPONENTS; per orbital "MO n ... OCC NO = q ORB.
// ENERGY = e" and its coefficients over the primitives; END DATA. Type
// numbers as in AimWavefunction.h. An unrestricted run lists its alpha
// orbitals, then its beta ones, all with occupations of at most 1: the beta
// set starts where the energies fall back. On failure the result names the
// file, the line and what was expected there.
std::variant<GaussianOrbitals, std::string> readWfn(std::string_view text, const std::string& fileName);

// Whether the text is a .wfn file: its second line counts "MOL ORBITALS"
// and "PRIMITIVES".
bool looksLikeWfn(std::string_view text);

} // namespace orbiscribe
