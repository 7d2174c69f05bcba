#include "molecule/Molecule.h"

namespace orbiscribe {

Molecule::Molecule(const std::string& parameterPath, WarningSink& warnings)
    : basis(parameterPath, warnings)
{
}

void Molecule::atomPosition(std::int16_t index, float& x, float& y, float& z) const
{
    x = atomX[index];
    y = atomY[index];
    z = atomZ[index];
}

} // namespace orbiscribe
