#pragma once

namespace orbiscribe {

// A point or vector of three single-precision floats, in grid units.
struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Point3&, const Point3&) = default;
};

} // namespace orbiscribe
