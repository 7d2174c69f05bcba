/*
 * Describes Molden input, listing the two-part ending ".molden.input" beside ".molden", and binds
 * the layout to readMolden through the readGaussian slot with spin sets enabled.
 */
#include "inputs/InputFormat.h"
#include "inputs/MoldenReader.h"

namespace orbiscribe {

InputFormat moldenFormat()
{
    InputFormat format;
    format.name = "molden";
    format.endings = {".molden", ".molden.input"};
    format.description = "Molden file of Gaussian-type orbitals (Psi4, ORCA, xtb, NWChem, Molpro, PySCF, ...)";
    format.windowFilter = "Molden file";
    format.layout = InputLayout::Molden;
    format.spinSets = true;
    format.readGaussian = readMolden;
    return format;
}

} // namespace orbiscribe
