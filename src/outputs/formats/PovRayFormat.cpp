/*
 * Fills in the OutputFormat record for .pov scenes, which has two writing routes: one from the
 * molecule and bounds to an open stream, the other from a finished OrbitalSurface to a named file.
 */
#include "outputs/FramedSceneWriter.h"
#include "outputs/OutputFormat.h"
#include "outputs/PictureRendering.h"
#include "outputs/PovSceneWriter.h"

namespace orbiscribe {

OutputFormat povRayFormat()
{
    OutputFormat format;
    format.name = "pov";
    format.endings = {".pov"};
    format.description = "POV-Ray scene";
    format.opensIn = "POV-Ray";
    format.windowFilter = "POV-Ray Scene File";
    format.defaultSurface = SurfaceStyle::Classic;
    format.crLfText = true;
    format.keepsClassicBox = true;
    format.emptyMeshRefused = true;
    format.writeWhileWalking = [](const StreamedOutput& output) {
        return writePovRayScene(output.out, output.molecule, output.settings, output.bounds, output.progress);
    };
    // This route gets no stream, so settings.outputFileName must hold the target path. The unnamed
    // flag and callback are ignored.
    format.writeWholeSurface = [](const OrbitalModel& molecule, const OrbitalSurface& surface,
                                  const OutputSettings& settings, bool, const std::function<bool()>&) {
        return writeFramedSceneFile(settings.outputFileName, molecule, surface, settings);
    };
    return format;
}

} // namespace orbiscribe
