#pragma once

#include "orbital/OrbitalModel.h"

namespace orbiscribe {

class Molecule;

// The general model of a classic molecule, in the state the molecule is in
// (read, and possibly scaled and cut off): the same atoms, the same element
// table, and values equal bit for bit to Molecule::valueAt.
OrbitalModel toOrbitalModel(const Molecule& molecule);

} // namespace orbiscribe
