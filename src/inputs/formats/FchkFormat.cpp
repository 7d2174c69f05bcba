/*
 * Describes formatted checkpoint input under two equivalent endings, binding the Fchk layout to
 * readFchk through the readGaussian slot with spin sets enabled.
 */
#include "inputs/FchkReader.h"
#include "inputs/InputFormat.h"

namespace orbiscribe {

InputFormat formattedCheckpointFormat()
{
    InputFormat format;
    format.name = "fchk";
    format.endings = {".fchk", ".fch"};
    format.description = "formatted checkpoint (Gaussian, Psi4, Q-Chem)";
    format.windowFilter = "Formatted checkpoint";
    format.layout = InputLayout::Fchk;
    format.spinSets = true;
    format.readGaussian = readFchk;
    return format;
}

} // namespace orbiscribe
