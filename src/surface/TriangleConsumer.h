#pragma once

#include "surface/SurfaceTriangle.h"

#include <string>
#include <string_view>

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

    // A consumer that turns each triangle into text on its own may say so;
    // the walk then has appendTriangleText form the text of many triangles
    // (on any thread, so it must read nothing that changes) and hands it on,
    // in the triangles' order, to onTriangleText instead of onTriangle.
    virtual bool writesTriangleText() const { return false; }
    virtual void appendTriangleText(const SurfaceTriangle&, std::string&) const {}
    virtual void onTriangleText(std::string_view) {}
};

} // namespace orbiscribe
