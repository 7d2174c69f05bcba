#pragma once

#include "inputs/InputDocument.h"
#include "inputs/Spin.h"
#include "orbital/OrbitalModel.h"
#include "outputs/PictureSettings.h"
#include "surface/IsosurfaceExtraction.h"
#include "surface/LobeMesh.h"
#include "surface/SurfaceSummary.h"
#include "viewer/ViewMesh.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace orbiscribe {

// What the view asks to be shown: one orbital's smooth surface.
struct SurfaceRequest {
    int moNumber = 1;
    Spin spin = Spin::Alpha;
    float threshold = 0.05f;
    // Between 0 and 1: the threshold is chosen instead, so that the surface
    // encloses this fraction of |psi|^2 on the lattice (the command line's
    // --enclose); the delivered request holds the threshold chosen.
    float enclose = 0.0f;
    std::int32_t scale = 8;   // lattice points per Angstrom
    float cutoff = 3.5f;
    std::int32_t level = 3;   // bisection steps
    double viewAspect = 4.0 / 3.0; // width / height of the view, for the framed camera
    std::int32_t threads = 0; // 0: one per core
};

// The orbital of a request, loaded and scaled to grid units, or the message
// why it cannot be drawn. Warnings (other than the built-in PM3 table's
// notice) are added to `warnings`, one a line.
std::variant<std::shared_ptr<OrbitalModel>, std::string>
loadScaledOrbital(const InputDocument& document, const ParameterChoice& parameters, const SurfaceRequest& request,
                  std::string& warnings);

// The smooth surface of a request on the box grown to hold it; `proven` says
// whether the box could be grown so far. `progress` is called after every
// lattice layer (and may throw to stop).
OrbitalSurface extractViewSurface(const OrbitalModel& molecule, const SurfaceRequest& request,
                                  const ProgressCallback& progress, SurfaceSummary& summary, bool& proven);

// What the worker made of a request. Everything is shared and never changed
// after delivery, so the window can keep it while the next one is made.
struct ViewedOrbital {
    std::uint64_t generation = 0;
    SurfaceRequest request;
    std::string error;   // the orbital could not be drawn: the message
    std::string warning; // drawn, with a warning (an empty surface, a cut box)
    std::shared_ptr<const OrbitalModel> molecule;  // grid units at request.scale
    std::shared_ptr<const OrbitalSurface> surface; // grid units
    std::shared_ptr<const ViewMesh> positive;      // Angstrom
    std::shared_ptr<const ViewMesh> negative;
    std::shared_ptr<const ViewMesh> structure;
    double enclosed = 0.0;           // with request.enclose: the fraction the threshold chosen encloses
    BoundingSphere bounds;           // of the lobes and the balls, Angstrom
    PictureCamera framed;            // the picture's own camera for this content (grid units)
};

// Makes the surfaces the view asks for on a thread of its own. A newer
// request cancels an older one: the running extraction stops at its next
// lattice layer and only the newest request is delivered. The loaded
// orbital (and the ball-and-stick mesh) is kept while only the threshold or
// the bisection level changes, so a threshold change costs one extraction.
class SurfaceService {
public:
    using Delivery = std::function<void(std::shared_ptr<const ViewedOrbital>)>;

    // `deliver` is called on the worker thread, once per request that was not
    // overtaken by a newer one.
    SurfaceService(std::shared_ptr<const InputDocument> document, ParameterChoice parameters, Delivery deliver);
    ~SurfaceService();
    SurfaceService(const SurfaceService&) = delete;
    SurfaceService& operator=(const SurfaceService&) = delete;

    // Queues the request (replacing one not yet started, stopping one being
    // made) and returns its generation number.
    std::uint64_t request(const SurfaceRequest& request);
    // The newest generation asked for.
    std::uint64_t latestGeneration() const;
    // How many requests were stopped or dropped for newer ones (for tests).
    std::uint64_t cancelledCount() const;

    const InputDocument& document() const { return *document_; }

private:
    struct Cancelled {};
    void run();
    std::shared_ptr<const ViewedOrbital> make(const SurfaceRequest& request, std::uint64_t generation);

    std::shared_ptr<const InputDocument> document_;
    ParameterChoice parameters_;
    Delivery deliver_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<SurfaceRequest> pending_;
    std::uint64_t latest_ = 0;
    std::uint64_t cancelled_ = 0;
    bool quit_ = false;

    // Worker only: the last orbital loaded and its structure mesh.
    struct LoadedOrbital {
        int moNumber = 0;
        Spin spin = Spin::Alpha;
        std::int32_t scale = 0;
        float cutoff = 0.0f;
        std::shared_ptr<const OrbitalModel> molecule;
        std::shared_ptr<const ViewMesh> structure;
        std::string warnings;
        // The last threshold chosen to enclose a fraction, for that fraction.
        float enclose = 0.0f;
        float enclosingThreshold = 0.0f;
        double enclosed = 0.0;
    };
    std::optional<LoadedOrbital> loaded_;

    std::thread worker_; // last: started once everything above exists
};

} // namespace orbiscribe
