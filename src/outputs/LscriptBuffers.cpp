#include "outputs/LscriptBuffers.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <locale>

namespace orbiscribe {

namespace {

// Number of element sections: one per entry of the element table.
std::size_t elementSectionCount(const OrbitalModel& molecule)
{
    return molecule.elementSymbols.size();
}

} // namespace

LscriptBuffers::LscriptBuffers(const OrbitalModel& molecule)
    : molecule_(molecule)
{
    const std::size_t blockCount = elementSectionCount(molecule_) + 2;
    for (std::size_t position = 0; position < blockCount; ++position) {
        auto block = std::make_unique<std::ostringstream>();
        // Numbers reach the blocks as locale-free text; the classic locale
        // only keeps anything else the stream might format predictable.
        block->imbue(std::locale::classic());
        sceneBlocks.push_back(std::move(block));
    }
}

void LscriptBuffers::weldExactly()
{
    exact_ = true;
    recentPoints_.assign(std::size_t{1} << 12, vertex{});
    recentCount_ = 0;
}

namespace {

std::uint64_t pointHash(float x, float y, float z)
{
    std::uint64_t h = std::bit_cast<std::uint32_t>(x) * 0x9e3779b97f4a7c15ULL;
    h ^= std::bit_cast<std::uint32_t>(y) + 0x632be59bd9b4e019ULL + (h << 6) + (h >> 2);
    h ^= std::bit_cast<std::uint32_t>(z) + 0x85ebca77c2b2ae63ULL + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

void insertRecent(std::vector<vertex>& table, const vertex& point)
{
    const std::size_t mask = table.size() - 1;
    std::size_t at = pointHash(point.x, point.y, point.z) & mask;
    while (table[at].number != 0)
        at = (at + 1) & mask;
    table[at] = point;
}

} // namespace

// Keeps the points that can still come (z at or above the layer before the
// latest), in a table at least four times their number.
void LscriptBuffers::rebuildRecentPoints()
{
    std::vector<vertex> live;
    for (const vertex& point : recentPoints_) {
        if (point.number != 0 && point.z >= latestLayer_ - 1.0f)
            live.push_back(point);
    }
    std::size_t size = std::size_t{1} << 12;
    while (size < 4 * live.size())
        size *= 2;
    recentPoints_.assign(size, vertex{});
    for (const vertex& point : live)
        insertRecent(recentPoints_, point);
    recentCount_ = live.size();
}

std::int32_t LscriptBuffers::weldExactPoint(float x, float y, float z)
{
    // +0 for -0: the two compare equal.
    x += 0.0f;
    y += 0.0f;
    z += 0.0f;
    const std::size_t mask = recentPoints_.size() - 1;
    std::size_t at = pointHash(x, y, z) & mask;
    while (recentPoints_[at].number != 0) {
        const vertex& stored = recentPoints_[at];
        if (stored.x == x && stored.y == y && stored.z == z)
            return stored.number;
        at = (at + 1) & mask;
    }
    const vertex point{x, y, z, nextPointNumber};
    recentPoints_[at] = point;
    exactPoints_.push_back(point);
    if (++recentCount_ * 2 > recentPoints_.size())
        rebuildRecentPoints();
    return nextPointNumber++;
}

std::int32_t LscriptBuffers::weldPoint(float x, float y, float z)
{
    if (exact_)
        return weldExactPoint(x, y, z);
    // The ordered set's unique insertion does the welding: it descends by the
    // tolerant ordering and compares with one candidate only (the last node
    // passed on the right, or the in-order predecessor of the node where it
    // turned left). As the ordering is not transitive, a corner close to two
    // stored points welds to the one that search meets, not to the nearest.
    const auto [stored, inserted] = weldedPoints.insert(vertex{x, y, z, nextPointNumber});
    if (inserted)
        ++nextPointNumber;
    return stored->number;
}

void LscriptBuffers::onTriangle(const SurfaceTriangle& triangle)
{
    if (exact_) {
        const float lowest = std::min({triangle.corners[0].z, triangle.corners[1].z, triangle.corners[2].z});
        latestLayer_ = std::max(latestLayer_, std::floor(lowest));
    }
    const std::int32_t n0 = weldPoint(triangle.corners[0].x, triangle.corners[0].y, triangle.corners[0].z);
    const std::int32_t n1 = weldPoint(triangle.corners[1].x, triangle.corners[1].y, triangle.corners[1].z);
    const std::int32_t n2 = weldPoint(triangle.corners[2].x, triangle.corners[2].y, triangle.corners[2].z);

    // Zero belongs to the negative lobe; an orientation of zero or NaN counts
    // as not positive. The filed order makes the polygon's normal point away
    // from the inside of its lobe: against the gradient on the positive lobe,
    // along it on the negative one.
    const bool positiveLobe = triangle.value0 > 0.0f;
    const bool alongGradient = triangle.orientation > 0.0f;
    const bool swapLastTwo = positiveLobe == alongGradient;

    auto& lists = positiveLobe ? positiveCorners : negativeCorners;
    lists[0].push_back(n0);
    lists[1].push_back(swapLastTwo ? n2 : n1);
    lists[2].push_back(swapLastTwo ? n1 : n2);
}

std::ostream& LscriptBuffers::block(std::size_t position)
{
    return *sceneBlocks.at(position);
}

void LscriptBuffers::flushFrontBlock(std::ostream& out)
{
    if (sceneBlocks.empty())
        return;
    const std::string_view text = sceneBlocks.front()->view();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    sceneBlocks.pop_front();
}

void LscriptBuffers::flushBlocks(std::ostream& out)
{
    while (!sceneBlocks.empty()) {
        const std::string_view text = sceneBlocks.front()->view();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        sceneBlocks.pop_front();
    }
}

} // namespace orbiscribe
