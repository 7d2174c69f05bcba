#pragma once

#include "surface/SurfaceTriangle.h"

#include <array>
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

    // A text consumer whose triangle text is made of one piece per corner,
    // each a function of the corner's point and normal alone (with the
    // corner-normals finishing), may also say so: the walk then forms each
    // crossing point's piece once, with appendCornerText, however many
    // triangles share it, and joins three pieces with appendTriangleFromCorners.
    // The result must equal appendTriangleText's, byte for byte.
    virtual bool joinsCornerText() const { return false; }
    virtual void appendCornerText(const Point3& /*point*/, const Point3& /*normal*/, std::string&) const {}
    virtual void appendTriangleFromCorners(const std::array<std::string_view, 3>& /*corners*/, float /*value0*/,
                                           std::string&) const {}
};

} // namespace orbiscribe
