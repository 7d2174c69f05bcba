#include "conversion/ConversionJob.h"

#include "conversion/WrittenFiles.h"

#include "inputs/DensityLoading.h"
#include "inputs/InputDocument.h"
#include "inputs/OrbitalFacts.h"
#include "inputs/FrontierOrbitals.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/CubeWriter.h"
#include "outputs/OutputFormat.h"
#include "outputs/ViewFrame.h"
#include "surface/EnclosedFraction.h"
#include "surface/GridBounds.h"
#include "surface/LatticeLimits.h"
#include "surface/SampledSurfaceExtraction.h"
#include "surface/SurfaceBox.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <variant>

namespace orbiscribe {

std::string orbitalTitle(const InputDocument& input, const std::string& chosen)
{
    if (!chosen.empty())
        return chosen;
    if (!input.title().empty())
        return input.title();
    return std::filesystem::path(input.displayName()).filename().string();
}

namespace {

// Thrown from the progress callback when the host asks to stop, and caught
// by the job once the file is closed.
struct StopRequest {};

// Seven significant digits, locale-free.
std::string numberText(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    return std::string(text, result.ptr);
}

// The warning for a scene without a single triangle, or empty when it has some.
std::string emptySurfaceWarning(const SurfaceSummary& summary, const ConversionSettings& settings)
{
    if (summary.triangleCount > 0)
        return {};
    const std::string field = settings.density != DensityKind::None ? "|rho|" : "|psi|";
    std::string message = "The surface has no triangle: " + field + " never crosses the threshold " +
                          numberText(settings.threshold) + " on the lattice (the largest " + field + " there is " +
                          numberText(summary.largestMagnitude) + ").";
    if (settings.outputFormat->emptyMeshRefused)
        message += " POV-Ray will refuse the scene's empty mesh.";
    return message;
}

OrbitalDescription describeOrbital(const InputDocument& input, const ConversionSettings& settings)
{
    OrbitalDescription description;
    if (settings.density != DensityKind::None) {
        description.inputFile = std::filesystem::path(input.displayName()).filename().string();
        description.density = densityName(settings.density);
        description.label = description.density;
        description.threshold = settings.threshold;
        description.method = orbitalFacts(input, 1, Spin::Alpha).method;
        description.title = !input.title().empty() ? input.title() : description.inputFile;
        return description;
    }
    const OrbitalFacts facts = orbitalFacts(input, settings.moNumber, settings.spin);
    description.inputFile = std::filesystem::path(input.displayName()).filename().string();
    description.moNumber = settings.moNumber;
    description.label = facts.label;
    description.occupation = facts.occupation;
    description.energyEv = facts.energyEv;
    description.threshold = settings.threshold;
    description.method = facts.method;
    description.symmetry = facts.symmetry;
    if (input.unrestricted())
        description.spin = settings.spin == Spin::Beta ? "beta" : "alpha";
    description.title = orbitalTitle(input, settings.title);
    return description;
}

// A picture, or the framed scene of a .pov asked for with the smooth
// surface: the whole surface is extracted first, then written at once.
ConversionOutcome runFramedConversion(ConversionSettings& settings, ConversionHost& host, const OrbitalModel& molecule,
                                      const GridBounds& bounds, const OrbitalDescription& description)
{
    // The smooth surface keeps an index slot per point of a plane, edge axis
    // and lobe on each thread, 40 bytes a point: a plane beyond this would
    // take gigabytes.
    constexpr long long largestSmoothPlane = 1LL << 25;
    const long long planePoints = (static_cast<long long>(bounds.xHigh) - bounds.xLow + 3) *
                                  (static_cast<long long>(bounds.yHigh) - bounds.yLow + 3);
    if (settings.surfaceStyle == SurfaceStyle::Smooth && planePoints > largestSmoothPlane) {
        host.showError("A lattice plane of " + std::to_string(planePoints) +
                       " points is too large for the smooth surface; lower --scale or use --surface classic.");
        host.setCalculateEnabled(true);
        return ConversionOutcome::Failed;
    }
    const ProgressCallback progress = [&host](int percent) {
        host.setProgress(percent);
        if (percent < 100 && host.stopRequested())
            throw StopRequest{};
    };
    OrbitalSurface surface;
    SurfaceSummary summary;
    try {
        surface = extractLobes(molecule, settings, bounds, progress, summary);
    } catch (const StopRequest&) {
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }
    host.setProgress(100);
    const OutputFormat& format = *settings.outputFormat;
    if (format.picture || format.writeRun) {
        HeldPicture held{molecule, std::move(surface), settings, description};
        held.settings.picture.sceneComment = describeInOneLine(description);
        if (host.holdPicture(held)) {
            host.setProgress(0);
            if (summary.triangleCount == 0)
                host.showWarning(emptySurfaceWarning(summary, settings));
            host.setCalculateEnabled(true);
            return ConversionOutcome::Done;
        }
        surface = std::move(held.surface);
    }
    // This picture's own look: the settings (the window's) keep their opacity.
    OutputSettings shown = settings;
    shown.picture.sceneComment = describeInOneLine(description);
    if (format.picture)
        if (const std::string warning = keepStructureInView(molecule, surface, shown); !warning.empty())
            host.showWarning(warning);
    const auto stopRequested = [&host] { return host.stopRequested(); };
    const std::string error =
        format.writeRun
            ? format.writeRun(settings.outputFileName, {RunOrbital{&molecule, &surface, description}}, settings)
            : format.writeWholeSurface(molecule, surface, shown, host.showsRenderProgress(), stopRequested);
    host.setProgress(0);
    // Stopped while POV-Ray rendered: it is ended and its folder removed.
    if (!error.empty() && settings.outputFormat->picture && host.stopRequested()) {
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }
    if (!error.empty()) {
        host.showError(error);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    if (summary.triangleCount == 0) {
        const std::string field = settings.density != DensityKind::None ? "|rho|" : "|psi|";
        host.showWarning("The surface has no triangle: " + field + " never crosses the threshold " +
                         numberText(settings.threshold) + " on the lattice (the largest " + field + " there is " +
                         numberText(summary.largestMagnitude) + ").");
    }
    host.setCalculateEnabled(true);
    return ConversionOutcome::Done;
}

// Grows the box of every output but the classic scenes (whose bytes stay)
// until no lobe can meet its faces: for a volume of values (the cube), until
// |psi| stays below a tenth of the threshold there, so that lower levels can
// be drawn from it. Returns a warning when the point limit stops it first.
std::string holdWholeSurface(const OrbitalModel& molecule, const ConversionSettings& settings,
                             const OutputFormat& format, GridBounds& bounds)
{
    if (format.keepsClassicBox && settings.surfaceStyle == SurfaceStyle::Classic)
        return {};
    // A cube read in and written out or drawn on its own points has no lattice to grow.
    if ((format.holdsValues && !settings.scaleChosen && holdsOnlySamples(molecule)) ||
        drawsOnOwnSamples(molecule, settings))
        return {};
    const bool values = format.holdsValues;
    const double level = static_cast<double>(settings.threshold) * (values ? 0.1 : 1.0);
    const HoldingBox holding = growToHoldLevel(molecule, bounds, level, settings.maxLatticePoints);
    bounds = holding.bounds;
    if (holding.proven)
        return {};
    return "The lattice cannot be grown to hold every point where |psi| reaches " + numberText(float(level)) +
           " within the limit of " + std::to_string(settings.maxLatticePoints) +
           " points; " + (values ? "the cube may cut them off" : "lobes may be cut flat") +
           " at its faces. Raise --max-points or lower --scale.";
}

// The threshold that encloses settings.enclose of |psi|^2 (or of the
// density), from the values on the conversion's lattice grown until they fall
// below a level that leaves out a negligible part: the message to print.
std::string chooseEnclosingThreshold(const OrbitalModel& molecule, ConversionSettings& settings,
                                     const GridBounds& bounds)
{
    // |psi| 1e-3 bohr^-3/2 (|psi|^2 1e-6), rho 1e-4 e/bohr^3: beyond these the
    // remainder is a fraction of a percent, below the error stated.
    const double level = molecule.isDensity() ? 1e-4 : 1e-3;
    const GridBounds sampled = growToHoldLevel(molecule, bounds, level, settings.maxLatticePoints).bounds;
    const double step = 1.0 / (static_cast<double>(settings.scale) * 0.529177210903);
    const EnclosingThreshold chosen = enclosingThreshold(molecule, sampled, settings.enclose, step * step * step);
    const std::string what = molecule.isDensity() ? "of the density" : "of |psi|^2";
    const auto percent = [](double fraction) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 100.0 * fraction);
        return std::string(text);
    };
    if (!(chosen.threshold > 0.0))
        return "--enclose: the lattice holds no value to enclose; the threshold stays " + numberText(settings.threshold) +
               ".";
    settings.threshold = static_cast<float>(chosen.threshold);
    const std::string surfaceLevel = (molecule.isDensity() ? "rho = " : "|psi| = ") + numberText(settings.threshold);
    if (!settings.picture.caption.empty())
        settings.picture.caption += "  " + surfaceLevel + " (" + percent(chosen.fraction) + "%)";
    return "--enclose " + numberText(static_cast<float>(settings.enclose)) + ": threshold " + surfaceLevel + " encloses " +
           percent(chosen.fraction) + "% " + what + " on the lattice, within " + percent(chosen.error) +
           " points (the lattice of every second point differs by that much); the lattice holds " +
           numberText(static_cast<float>(chosen.latticeTotal)) + (molecule.isDensity() ? " electrons." : " of |psi|^2.");
}

} // namespace

ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host)
{
    return runConversion(settings, host, nullptr);
}

static ConversionOutcome convert(ConversionSettings& settings, ConversionHost& host, const InputDocument* input)
{
    host.setCalculateEnabled(false);

    if (host.outputDialogFileName().empty()) {
        host.showError(noOutputFileMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    if (!settings.outputFormat) {
        host.showError(noOutputFormatMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const OutputFormat& format = *settings.outputFormat;
    if (const std::string unavailable = format.unavailable ? format.unavailable() : ""; !unavailable.empty()) {
        host.showError(unavailable);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const std::string inputPath = host.inputFileName();
    if (inputPath.empty()) {
        host.showError(noInputFileMessage);
        settings.inputChosen = false;
        return ConversionOutcome::Failed;
    }
    // Compared as files, before anything is opened: truncating the output
    // must never destroy the MOPAC output or the parameters.
    // Every file the job writes counts: an OBJ's materials, a kept scene.
    const std::string clash =
        findWrittenFileClash(filesWrittenBy(settings), inputPath, host.parametersFileName());
    if (!clash.empty()) {
        host.showError(clash);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }

    InputDocument opened;
    if (!input) {
        opened = openInputDocument(inputPath);
        input = &opened;
    }
    const ParameterChoice parameters{host.parametersFileName(), host.parametersChosen()};
    auto loaded = settings.density != DensityKind::None
                      ? loadDensityModel(*input, settings.density, parameters, host)
                      : loadOrbitalModel(*input, settings.moNumber, settings.spin, parameters, host);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        host.showError(*error);
        settings.inputChosen = false;
        return ConversionOutcome::Failed;
    }
    // The file below is closed and released before the model on every way out.
    OrbitalModel& molecule = std::get<OrbitalModel>(loaded);
    // A picture without a chosen scale: a lattice fine for its size.
    if (settings.scale == 0)
        settings.scale = pictureLatticeScale(molecule, settings.picture, settings.maxLatticePoints);
    // A density's cube is summed for its electrons, and the core cusps decide
    // the sum: water's total density adds up to 9.78 electrons on the default
    // 4 points per Angstrom, 9.995 on 16, NO2's to 27.8 and 23.00 of 23.
    if (format.holdsValues && molecule.isDensity() && !settings.scaleChosen)
        // 16 points per Angstrom, or fewer (never below 4) to keep the cube
        // within 16 million points (some 200 MB of text) and the lattice
        // limit; the box grows some 2 Angstrom beyond the atoms.
        settings.scale = scaleWithinPoints(molecule, 2.0, 16, 4, std::min<std::uint64_t>(settings.maxLatticePoints, 16'000'000));
    molecule.setScale(static_cast<float>(settings.scale));
    // The classic walk's cutoff is part of its scenes' bytes; a smooth
    // surface cut where a far atom's reach ends would show a crease there.
    if (settings.cutoffGiven || settings.surfaceStyle == SurfaceStyle::Classic)
        molecule.setCutoff(settings.cutoff);
    else
        molecule.setCutoffFromReach();

    // A far-flung coordinate must not start a walk of hours: refused here,
    // with the atom named. The settings can be changed and tried again.
    const std::vector<LatticeAtom> atoms = latticeAtoms(molecule);
    std::string latticeProblem = checkGridCoordinates(atoms, settings.scale);
    GridBounds bounds = computeGridBounds(molecule, settings.scale);
    if (latticeProblem.empty())
        latticeProblem = checkLatticeSize(atoms, bounds, settings.scale, settings.maxLatticePoints);
    if (!latticeProblem.empty()) {
        host.showError(latticeProblem);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Failed;
    }
    if (settings.enclose > 0.0)
        host.showWarning(chooseEnclosingThreshold(molecule, settings, bounds));
    if (const std::string warning = holdWholeSurface(molecule, settings, format, bounds); !warning.empty())
        host.showWarning(warning);
    // A stop asked for while the box was proven ends the job before any
    // file is opened.
    if (host.stopRequested()) {
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }
    if (format.writesWholeSurface(settings.surfaceStyle))
        return runFramedConversion(settings, host, molecule, bounds, describeOrbital(*input, settings));

    const OutputWriting writing =
        host.writesThroughTemporaryFile() ? OutputWriting::ThroughTemporaryFile : OutputWriting::InPlace;
    TextFileWriter output(settings.outputFileName, writing);
    // OBJ keeps its materials in a second file beside it.
    std::unique_ptr<TextFileWriter> materials;
    if (format.companionPath)
        materials = std::make_unique<TextFileWriter>(format.companionPath(settings.outputFileName), writing);
    if (!output.isOpen() || (materials && !materials->isOpen())) {
        host.showError(cannotOpenOutputMessage);
        settings.outputChosen = false;
        return ConversionOutcome::Failed;
    }
    const ProgressCallback progress = [&host](int percent) {
        host.setProgress(percent);
        if (percent < 100 && host.stopRequested())
            throw StopRequest{};
    };
    SurfaceSummary summary;
    try {
        const auto describe = [input, &settings] { return describeOrbital(*input, settings); };
        const std::string companionName =
            materials ? std::filesystem::path(format.companionPath(settings.outputFileName)).filename().string() : "";
        const StreamedOutput streamed{format.crLfText ? output.stream() : output.plainStream(),
                                      materials ? &materials->plainStream() : nullptr,
                                      companionName,
                                      molecule,
                                      settings,
                                      bounds,
                                      describe,
                                      progress};
        summary = format.writeWhileWalking(streamed);
    } catch (const StopRequest&) {
        if (materials)
            materials->abandon();
        output.abandon();
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Stopped;
    }

    // A scene that could not be written whole (a full disk, say) must not be
    // taken for a finished one. An OBJ and its materials land together or
    // not at all: both are finished before either is renamed into place.
    const bool outputFinished = output.finish();
    const bool materialsFinished = !materials || materials->finish();
    bool written = outputFinished && materialsFinished && output.commit();
    if (materials && written)
        written = materials->commit();
    if (!written) {
        output.abandon();
        if (materials)
            materials->abandon();
        host.showError(cannotWriteOutputMessage);
        settings.outputChosen = false;
        host.setProgress(0);
        return ConversionOutcome::Failed;
    }
    host.setProgress(0);
    // The scene keeps its classic bytes, but an empty mesh is no picture.
    if (const std::string warning = emptySurfaceWarning(summary, settings); !warning.empty())
        host.showWarning(warning);
    host.setCalculateEnabled(true);
    return ConversionOutcome::Done;
}

ConversionOutcome runConversion(ConversionSettings& settings, ConversionHost& host, const InputDocument* input)
{
    // Said like any other failure, once the model and the files are released.
    try {
        return convert(settings, host, input);
    } catch (const std::bad_alloc&) {
        host.showError("There is not enough memory to draw orbital " + std::to_string(settings.moNumber) + " of " +
                       host.inputFileName() + " at scale " + std::to_string(settings.scale) + ".");
        host.setProgress(0);
        host.setCalculateEnabled(true);
        return ConversionOutcome::Failed;
    }
}

} // namespace orbiscribe
