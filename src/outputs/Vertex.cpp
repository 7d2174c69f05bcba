#include "outputs/Vertex.h"

namespace orbiscribe {

bool vertex::operator<(const vertex& other) const
{
    // The difference is rounded to float before it is compared, so a
    // coordinate pair that differs by exactly the tolerance does not decide.
    const float differences[3] = {other.x - x, other.y - y, other.z - z};
    for (const float difference : differences) {
        if (difference > vertexTolerance)
            return true;
        if (difference < -vertexTolerance)
            return false;
    }
    return false;
}

} // namespace orbiscribe
