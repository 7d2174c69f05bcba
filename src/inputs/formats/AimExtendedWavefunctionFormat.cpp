/*
 * Describes ".wfx" input: readWfx goes in the readGaussian slot, and the spin-set flag is raised
 * because it is not set by default here.
 */
#include "inputs/InputFormat.h"
#include "inputs/WfxReader.h"

namespace orbiscribe {

InputFormat aimExtendedWavefunctionFormat()
{
    InputFormat format;
    format.name = "wfx";
    format.endings = {".wfx"};
    format.description = "AIM extended wavefunction file (Gaussian, ORCA, Multiwfn, ...)";
    format.windowFilter = "AIM wavefunction";
    format.layout = InputLayout::Wfx;
    format.spinSets = true;
    format.readGaussian = readWfx;
    return format;
}

} // namespace orbiscribe
