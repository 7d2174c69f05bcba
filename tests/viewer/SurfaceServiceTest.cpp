#include "viewer/SurfaceService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace orbiscribe {
namespace {

struct Deliveries {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::shared_ptr<const ViewedOrbital>> received;

    SurfaceService::Delivery sink()
    {
        return [this](std::shared_ptr<const ViewedOrbital> orbital) {
            std::lock_guard lock(mutex);
            received.push_back(std::move(orbital));
            arrived.notify_all();
        };
    }
    std::shared_ptr<const ViewedOrbital> waitFor(std::uint64_t generation)
    {
        std::unique_lock lock(mutex);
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
    EXPECT_EQ(first->molecule, second->molecule);
    EXPECT_EQ(first->structure, second->structure);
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
    request.moNumber = 60;
    const auto shown = deliveries.waitFor(service.request(request));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->error.empty());
    EXPECT_FALSE(shown->surface);
}

} // namespace
} // namespace orbiscribe
