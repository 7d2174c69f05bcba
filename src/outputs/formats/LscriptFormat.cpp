/*
 * Fills in the OutputFormat record for .ls scripts, with the classic surface as default and CR LF
 * text.
 */
#include "outputs/LscriptWriter.h"
#include "outputs/OutputFormat.h"

namespace orbiscribe {

OutputFormat lscriptFormat()
{
    OutputFormat format;
    format.name = "ls";
    format.endings = {".ls"};
    format.description = "LightWave Modeler LScript";
    format.opensIn = "LightWave Modeler";
    format.windowFilter = "LScript";
    format.defaultSurface = SurfaceStyle::Classic;
    format.smoothSurface = false;
    format.crLfText = true;
    format.keepsClassicBox = true;
    // No MeshScene here: writeLscriptScene takes the molecule, settings and bounds itself, and its
    // result is returned unchanged.
    format.writeWhileWalking = [](const StreamedOutput& output) {
        return writeLscriptScene(output.out, output.molecule, output.settings, output.bounds, output.progress);
    };
    return format;
}

} // namespace orbiscribe
