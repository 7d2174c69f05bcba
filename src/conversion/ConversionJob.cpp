#include "conversion/ConversionJob.h"

#include "molecule/FrontierOrbitals.h"
#include "molecule/Molecule.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/LscriptWriter.h"
#include "outputs/PovSceneWriter.h"
#include "surface/GridBounds.h"

#include <memory>

namespace orbiscribe {

namespace {

// Thrown from the progress callback when the host asks to stop, and caught
// by the job once the file is closed.
struct StopRequest {};

} // namespace

ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host)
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

    // The molecule is large (fixed-capacity arrays) and lives for this call
    // only; the file below is closed and released before it on every way out.
    const auto molecule = std::make_unique<Molecule>(host.parametersFileName(), host);
    if (!molecule->readMopacOutput(inputPath, static_cast<std::int16_t>(settings.moNumber))) {
        host.showError(inputFileErrorMessage);
        settings.inputChosen = false;
        return ConversionOutcome::Failed;
    }
    molecule->setScale(static_cast<float>(settings.scale));
    molecule->setCutoff(settings.cutoff);

    TextFileWriter output(settings.outputFileName);
    if (!output.isOpen()) {
        host.showError(cannotOpenOutputMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const GridBounds bounds = computeGridBounds(*molecule, settings.scale);
    const ProgressCallback progress = [&host](int percent) {
        host.setProgress(percent);
        if (percent < 100 && host.stopRequested())
            throw StopRequest{};
    };
    try {
        if (settings.outputKind == OutputKind::PovRay)
            writePovRayScene(output.stream(), *molecule, settings, bounds, progress);
        else
            writeLscriptScene(output.stream(), *molecule, settings, bounds, progress);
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
