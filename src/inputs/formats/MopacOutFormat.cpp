/*
 * Describes ".out" input, placing readMopacOut in the read slot instead of readGaussian; spinSets
 * is raised while ownExponents keeps its default.
 */
#include "inputs/InputFormat.h"
#include "inputs/MopacOutReader.h"

namespace orbiscribe {

InputFormat mopacOutFormat()
{
    InputFormat format;
    format.name = "mopac-out";
    format.endings = {".out"};
    format.description = "MOPAC 2016+ output (VECTORS ALLVEC)";
    format.windowFilter = "MOPAC 2016+ output";
    format.layout = InputLayout::MopacOut;
    format.spinSets = true;
    format.read = readMopacOut;
    return format;
}

} // namespace orbiscribe
