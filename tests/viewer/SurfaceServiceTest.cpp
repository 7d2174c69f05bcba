/*
 * Runs the surface service and the viewer's export functions end to end on fixture files. A test
 * hands the service a request, gets a generation number back, and blocks until the delivery
 * callback has stored a result of that generation or a later one. The checks cover cancellation,
 * reuse of loaded data, errors, and cubes drawn at different scales. The output tests then write
 * files into scratch folders and check their first bytes, and that nothing else is left there.
 */
#include "viewer/SurfaceService.h"
#include "viewer/ViewerOutputs.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

// Collects what the service delivers and lets the test thread wait for it. The mutex guards
// received. Each test declares this before its service, so that it is destroyed after it and the
// callback never outlives the object it points to.
struct Deliveries {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::shared_ptr<const ViewedOrbital>> received;

    SurfaceService::Delivery sink()
    {
        // The callback keeps a plain this pointer, so the object must stay in place for as long as
        // the service can call it.
        return [this](std::shared_ptr<const ViewedOrbital> orbital) {
            std::lock_guard lock(mutex);
            received.push_back(std::move(orbital));
            arrived.notify_all();
        };
    }
    std::shared_ptr<const ViewedOrbital> waitFor(std::uint64_t generation)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so a delivery that came before this call
        // is not missed. Only the newest delivery is looked at: a wait for generation 1 is also
        // met by generation 2. After 120 seconds without a match the result is null, and the test
        // fails instead of hanging.
        const bool found = arrived.wait_for(lock, std::chrono::seconds(120), [&] {
            return !received.empty() && received.back()->generation >= generation;
        });
        return found ? received.back() : nullptr;
    }
};

std::shared_ptr<const InputDocument> document(const char* name)
{
    return std::make_shared<InputDocument>(openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/" + name));
}

TEST(SurfaceService, NewerRequestCancelsOlderOne)
{
    Deliveries deliveries;
    SurfaceService service(document("benzene.mno"), {}, deliveries.sink());
    SurfaceRequest slow;
    slow.moNumber = 15;
    slow.scale = 60; // seconds of work, stopped at its next layer
    slow.threshold = 0.01f;
    service.request(slow);
    // Gives the slow request time to get under way, so that the next one interrupts running work.
    // Were it to finish within the pause, it would be delivered too and the checks on the
    // cancelled count and on a single delivery would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SurfaceRequest quick;
    quick.moNumber = 15;
    quick.scale = 4;
    const std::uint64_t last = service.request(quick);
    const auto shown = deliveries.waitFor(last);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->generation, last);
    EXPECT_TRUE(shown->error.empty()) << shown->error;
    EXPECT_EQ(shown->request.scale, 4);
    EXPECT_GE(service.cancelledCount(), 1u);
    // The service is still alive here, so received is read under the lock.
    std::lock_guard lock(deliveries.mutex);
    ASSERT_EQ(deliveries.received.size(), 1u); // the overtaken request delivered nothing
}

TEST(SurfaceService, ThresholdChangeKeepsTheLoadedOrbital)
{
    Deliveries deliveries;
    SurfaceService service(document("formaldehyde.mno"), {}, deliveries.sink());
    SurfaceRequest request;
    request.moNumber = 6;
    const auto first = deliveries.waitFor(service.request(request));
    ASSERT_TRUE(first);
    request.threshold = 0.02f;
    const auto second = deliveries.waitFor(service.request(request));
    ASSERT_TRUE(second);
    // Only the threshold differs between the two requests, so the molecule and the structure must
    // be the same in both deliveries.
    EXPECT_EQ(first->molecule, second->molecule);
    EXPECT_EQ(first->structure, second->structure);
    // A lower level lies further out, so its surface is larger and takes more triangles on the
    // same lattice. This needs the request's default threshold to be above 0.02.
    EXPECT_GT(second->surface->positive.triangles.size(), first->surface->positive.triangles.size());
    EXPECT_FALSE(second->positive->empty());
    EXPECT_FALSE(second->negative->empty());
    // The lobes in Angstrom: the vertices lie within the molecule's reach.
    EXPECT_GT(second->bounds.radius, 1.0);
    EXPECT_LT(second->bounds.radius, 10.0);
}

TEST(SurfaceService, OrbitalOutsideTheFileIsAnError)
{
    Deliveries deliveries;
    SurfaceService service(document("formaldehyde.mno"), {}, deliveries.sink());
    SurfaceRequest request;
    // The file lists 10 orbitals. The failure still arrives as a delivery, with an error text and
    // no surface, so the wait ends at once and not by its timeout.
    request.moNumber = 60;
    const auto shown = deliveries.waitFor(service.request(request));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->error.empty());
    EXPECT_FALSE(shown->surface);
}

// A cube is drawn on its own points whatever the view's lattice scale:
// the same vertices in Angstrom at scale 4 and at scale 12, where a lattice
// of the scale's own would give three times as many across.
TEST(SurfaceService, ACubeIsDrawnOnItsOwnPointsAtEveryScale)
{
    Deliveries deliveries;
    SurfaceService service(document("gto/psi4/water-tz-pure/Psi_a_5_5-A.cube"), {}, deliveries.sink());
    std::array<std::shared_ptr<const ViewedOrbital>, 2> shown;
    const std::array<std::int32_t, 2> scales{4, 12};
    for (std::size_t k = 0; k < 2; ++k) {
        SurfaceRequest request;
        request.moNumber = 5;
        request.scale = scales[k];
        // Waiting inside the loop keeps the second request from cancelling the first.
        shown[k] = deliveries.waitFor(service.request(request));
        ASSERT_TRUE(shown[k] && shown[k]->error.empty()) << scales[k];
    }
    for (const bool positive : {true, false}) {
        const LobeMesh& coarse = positive ? shown[0]->surface->positive : shown[0]->surface->negative;
        const LobeMesh& fine = positive ? shown[1]->surface->positive : shown[1]->surface->negative;
        ASSERT_FALSE(coarse.triangles.empty());
        // The vertices are compared pairwise by index below, so unequal counts must end the test
        // here.
        ASSERT_EQ(coarse.vertices.size(), fine.vertices.size());
        EXPECT_EQ(coarse.triangles, fine.triangles);
        double largestGap = 0.0;
        for (std::size_t v = 0; v < coarse.vertices.size(); ++v) {
            const Point3& a = coarse.vertices[v];
            const Point3& b = fine.vertices[v];
            // Dividing by the scale turns lattice units into Angstrom: 6 at scale 4 and 18 at
            // scale 12 are both 1.5.
            largestGap = std::max({largestGap, std::fabs(a.x / 4.0 - b.x / 12.0), std::fabs(a.y / 4.0 - b.y / 12.0),
                                   std::fabs(a.z / 4.0 - b.z / 12.0)});
        }
        EXPECT_LT(largestGap, 1e-5); // Angstrom
    }
}

std::string firstBytes(const std::filesystem::path& path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // Cut to what was really read: a short file gives fewer bytes and one that cannot be opened
    // gives an empty string, so the comparison fails cleanly.
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

TEST(ViewerOutputs, ExportAndSheetFromTheView)
{
    const auto input = document("formaldehyde.mno");
    Deliveries deliveries;
    SurfaceService service(input, {}, deliveries.sink());
    SurfaceRequest request;
    request.moNumber = 6;
    request.scale = 4;
    const auto shown = deliveries.waitFor(service.request(request));
    ASSERT_TRUE(shown && shown->error.empty());
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orbiscribe-viewer-outputs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ViewPose pose{ViewCamera::fromPicture(shown->framed, request.scale), 4.0 / 3.0};
    PictureChoice choice;
    choice.width = 160;
    choice.height = 120;
    struct Case {
        const char* name;
        std::string magic;
    };
    // Only the file name changes from case to case, so its extension is what selects the format.
    const Case cases[] = {{"homo.ply", "ply"}, {"homo.glb", "glTF"}, {"homo.pov", "// Framed scene"}};
    for (const Case& c : cases) {
        std::string warnings;
        const std::string error = exportFromView(*input, *shown, ViewLook{}, pose, choice, (folder / c.name).string(),
                                                 warnings);
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(firstBytes(folder / c.name, c.magic.size()), c.magic) << c.name;
    }
    std::string warnings;
    // An extension that names no known format must give an error and must not leave an empty file
    // behind.
    EXPECT_NE(exportFromView(*input, *shown, ViewLook{}, pose, choice, (folder / "homo.txt").string(), warnings), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "homo.txt"));

    // A sheet of HOMO-1 and HOMO, rendered by POV-Ray from the view's camera.
    const OrbitalTable table = listOrbitals(*input);
    // Rows 4 and 5 are MO 5 and MO 6.
    const std::vector<OrbitalEntry> chosen{table.entries[4], table.entries[5]};
    const std::string error =
        saveSheetFromView(*input, {}, request, chosen, ViewLook{}, pose, choice, (folder / "sheet.png").string());
    EXPECT_EQ(error, "");
    EXPECT_EQ(firstBytes(folder / "sheet.png", 4), "\x89PNG");
    // Only the sheet and the exports are left: no scratch folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    // Three exports and the sheet; the refused homo.txt must not add a fifth.
    EXPECT_EQ(files, 4);
    std::filesystem::remove_all(folder);
}

// Stopped before the first picture or after the first one (Cancel, or the
// window closing): the same message, no sheet, and nothing left in the folder.
TEST(ViewerOutputs, StoppedSheetLeavesNothingBehind)
{
    const auto input = document("formaldehyde.mno");
    SurfaceRequest request;
    request.moNumber = 6;
    request.scale = 4;
    // No surface is computed beforehand: the camera is set up by hand, as the sheet needs only a
    // pose.
    PictureCamera frame;
    frame.distance = 30;
    const ViewPose pose{ViewCamera::fromPicture(frame, 1.0), 4.0 / 3.0};
    PictureChoice choice;
    choice.width = 80;
    choice.height = 60;
    const OrbitalTable table = listOrbitals(*input);
    const std::vector<OrbitalEntry> chosen{table.entries[4], table.entries[5], table.entries[6]};
    for (const int stopAfter : {0, 1}) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("orbiscribe-sheet-stop-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(stopAfter));
        std::filesystem::create_directories(folder);
        bool stop = false;
        std::vector<int> reported;
        const std::string error = saveSheetFromView(
            *input, {}, request, chosen, ViewLook{}, pose, choice, (folder / "sheet.png").string(),
            [&stop] { return stop; },
            [&](int done, int total) {
                EXPECT_EQ(total, 3);
                reported.push_back(done);
                // The progress report sets the flag that the other callback returns. With
                // stopAfter 0 a report of 0 already stops the run, before any picture; with 1 a
                // report of 0 leaves it running and the report after the first picture stops it.
                stop = done >= stopAfter;
            });
        EXPECT_EQ(error, sheetStoppedMessage) << stopAfter;
        // The last report must be the one that raised the flag: no further picture may be counted
        // after it.
        EXPECT_EQ(reported.back(), stopAfter);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << stopAfter;
        std::filesystem::remove_all(folder);
    }
}

} // namespace
} // namespace orbiscribe
