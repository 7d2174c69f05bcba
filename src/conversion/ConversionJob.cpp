#include "conversion/ConversionJob.h"

#include "inputs/InputDocument.h"
#include "inputs/OrbitalFacts.h"
#include "molecule/FrontierOrbitals.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/CubeWriter.h"
#include "outputs/GltfWriter.h"
#include "outputs/LscriptWriter.h"
#include "outputs/ObjWriter.h"
#include "outputs/PlyWriter.h"
#include "outputs/PovSceneWriter.h"
#include "surface/ClassicLobes.h"
#include "surface/GridBounds.h"

#include <filesystem>

#include <memory>
#include <variant>

namespace orbiscribe {

namespace {

// Thrown from the progress callback when the host asks to stop, and caught
// by the job once the file is closed.
struct StopRequest {};

OrbitalDescription describeOrbital(const InputDocument& input, const ConversionSettings& settings)
{
    const OrbitalFacts facts = orbitalFacts(input, settings.moNumber, settings.spin);
    OrbitalDescription description;
    description.inputFile = std::filesystem::path(input.displayName()).filename().string();
    description.moNumber = settings.moNumber;
    description.label = facts.label;
    description.energyEv = facts.energyEv;
    description.threshold = settings.threshold;
    description.method = facts.method;
    return description;
}

// The two lobes in grid units, extracted in the settings' style.
OrbitalSurface extractLobes(const OrbitalModel& molecule, const ConversionSettings& settings, const GridBounds& bounds,
                            const ProgressCallback& progress)
{
    // The smooth extraction joins here; until then both styles walk the classic lattice.
    return extractClassicLobes(molecule, settings, bounds, progress);
}

// Writes a mesh format or the cube to `out`, and `materials` for OBJ.
void writeExchangeFormat(std::ostream& out, std::ostream* materials, const OrbitalModel& molecule,
                         const ConversionSettings& settings, const GridBounds& bounds,
                         const OrbitalDescription& description, const ProgressCallback& progress)
{
    if (settings.outputKind == OutputKind::Cube) {
        writeCube(out, molecule, bounds, settings.scale, description, progress);
        progress(100);
        return;
    }
    const MeshScene scene =
        makeMeshScene(extractLobes(molecule, settings, bounds, progress), molecule, settings, description);
    switch (settings.outputKind) {
    case OutputKind::Gltf:
        writeGltf(out, scene);
        break;
    case OutputKind::Obj:
        writeMtl(*materials, scene);
        writeObj(out, scene, std::filesystem::path(companionMaterialPath(settings.outputFileName)).filename().string());
        break;
    default:
        writePly(out, scene);
        break;
    }
    progress(100);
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

    TextFileWriter output(settings.outputFileName);
    // OBJ keeps its materials in a second file beside it.
    std::unique_ptr<TextFileWriter> materials;
    if (settings.outputKind == OutputKind::Obj)
        materials = std::make_unique<TextFileWriter>(companionMaterialPath(settings.outputFileName));
    if (!output.isOpen() || (materials && !materials->isOpen())) {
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
        switch (settings.outputKind) {
        case OutputKind::PovRay:
            writePovRayScene(output.stream(), molecule, settings, bounds, progress);
            break;
        case OutputKind::Gltf:
        case OutputKind::Obj:
        case OutputKind::Ply:
        case OutputKind::Cube:
            writeExchangeFormat(output.plainStream(), materials ? &materials->plainStream() : nullptr, molecule,
                                settings, bounds, describeOrbital(*input, settings), progress);
            break;
        case OutputKind::LScript:
        default:
            writeLscriptScene(output.stream(), molecule, settings, bounds, progress);
            break;
        }
    } catch (const StopRequest&) {
        if (materials)
            materials->close();
        output.close();
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }

    // A scene that could not be written whole (a full disk, say) must not be
    // taken for a finished one.
    const bool materialsWritten = !materials || materials->close();
    if (!output.close() || !materialsWritten) {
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
