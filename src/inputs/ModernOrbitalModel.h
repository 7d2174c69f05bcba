#pragma once

#include "inputs/MopacOrbitals.h"
#include "orbital/OrbitalModel.h"

#include <string>
#include <variant>

namespace orbiscribe {

class BasisParameters;
class WarningSink;

// The general model of orbital `moNumber` (absolute) of the chosen spin set
// of a MOPAC 2016+ file, in Angstrom (not yet scaled).
//
// Exponents: from `parameters` when given (its table then is the scene's
// element table, as for classic files: one shell a 1s function, two shells
// 2s and 2p); otherwise from the built-in table of the file's method. A .aux
// brings its own exponents: the table's are used where they agree with the
// printed digits (they carry more of them), the file's where the table has
// no entry. Without parameters the element table holds H, C, N, O first,
// then the molecule's other elements in order of first appearance.
//
// An exponent the file brings itself that lies far outside those of every
// method is used, with a warning to `warnings`; one too large to evaluate is
// refused. The error names the file, the orbital, the element or the method
// at fault.
std::variant<OrbitalModel, std::string> buildOrbitalModel(const MopacOrbitals& file, const std::string& fileName,
                                                         int moNumber, Spin spin,
                                                         const BasisParameters* parameters,
                                                         WarningSink* warnings = nullptr);

} // namespace orbiscribe
