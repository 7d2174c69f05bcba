#pragma once

#include "surface/SurfaceTriangle.h"

namespace orbiscribe {

// What the extraction must compute for a triangle before handing it on.
enum class TriangleFinishing {
    CornerNormals, // value0 and the gradient at all three corners
    Orientation,   // value0, the gradient at C0 and the orientation value
};

class TriangleConsumer {
public:
    virtual ~TriangleConsumer() = default;
    virtual TriangleFinishing finishing() const = 0;
    virtual void onTriangle(const SurfaceTriangle& triangle) = 0;
};

} // namespace orbiscribe
