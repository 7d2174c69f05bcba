#pragma once

#include "outputs/Vertex.h"
#include "surface/TriangleConsumer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// The LScript path's state for one conversion: triangle corners welded into
// numbered points, the triangles of each lobe as point numbers in the corner
// order chosen by their orientation, and one text buffer per script section
// (0 positive lobe, 1 negative lobe, 2 + k element entry k).
class LscriptBuffers : public TriangleConsumer {
public:
    explicit LscriptBuffers(const OrbitalModel& molecule);

    // The number of the point the corner is welded to; a new point gets nextPointNumber.
    std::int32_t weldPoint(float x, float y, float z);

    // Welds by exact coordinates from now on. Only for surfaces where no two
    // distinct corners lie within the tolerance on every axis and every
    // coordinate difference is either 0 or above the tolerance: there the
    // ordered set welds equal points only and orders the points
    // lexicographically, which a hash table and one sort at the end repeat
    // at a fraction of the cost. The triangles must come in the lattice
    // walk's order, layer by layer (the corners of a layer-L triangle lie
    // within L <= z <= L + 1), so that the table need only hold the points
    // of the last layers: a corner below the layer before the latest can
    // never come again.
    void weldExactly();

    // Calls visit(point) for every welded point in the ordered set's order.
    template <class Visit>
    void visitPointsInOrder(Visit&& visit) const;

    TriangleFinishing finishing() const override { return TriangleFinishing::Orientation; }
    void onTriangle(const SurfaceTriangle& triangle) override;

    std::ostream& block(std::size_t position);
    // Writes blocks 0, 1, 2, ... into `out` in order, destroying each after it is written.
    void flushBlocks(std::ostream& out);
    // Writes and destroys the first block left; block(k) then names the block that was k + 1.
    void flushFrontBlock(std::ostream& out);

    std::set<vertex> weldedPoints;
    std::int32_t nextPointNumber = 1;
    std::array<std::vector<std::int32_t>, 3> positiveCorners;
    std::array<std::vector<std::int32_t>, 3> negativeCorners;
    std::deque<std::unique_ptr<std::ostringstream>> sceneBlocks;

private:
    std::int32_t weldExactPoint(float x, float y, float z);
    void rebuildRecentPoints();

    const OrbitalModel& molecule_;
    bool exact_ = false;
    std::vector<vertex> exactPoints_;  // every point, in order of numbers
    // Open addressing over the points of the last layers; number 0 is empty.
    std::vector<vertex> recentPoints_;
    std::size_t recentCount_ = 0;
    float latestLayer_ = -3.0e38f; // the highest floor(lowest corner z) so far
};

template <class Visit>
void LscriptBuffers::visitPointsInOrder(Visit&& visit) const
{
    if (!exact_) {
        for (const vertex& point : weldedPoints)
            visit(point);
        return;
    }
    std::vector<vertex> sorted = exactPoints_;
    std::sort(sorted.begin(), sorted.end(), [](const vertex& a, const vertex& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    });
    for (const vertex& point : sorted)
        visit(point);
}

} // namespace orbiscribe
