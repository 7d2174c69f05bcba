/*
 * Writes what the view shows to a file: one picture, an export in another format, or a sheet of
 * several orbitals. All three take colours, size and camera from pictureSettings.
 * savePictureFromView draws the surface already made, exportFromView runs a whole conversion from
 * the document with ExportHost answering its questions, and saveSheetFromView loads and extracts
 * each orbital afresh, then composes the pictures. Each returns an empty string on success and
 * otherwise the message to show.
 */
#include "viewer/ViewerOutputs.h"

#include "conversion/ConversionHost.h"
#include "conversion/ConversionJob.h"
#include "conversion/ConversionSettings.h"
#include "outputs/OrbitalSheet.h"
#include "outputs/OutputFormat.h"
#include "outputs/PictureRendering.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace orbiscribe {
namespace {

SheetPicture sheetEntry(const OrbitalEntry& entry, const std::string& path)
{
    SheetPicture picture;
    picture.path = path;
    picture.label = entry.label.empty() ? std::to_string(entry.number) : entry.label;
    picture.mo = entry.number;
    picture.energy = entry.energyEv;
    // The spin is named only for an unrestricted entry; otherwise the field keeps its default.
    if (entry.unrestricted)
        picture.spin = entry.spin == Spin::Beta ? "beta" : "alpha";
    return picture;
}

OutputSettings pictureSettings(const SurfaceRequest& request, const ViewLook& look, const ViewPose& pose,
                               const PictureChoice& choice, const std::string& path)
{
    OutputSettings settings;
    // In a delivered request this is already the threshold chosen for an enclosed fraction, so
    // nothing is searched again here.
    settings.threshold = request.threshold;
    settings.cutoff = request.cutoff;
    settings.scale = request.scale;
    settings.level = request.level;
    settings.surfaceStyle = SurfaceStyle::Smooth;
    settings.outputFileName = path;
    settings.showStructure = look.structure;
    settings.positiveColour = look.positive;
    settings.negativeColour = look.negative;
    settings.opacity = look.opacity;
    settings.picture.width = choice.width;
    settings.picture.height = choice.height;
    settings.picture.background = choice.background;
    // pictureCamera returns grid units, matching a surface made at request.scale. The casts keep
    // integer sizes from a whole-number division: 1600 by 1200 must give 1.33, not 1. The height
    // must not be 0.
    settings.picture.camera = pose.camera.pictureCamera(
        request.scale, pose.aspect, static_cast<double>(choice.width) / static_cast<double>(choice.height));
    return settings;
}

// The conversion's host for an export: the names given, errors and warnings kept.
class ExportHost : public ConversionHost {
public:
    ExportHost(std::string input, std::string output) : input_(std::move(input)), output_(std::move(output)) {}
    void setCalculateEnabled(bool) override {}
    std::string outputDialogFileName() override { return output_; }
    std::string inputFileName() override { return input_; }
    std::string parametersFileName() override { return {}; }
    bool parametersChosen() override { return false; }
    void showError(const std::string& message) override { error = message; }
    void showWarning(const std::string& message) override
    {
        // Compared word for word, so this text must match the sender's exactly or the notice
        // appears among the warnings.
        if (message == "Using default PM3 parameters.")
            return;
        if (!warnings.empty())
            warnings += '\n';
        warnings += message;
    }
    void setProgress(int) override {}

    std::string error;
    std::string warnings;

private:
    std::string input_;
    std::string output_;
};

} // namespace

std::string surfaceLevelText(const ViewedOrbital& shown)
{
    char text[64];
    // enclosed stays 0 unless the threshold was chosen from a fraction; 0.9 at 0.05 reads "|psi| =
    // 0.05 (encloses 90.0%)".
    if (shown.enclosed > 0.0)
        std::snprintf(text, sizeof text, "|psi| = %.3g (encloses %.1f%%)", static_cast<double>(shown.request.threshold),
                      100.0 * shown.enclosed);
    else
        std::snprintf(text, sizeof text, "|psi| = %.3g", static_cast<double>(shown.request.threshold));
    return text;
}

std::string savePictureFromView(const ViewedOrbital& shown, const OrbitalEntry& entry, const ViewLook& look,
                                const ViewPose& pose, const PictureChoice& choice, const std::string& path,
                                const std::function<bool()>& stopRequested)
{
    if (!shown.molecule || !shown.surface)
        return "No orbital is shown.";
    OutputSettings settings = pictureSettings(shown.request, look, pose, choice, path);
    if (choice.caption) {
        settings.picture.caption = sheetCaption(sheetEntry(entry, path));
        // A threshold chosen to enclose a fraction is told, as --enclose tells it.
        if (shown.enclosed > 0.0)
            settings.picture.caption += "  " + surfaceLevelText(shown);
    }
    return renderPicture(*shown.molecule, *shown.surface, settings, false, stopRequested);
}

std::string exportFromView(const InputDocument& document, const ViewedOrbital& shown, const ViewLook& look,
                           const ViewPose& pose, const PictureChoice& choice, const std::string& path,
                           std::string& warnings)
{
    // An unknown ending returns before anything runs and leaves warnings as it was.
    const OutputFormat* format = outputFormatForFile(path);
    if (!format)
        return "The file name " + path + " has no ending of a format Orbiscribe writes.";
    ConversionSettings settings;
    // Assigns only the OutputSettings part of the conversion's settings. It must come first, since
    // it also sets surfaceStyle, which is replaced below to suit the format.
    static_cast<OutputSettings&>(settings) = pictureSettings(shown.request, look, pose, choice, path);
    settings.moNumber = shown.request.moNumber;
    settings.spin = shown.request.spin;
    settings.outputFormat = format;
    settings.surfaceStyle = format->smoothSurface ? SurfaceStyle::Smooth : SurfaceStyle::Classic;
    // As the view draws it: a cube on its own points, the view's scale no lattice for it.
    settings.scaleChosen = false;
    settings.inputChosen = true;
    settings.outputChosen = true;
    ExportHost host(document.path, path);
    const ConversionOutcome outcome = runConversion(settings, host, &document);
    // Handed over whatever the outcome, so a failed export can still show its warnings.
    warnings = host.warnings;
    if (outcome == ConversionOutcome::Done)
        return {};
    return host.error.empty() ? std::string("The export stopped.") : host.error;
}

std::string saveSheetFromView(const InputDocument& document, const ParameterChoice& parameters,
                              const SurfaceRequest& settings, const std::vector<OrbitalEntry>& orbitals,
                              const ViewLook& look, const ViewPose& pose, const PictureChoice& choice,
                              const std::string& path, const std::function<bool()>& stopRequested,
                              const std::function<void(int done, int total)>& progress)
{
    if (orbitals.empty())
        return "Choose the orbitals for the sheet first.";
    namespace fs = std::filesystem;
    std::error_code error;
    // A bare name such as "sheet.png" has no parent path, so the current folder is used.
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    fs::path scratch;
    // The process id keeps running programs apart and the attempt number steps past folders that
    // exist. create_directory returns false both for an existing folder and for a failure, so
    // scratch is cleared each time and stays empty only after 100 misses.
    for (int attempt = 0; attempt < 100; ++attempt) {
        scratch = folder / (".orbiscribe-sheet-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (fs::create_directory(scratch, error))
            break;
        scratch.clear();
    }
    if (scratch.empty())
        return "Cannot make a scratch folder beside " + path + ".";
    std::string message;
    std::vector<SheetPicture> pictures;
    const int total = static_cast<int>(orbitals.size());
    const auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    for (const OrbitalEntry& entry : orbitals) {
        // Counts finished pictures: three orbitals report 0, 1 and 2 here, and 3 before the sheet
        // is composed.
        if (progress)
            progress(static_cast<int>(pictures.size()), total);
        if (stopped()) {
            message = sheetStoppedMessage;
            break;
        }
        // Every orbital shares the threshold, cutoff, scale and level of settings; only number and
        // spin differ.
        SurfaceRequest request = settings;
        request.moNumber = entry.number;
        request.spin = entry.spin;
        std::string warnings;
        auto loaded = loadScaledOrbital(document, parameters, request, warnings);
        if (auto* problem = std::get_if<std::string>(&loaded)) {
            message = "Orbital " + std::to_string(entry.number) + ": " + *problem;
            break;
        }
        // The reference is valid only while loaded lives, here to the end of the loop's pass.
        const OrbitalModel& molecule = *std::get<std::shared_ptr<OrbitalModel>>(loaded);
        SurfaceSummary summary;
        bool proven = true;
        const OrbitalSurface surface = extractViewSurface(molecule, request, {}, summary, proven);
        // The spin letter keeps both orbitals of one number apart, as mo-5a.png and mo-5b.png.
        const std::string picturePath =
            (scratch / ("mo-" + std::to_string(entry.number) + (entry.spin == Spin::Beta ? "b" : "a") + ".png"))
                .string();
        message = renderPicture(molecule, surface, pictureSettings(request, look, pose, choice, picturePath), false,
                                stopRequested);
        if (!message.empty()) {
            // Whatever renderPicture said, a requested stop is reported with the one stop message.
            if (stopped())
                message = sheetStoppedMessage;
            break;
        }
        pictures.push_back(sheetEntry(entry, picturePath));
    }
    // Catches a stop that came after the last check, before the sheet is written.
    if (message.empty() && stopped())
        message = sheetStoppedMessage;
    if (message.empty()) {
        if (progress)
            progress(total, total);
        std::string title = document.title();
        if (title.empty())
            title = fs::path(document.displayName()).filename().string();
        message = composeOrbitalSheet(path, title, pictures);
    }
    // Reached after success, a reported failure and a stop alike. The pictures must last until
    // composeOrbitalSheet is done with them, and a failed removal does not change the message.
    fs::remove_all(scratch, error);
    return message;
}

} // namespace orbiscribe
