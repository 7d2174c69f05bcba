/*
 * Describes cube input under two file endings, with readCube in the readGaussian slot although the
 * layout holds sampled orbitals; spinSets keeps its default.
 */
#include "inputs/CubeReader.h"
#include "inputs/InputFormat.h"

namespace orbiscribe {

InputFormat cubeFileFormat()
{
    InputFormat format;
    format.name = "cube-orbitals";
    format.endings = {".cube", ".cub"};
    format.description = "cube file of one or more orbitals (cubegen, Psi4 cubeprop, ...)";
    format.windowFilter = "Cube file";
    format.layout = InputLayout::Cube;
    format.readGaussian = readCube;
    return format;
}

} // namespace orbiscribe
