/*
 * Draws orbital surfaces on a worker thread, so that the caller can keep asking for new ones while
 * an old one is still being computed. A request goes into a single slot and gets a generation
 * number; the worker takes it, loads or reuses the orbital, extracts the surface, builds the
 * meshes and hands over the result. A newer generation makes the running work stop at its next
 * check, and an overtaken result is discarded. One mutex guards the slot, the counters and the
 * quit flag, while the loaded orbital is used by the worker without it.
 */
#include "viewer/SurfaceService.h"

#include "inputs/ParameterFile.h"
#include "outputs/ElementRadii.h"
#include "outputs/ViewFrame.h"
#include "surface/EnclosedFraction.h"
#include "surface/GridBounds.h"
#include "surface/LatticeLimits.h"
#include "surface/SampledSurfaceExtraction.h"
#include "surface/SmoothSurfaceExtraction.h"
#include "surface/SurfaceBox.h"

#include <charconv>
#include <new>
#include <variant>

namespace orbiscribe {
namespace {

// Joins the messages with line breaks; loadScaledOrbital() splits them again to filter single
// lines.
class CollectedWarnings : public WarningSink {
public:
    void showWarning(const std::string& message) override
    {
        if (!text.empty())
            text += '\n';
        text += message;
    }
    std::string text;
};

// Six significant digits, with a point whatever the locale. to_chars writes no terminator, so the
// string is built from the end pointer.
std::string numberText(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

} // namespace

// Gives the scaled model or the text of the problem. Warnings are appended to what the caller
// already has, and may have been added even when an error is returned.
std::variant<std::shared_ptr<OrbitalModel>, std::string>
loadScaledOrbital(const InputDocument& document, const ParameterChoice& parameters, const SurfaceRequest& request,
                  std::string& warnings)
{
    CollectedWarnings collected;
    auto model = loadOrbitalModel(document, request.moNumber, request.spin, parameters, collected);
    if (auto* error = std::get_if<std::string>(&model))
        return *error;
    // Moving one past the line break also ends the loop after the last line, since that position
    // lies beyond the text.
    for (std::size_t at = 0; at < collected.text.size();) {
        std::size_t end = collected.text.find('\n', at);
        if (end == std::string::npos)
            end = collected.text.size();
        const std::string line = collected.text.substr(at, end - at);
        at = end + 1;
        if (line == defaultParametersWarning)
            continue; // the viewer takes the built-in table without asking
        if (!warnings.empty())
            warnings += '\n';
        warnings += line;
    }
    auto molecule = std::make_shared<OrbitalModel>(std::move(std::get<OrbitalModel>(model)));
    molecule->setScale(static_cast<float>(request.scale));
    // The smooth surface: each atom counted as far as it adds anything.
    molecule->setCutoffFromReach();
    const std::vector<LatticeAtom> atoms = latticeAtoms(*molecule);
    // Both checks run before any sampling, and the size check is made just when the coordinates
    // passed, so one problem is reported at a time.
    std::string problem = checkGridCoordinates(atoms, request.scale);
    if (problem.empty())
        problem = checkLatticeSize(atoms, computeGridBounds(*molecule, request.scale), request.scale,
                                   defaultMaxLatticePoints);
    if (!problem.empty())
        return problem;
    return molecule;
}

OrbitalSurface extractViewSurface(const OrbitalModel& molecule, const SurfaceRequest& request,
                                  const ProgressCallback& progress, SurfaceSummary& summary, bool& proven)
{
    SurfaceSettings settings;
    settings.threshold = request.threshold;
    settings.cutoff = request.cutoff;
    settings.scale = request.scale;
    settings.level = request.level;
    settings.surfaceStyle = SurfaceStyle::Smooth;
    settings.threads = request.threads;
    // A cube is drawn on its own points: the scale box sets no lattice for it.
    settings.scaleChosen = false;
    // No box is grown here, so there is none that could cut a lobe, and the empty bounds stand for
    // that.
    if (drawsOnOwnSamples(molecule, settings)) {
        proven = true;
        return extractSmoothSurface(molecule, settings, GridBounds{}, progress, &summary);
    }
    // The box grown until no lobe meets its faces, as every smooth output has it.
    const HoldingBox holding = growToHoldLevel(molecule, computeGridBounds(molecule, request.scale),
                                               request.threshold, settings.maxLatticePoints);
    proven = holding.proven;
    return extractSmoothSurface(molecule, settings, holding.bounds, progress, &summary);
}

// The thread starts inside the initialiser list and run() may begin at once. Members are
// initialised in the order the class declares them, so worker_ has to be declared after the others
// that run() uses.
SurfaceService::SurfaceService(std::shared_ptr<const InputDocument> document, ParameterChoice parameters,
                               Delivery deliver)
    : document_(std::move(document)), parameters_(std::move(parameters)), deliver_(std::move(deliver)),
      worker_([this] { run(); })
{
}

SurfaceService::~SurfaceService()
{
    {
        // The flag changes under the mutex, so the worker cannot test it, miss the notification
        // and then sleep for good. Joining afterwards keeps the members alive until the worker is
        // done with them.
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++latest_; // stops a running extraction at its next layer
    }
    wake_.notify_all();
    worker_.join();
}

// A request still waiting is replaced and counted as cancelled here; one already running is
// counted in run() when it notices. With 1 running and 2 waiting, request 3 counts 2 now and 1
// later, each once.
std::uint64_t SurfaceService::request(const SurfaceRequest& request)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (pending_)
            ++cancelled_;
        pending_ = request;
        generation = ++latest_;
    }
    wake_.notify_all();
    return generation;
}

std::uint64_t SurfaceService::latestGeneration() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

std::uint64_t SurfaceService::cancelledCount() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void SurfaceService::run()
{
    for (;;) {
        SurfaceRequest request;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            // Quitting comes before a waiting request, which is then dropped without being drawn.
            if (quit_)
                return;
            request = *pending_;
            pending_.reset();
            // The slot and the counter change together under the lock, so latest_ is the number of
            // the request just taken.
            generation = latest_;
        }
        std::shared_ptr<const ViewedOrbital> result;
        try {
            result = make(request, generation);
        } catch (const Cancelled&) {
            std::lock_guard lock(mutex_);
            ++cancelled_;
            continue;
        } catch (const std::bad_alloc&) {
            auto failed = std::make_shared<ViewedOrbital>();
            failed->generation = generation;
            failed->request = request;
            failed->error = "There is not enough memory to draw orbital " + std::to_string(request.moNumber) +
                            " at scale " + std::to_string(request.scale) + ".";
            result = failed;
        }
        {
            // A request can arrive after the last check inside make(), so the finished result is
            // tested once more.
            std::lock_guard lock(mutex_);
            if (generation != latest_) {
                ++cancelled_;
                continue;
            }
        }
        // Called on the worker thread and without the lock, so the receiver may call request()
        // from here without a deadlock. A newer request can still slip in just before this call;
        // the generation in the result shows it.
        deliver_(result);
    }
}

std::shared_ptr<const ViewedOrbital> SurfaceService::make(const SurfaceRequest& request, std::uint64_t generation)
{
    // Throwing leaves make() from any depth, the extraction included, and run() turns it into a
    // cancelled count.
    const auto stopIfOvertaken = [this, generation] {
        std::lock_guard lock(mutex_);
        if (latest_ != generation)
            throw Cancelled{};
    };
    auto viewed = std::make_shared<ViewedOrbital>();
    viewed->generation = generation;
    viewed->request = request;

    // The threshold is not part of this comparison, so moving it alone redraws from the model
    // already loaded, with its structure mesh and warnings.
    if (!loaded_ || loaded_->moNumber != request.moNumber || loaded_->spin != request.spin ||
        loaded_->scale != request.scale || loaded_->cutoff != request.cutoff) {
        // Letting go of the old orbital first avoids holding two on this side during the load, and
        // a failed load leaves nothing behind to be mistaken for the new one.
        loaded_.reset();
        std::string warnings;
        auto model = loadScaledOrbital(*document_, parameters_, request, warnings);
        if (auto* error = std::get_if<std::string>(&model)) {
            viewed->error = *error;
            return viewed;
        }
        std::shared_ptr<const OrbitalModel> molecule = std::get<std::shared_ptr<OrbitalModel>>(model);
        LoadedOrbital orbital{request.moNumber, request.spin, request.scale, request.cutoff, molecule,
                              std::make_shared<ViewMesh>(structureViewMesh(*molecule, request.scale)), warnings};
        loaded_ = std::move(orbital);
    }
    stopIfOvertaken();
    viewed->molecule = loaded_->molecule;
    viewed->structure = loaded_->structure;
    viewed->warning = loaded_->warnings;
    const OrbitalModel& molecule = *loaded_->molecule;

    // Both ends are excluded: 0 or less, and 1 or more, leave the requested threshold in force.
    if (request.enclose > 0.0f && request.enclose < 1.0f) {
        // The search for the threshold samples the lattice, so its outcome is kept with the
        // orbital and reused while the fraction stays the same.
        if (loaded_->enclose != request.enclose) {
            // As the command line's --enclose: the values on the lattice grown
            // until |psi| falls below 1e-3 (1e-6 of |psi|^2 left out per point).
            const double level = molecule.isDensity() ? 1e-4 : 1e-3;
            const GridBounds sampled = growToHoldLevel(molecule, computeGridBounds(molecule, request.scale), level,
                                                       SurfaceSettings{}.maxLatticePoints)
                                           .bounds;
            stopIfOvertaken();
            // The grid spacing in bohr, from points per Angstrom; its cube is the volume each
            // point stands for. At scale 5 the step is about 0.378 and the volume about 0.054.
            const double step = 1.0 / (static_cast<double>(request.scale) * 0.529177210903);
            const EnclosingThreshold chosen = enclosingThreshold(molecule, sampled, request.enclose, step * step * step);
            loaded_->enclose = request.enclose;
            loaded_->enclosingThreshold = static_cast<float>(chosen.threshold);
            loaded_->enclosed = chosen.fraction;
        }
        // A threshold of 0 means none was found. It replaces the requested one in the result's
        // copy of the request, so the receiver sees the value really drawn.
        if (loaded_->enclosingThreshold > 0.0f) {
            viewed->request.threshold = loaded_->enclosingThreshold;
            viewed->enclosed = loaded_->enclosed;
        } else {
            viewed->warning += std::string(viewed->warning.empty() ? "" : "\n") +
                               "The lattice holds no value to enclose; the threshold stays " +
                               numberText(request.threshold) + ".";
        }
    }
    stopIfOvertaken();
    const SurfaceRequest& drawn = viewed->request;

    SurfaceSummary summary;
    bool proven = true;
    // The percentage is ignored; the callback serves as a regular chance to stop the extraction.
    const ProgressCallback progress = [&stopIfOvertaken](int) { stopIfOvertaken(); };
    auto surface = std::make_shared<OrbitalSurface>(extractViewSurface(molecule, drawn, progress, summary, proven));
    const auto addWarning = [&viewed](const std::string& text) {
        if (!viewed->warning.empty())
            viewed->warning += '\n';
        viewed->warning += text;
    };
    if (!proven)
        addWarning("The lattice cannot be grown to hold the whole surface; lobes may be cut flat at its faces.");
    if (summary.triangleCount == 0)
        addWarning("No surface: |psi| never reaches the threshold " + numberText(drawn.threshold) +
                   " on the lattice (the largest |psi| there is " + numberText(summary.largestMagnitude) + ").");
    viewed->positive = std::make_shared<ViewMesh>(lobeViewMesh(surface->positive, request.scale));
    viewed->negative = std::make_shared<ViewMesh>(lobeViewMesh(surface->negative, request.scale));
    viewed->surface = surface;
    viewed->bounds = boundingSphere({viewed->positive.get(), viewed->negative.get(), viewed->structure.get()});

    PictureSettings picture;
    picture.width = 1000;
    // The aspect is width over height: 1.6 gives 625 rows. The two floors prevent a division by
    // zero and a height of 0.
    picture.height = std::max(1, static_cast<int>(1000.0 / std::max(request.viewAspect, 1e-3)));
    const double scale = request.scale;
    // The model and the surface are in grid units here, so the ball radius in Angstrom is
    // multiplied by the scale to match.
    viewed->framed = frameView({FramedContent{&molecule, surface.get()}}, picture, true,
                               [scale](const OrbitalModel& m, int atom) {
                                   return structureAtomRadius(m.symbolOf(atom)) * scale;
                               });
    return viewed;
}

} // namespace orbiscribe
