#include "conversion/ConversionJob.h"

#include "inputs/InputDocument.h"
#include "molecule/FrontierOrbitals.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/LscriptWriter.h"
#include "outputs/PictureRendering.h"
#include "outputs/PovSceneWriter.h"
#include "surface/ClassicSurfaceCollection.h"
#include "surface/GridBounds.h"
#include "surface/SmoothSurfaceExtraction.h"

#include <memory>
#include <variant>

namespace orbiscribe {

namespace {

// Thrown from the progress callback when the host asks to stop, and caught
// by the job once the file is closed.
struct StopRequest {};

// A picture, or the framed scene of a .pov asked for with the smooth
// surface: the whole surface is extracted first, then written at once.
ConversionOutcome runFramedConversion(ConversionSettings& settings, ConversionHost& host, const OrbitalModel& molecule)
{
    const GridBounds bounds = computeGridBounds(molecule, settings.scale);
    const ProgressCallback progress = [&host](int percent) {
        host.setProgress(percent);
        if (percent < 100 && host.stopRequested())
            throw StopRequest{};
    };
    OrbitalSurface surface;
    try {
        surface = usesSmoothSurface(settings) ? extractSmoothSurface(molecule, settings, bounds, progress)
                                              : collectClassicSurface(molecule, settings, bounds, progress);
    } catch (const StopRequest&) {
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }
    host.setProgress(100);
    const std::string error = settings.outputKind == OutputKind::Png
                                  ? renderPicture(molecule, surface, settings, host.showsRenderProgress())
                                  : writeFramedSceneFile(settings.outputFileName, molecule, surface, settings);
    host.setProgress(0);
    if (!error.empty()) {
        host.showError(error);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    host.setCalculateEnabled(true);
    return ConversionOutcome::Done;
}

} // namespace

ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host)
{
    return runConversion(settings, host, nullptr);
}

ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host, const InputDocument* input)
{
    host.setCalculateEnabled(false);

    if (host.outputDialogFileName().empty()) {
        host.showError(noOutputFileMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const std::string inputPath = host.inputFileName();
    if (inputPath.empty()) {
        host.showError(noInputFileMessage);
        settings.inputChosen = false;
        return ConversionOutcome::Failed;
    }

    InputDocument opened;
    if (!input) {
        opened = openInputDocument(inputPath);
        input = &opened;
    }
    const ParameterChoice parameters{host.parametersFileName(), host.parametersChosen()};
    auto loaded = loadOrbitalModel(*input, settings.moNumber, settings.spin, parameters, host);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        host.showError(*error);
        settings.inputChosen = false;
        return ConversionOutcome::Failed;
    }
    // The file below is closed and released before the model on every way out.
    OrbitalModel& molecule = std::get<OrbitalModel>(loaded);
    molecule.setScale(static_cast<float>(settings.scale));
    molecule.setCutoff(settings.cutoff);
    if (settings.outputKind == OutputKind::Png ||
        (settings.outputKind == OutputKind::PovRay && usesSmoothSurface(settings)))
        return runFramedConversion(settings, host, molecule);

    TextFileWriter output(settings.outputFileName);
    if (!output.isOpen()) {
        host.showError(cannotOpenOutputMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const GridBounds bounds = computeGridBounds(molecule, settings.scale);
    const ProgressCallback progress = [&host](int percent) {
        host.setProgress(percent);
        if (percent < 100 && host.stopRequested())
            throw StopRequest{};
    };
    try {
        if (settings.outputKind == OutputKind::PovRay)
            writePovRayScene(output.stream(), molecule, settings, bounds, progress);
        else
            writeLscriptScene(output.stream(), molecule, settings, bounds, progress);
    } catch (const StopRequest&) {
        output.close();
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }

    // A scene that could not be written whole (a full disk, say) must not be
    // taken for a finished one.
    if (!output.close()) {
        host.showError(cannotWriteOutputMessage);
        settings.outputChosen = false;
        host.setProgress(0);
        return ConversionOutcome::Failed;
    }
    host.setProgress(0);
    host.setCalculateEnabled(true);
    return ConversionOutcome::Done;
}

} // namespace orbiscribe
