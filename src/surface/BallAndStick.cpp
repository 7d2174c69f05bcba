#include "surface/BallAndStick.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

namespace {

// Pi as the scenes have always converted angles with it: the single-precision
// constant 3.14159, so a right angle comes out as 90.0001.
constexpr float scenePi = 3.14159f;

double degreesFromRadians(double radians) {
    return radians * 360.0 / static_cast<double>(2.0f * scenePi);
}

// Distance of a difference vector: squares summed and root taken in double,
// stored as float.
float lengthOf(const Point3& d) {
    const double x = d.x;
    const double y = d.y;
    const double z = d.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// Tilt and turn of a difference d of length `length` (> 0), in degrees.
void fillAngles(const Point3& d, float length, StickAngles& angles) {
    // The quotient is formed in double, with the stored float length.
    angles.tilt = static_cast<float>(
        degreesFromRadians(std::acos(static_cast<double>(d.y) / static_cast<double>(length))));
    if (d.x == 0.0f) {
        // atan(d.z / d.x) has no value here. The turn is chosen so that the
        // stick still points from the first atom to the second: along +z or
        // -z, or, for a bond parallel to y, any turn at all.
        angles.turn = d.z > 0.0f ? 90.0f : (d.z < 0.0f ? -90.0f : 0.0f);
        return;
    }
    double turn = degreesFromRadians(std::atan(static_cast<double>(d.z) / static_cast<double>(d.x)));
    if (d.x < 0.0f) {
        turn += 180.0;
    }
    angles.turn = static_cast<float>(turn);
}

} // namespace

float atomRadius(std::int32_t scale) {
    return static_cast<float>(scale) / 10.0f;
}

StickAngles stickGeometry(Point3 from, Point3 to) {
    const Point3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    StickAngles angles;
    angles.length = lengthOf(d);
    // Two points at the same place have no direction: tilt and turn stay 0.
    if (angles.length > 0.0f) {
        fillAngles(d, angles.length, angles);
    }
    return angles;
}

std::vector<StickGeometry> findSticks(const OrbitalModel& molecule, const SurfaceSettings& settings) {
    std::vector<StickGeometry> sticks;
    const int count = molecule.atomCount();
    // The bond test divides in single precision: the float length by the
    // scale converted to float, compared with the float bond length. A pair
    // at exactly the bond length is not bonded. A scale of 0 makes the
    // quotient infinite or NaN, so nothing is bonded.
    const float scale = static_cast<float>(settings.scale);
    for (int i = 0; i + 1 < count; ++i) {
        const std::int32_t first = i;
        const auto& atomFrom = molecule.atoms[static_cast<std::size_t>(i)];
        const Point3 from{atomFrom.x, atomFrom.y, atomFrom.z};
        for (int j = i + 1; j < count; ++j) {
            const std::int32_t second = j;
            const auto& atomTo = molecule.atoms[static_cast<std::size_t>(j)];
            const Point3 to{atomTo.x, atomTo.y, atomTo.z};
            const Point3 d{to.x - from.x, to.y - from.y, to.z - from.z};
            const float length = lengthOf(d);
            // Two atoms at the same place have no direction and get no stick.
            if (!(length / scale < settings.bondLength) || length == 0.0f) {
                continue;
            }
            StickAngles angles;
            angles.length = length;
            fillAngles(d, length, angles);
            sticks.push_back({first, second, angles.length, angles.tilt, angles.turn, from});
        }
    }
    return sticks;
}

} // namespace orbiscribe
