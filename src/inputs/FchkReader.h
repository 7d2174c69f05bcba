#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads a formatted checkpoint (.fchk): the title (first line), the atoms
// (Atomic numbers, Current cartesian coordinates in bohr), the basis (Shell
// types: 0 s, 1 p, -1 sp, 2 to 4 Cartesian d to g, -2 to -4 spherical;
// Number of primitives per shell, Shell to atom map, Primitive exponents,
// Contraction coefficients, P(S=P) Contraction coefficients for sp shells),
// the orbitals (Alpha and Beta Orbital Energies and MO coefficients) and the
// electron counts, which give each set's HOMO. Every entry is a line
// "name  type  value" or "name  type  N=  count" followed by `count` values;
// entries the reader does not need are passed over. On failure the result
// names the file, the line and what was expected there.
std::variant<GaussianOrbitals, std::string> readFchk(std::string_view text, const std::string& fileName);

// Whether the text is a formatted checkpoint: its third line is an integer
// entry (usually "Number of atoms  I  N").
bool looksLikeFchk(std::string_view text);

} // namespace orbiscribe
