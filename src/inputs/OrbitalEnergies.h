#pragma once

#include "inputs/InputDocument.h"
#include "inputs/Spin.h"

#include <optional>

namespace orbiscribe {

// The energy in eV of orbital `mo` as the document prints it: for a MOPAC
// 2016+ file its eigenvalues, for a classic file the eigenvalue line under
// the orbital's ROOT NO. heading. Nothing where the file holds none.
std::optional<double> orbitalEnergy(const InputDocument& document, int mo, Spin spin);

} // namespace orbiscribe
