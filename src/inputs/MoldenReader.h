#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads a Molden file: [Molden Format], [Title], [Atoms] in Angs or AU (with
// or without parentheses), [GTO] (shells s, p, sp, d, f, g, h, i; an exponent scale
// factor of 0, as some writers give, counts as 1), the flags [5D] and [5D7F]
// (spherical d and f), [5D10F] (spherical d), [7F] (spherical f), [9G]
// (spherical g), [11H] (spherical h and i; also implied by [9G] or [5D7F],
// and by the function numbers under [MO]) anywhere in the file, and [MO] with Sym=, Ene=, Spin= and
// Occup= before each orbital's coefficients, which may be listed sparsely.
// A title naming orca_2mkl or a [Program] ORCA line names the writer
// (GaussianOrbitals::writer). Other sections are passed over; [STO] (Slater functions) is refused.
// Blank lines are allowed anywhere, numbers may carry D exponents.
//
// Orbitals are numbered by ascending energy within each spin set (files may
// list them irrep by irrep), the HOMO is the highest with an occupation of at
// least 1/2. On failure the result names the file, the line and what was
// expected there.
std::variant<GaussianOrbitals, std::string> readMolden(std::string_view text, const std::string& fileName);

// Whether the text is a Molden file: its first line with text is [Molden Format].
bool looksLikeMolden(std::string_view text);

} // namespace orbiscribe
