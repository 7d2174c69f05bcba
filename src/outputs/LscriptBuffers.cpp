#include "outputs/LscriptBuffers.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <bit>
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
    exactSlots_.assign(std::size_t{1} << 12, 0);
}

namespace {

std::uint64_t pointHash(float x, float y, float z)
{
    std::uint64_t h = std::bit_cast<std::uint32_t>(x) * 0x9e3779b97f4a7c15ULL;
    h ^= std::bit_cast<std::uint32_t>(y) + 0x632be59bd9b4e019ULL + (h << 6) + (h >> 2);
    h ^= std::bit_cast<std::uint32_t>(z) + 0x85ebca77c2b2ae63ULL + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

} // namespace

void LscriptBuffers::growExactSlots()
{
    std::vector<std::int32_t> slots(exactSlots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t k = 0; k < exactPoints_.size(); ++k) {
        const vertex& point = exactPoints_[k];
        std::size_t at = pointHash(point.x, point.y, point.z) & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = static_cast<std::int32_t>(k + 1);
    }
    exactSlots_.swap(slots);
}

std::int32_t LscriptBuffers::weldExactPoint(float x, float y, float z)
{
    // +0 for -0: the two compare equal.
    x += 0.0f;
    y += 0.0f;
    z += 0.0f;
    const std::size_t mask = exactSlots_.size() - 1;
    std::size_t at = pointHash(x, y, z) & mask;
    while (exactSlots_[at] != 0) {
        const vertex& stored = exactPoints_[static_cast<std::size_t>(exactSlots_[at] - 1)];
        if (stored.x == x && stored.y == y && stored.z == z)
            return stored.number;
        at = (at + 1) & mask;
    }
    exactPoints_.push_back(vertex{x, y, z, nextPointNumber});
    exactSlots_[at] = static_cast<std::int32_t>(exactPoints_.size());
    if (exactPoints_.size() * 2 > exactSlots_.size())
        growExactSlots();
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

void LscriptBuffers::flushBlocks(std::ostream& out)
{
    while (!sceneBlocks.empty()) {
        const std::string_view text = sceneBlocks.front()->view();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        sceneBlocks.pop_front();
    }
}

} // namespace orbiscribe
