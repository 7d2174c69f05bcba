/*
 * Describes ".aux" input, which goes through the read slot rather than readGaussian and also
 * raises ownExponents, a flag set beside spinSets before returning.
 */
#include "inputs/InputFormat.h"
#include "inputs/MopacAuxReader.h"

namespace orbiscribe {

InputFormat mopacAuxFormat()
{
    InputFormat format;
    format.name = "mopac-aux";
    format.endings = {".aux"};
    format.description = "MOPAC 2016+ auxiliary file (AUX(MOS=99999))";
    format.windowFilter = "MOPAC 2016+ output";
    format.layout = InputLayout::MopacAux;
    format.ownExponents = true;
    format.spinSets = true;
    format.read = readMopacAux;
    return format;
}

} // namespace orbiscribe
