/*
 * Describes ".wfn" input, pairing the Wfn layout with readWfn in the readGaussian slot and raising
 * the spin-set flag; other fields keep their defaults.
 */
#include "inputs/InputFormat.h"
#include "inputs/WfnReader.h"

namespace orbiscribe {

InputFormat aimWavefunctionFormat()
{
    InputFormat format;
    format.name = "wfn";
    format.endings = {".wfn"};
    format.description = "AIM wavefunction file (Gaussian, ORCA, Psi4, Multiwfn, ...)";
    format.windowFilter = "AIM wavefunction";
    format.layout = InputLayout::Wfn;
    format.spinSets = true;
    format.readGaussian = readWfn;
    return format;
}

} // namespace orbiscribe
