#include "outputs/CubeWriter.h"
#include "outputs/OutputFormat.h"

#include "orbital/OrbitalModel.h"

namespace orbiscribe {

OutputFormat cubeFormat()
{
    OutputFormat format;
    format.name = "cube";
    format.endings = {".cube"};
    format.description = "Gaussian cube";
    format.details = "psi in bohr^-3/2 on the conversion's lattice (`--scale` points per Angstrom, the box grown until "
                     "\\|psi\\| stays below a tenth of the threshold on its faces; a cube read in keeps its own "
                     "points; a density's cube 16 points per Angstrom), "
                     "the atoms, the orbital number";
    format.opensIn = "VMD, ChimeraX, Jmol, Avogadro, Open Babel";
    format.holdsValues = true;
    format.exampleOptions = "--scale 8";
    format.writeWhileWalking = [](const StreamedOutput& output) {
        // A cube read in keeps its own points unless a lattice was asked for.
        if (!output.settings.scaleChosen && holdsOnlySamples(output.molecule))
            writeSampledCube(output.out, output.molecule, output.settings.scale, output.describe());
        else
            writeCube(output.out, output.molecule, output.bounds, output.settings.scale, output.describe(),
                      output.progress, output.settings.threads);
        output.progress(100);
        // A cube holds values, not a surface: it is never empty.
        return SurfaceSummary{1, 0.0f};
    };
    return format;
}

} // namespace orbiscribe
