/*
 * Describes ".mkl" input, binding the Mkl layout to readMkl through the readGaussian slot and
 * turning the spin-set flag on.
 */
#include "inputs/InputFormat.h"
#include "inputs/MklReader.h"

namespace orbiscribe {

InputFormat molekelFormat()
{
    InputFormat format;
    format.name = "mkl";
    format.endings = {".mkl"};
    format.description = "Molekel file of Gaussian-type orbitals (ORCA's orca_2mkl)";
    format.windowFilter = "Molekel file";
    format.layout = InputLayout::Mkl;
    format.spinSets = true;
    format.readGaussian = readMkl;
    return format;
}

} // namespace orbiscribe
