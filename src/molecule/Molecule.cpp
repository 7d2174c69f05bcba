/*
 * Stores a private copy of the element table and reports atom positions in current units.
 */
#include "molecule/Molecule.h"

namespace orbiscribe {

Molecule::Molecule(const BasisParameters& table)
    : basis(table)
{
}

void Molecule::atomPosition(std::int16_t index, float& x, float& y, float& z) const
{
    x = atomX[index];
    y = atomY[index];
    z = atomZ[index];
}

} // namespace orbiscribe
