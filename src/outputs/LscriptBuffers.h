#pragma once

#include "outputs/Vertex.h"
#include "surface/TriangleConsumer.h"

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

    TriangleFinishing finishing() const override { return TriangleFinishing::Orientation; }
    void onTriangle(const SurfaceTriangle& triangle) override;

    std::ostream& block(std::size_t position);
    // Writes blocks 0, 1, 2, ... into `out` in order, destroying each after it is written.
    void flushBlocks(std::ostream& out);

    std::set<vertex> weldedPoints;
    std::int32_t nextPointNumber = 1;
    std::array<std::vector<std::int32_t>, 3> positiveCorners;
    std::array<std::vector<std::int32_t>, 3> negativeCorners;
    std::deque<std::unique_ptr<std::ostringstream>> sceneBlocks;

private:
    const OrbitalModel& molecule_;
};

} // namespace orbiscribe
