#pragma once

#include "surface/SurfaceSettings.h"
#include "surface/Point3.h"

#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// Radius of balls and sticks in grid units: 0.1 Angstrom.
float atomRadius(std::int32_t scale);

// Length and angles of a unit stick along +y turned onto a bond.
struct StickAngles {
    float length = 0.0f; // grid units
    float tilt = 0.0f;   // degrees from +y, 0 to 180
    float turn = 0.0f;   // degrees of the x-z projection from +x toward +z
};

// One bonded pair of atoms, first < second.
struct StickGeometry {
    std::int32_t first = 0;
    std::int32_t second = 0;
    float length = 0.0f;
    float tilt = 0.0f;
    float turn = 0.0f;
    Point3 anchor; // position of atom `first`
};

StickAngles stickGeometry(Point3 from, Point3 to);

// All bonded pairs in pair order (i ascending, then j ascending): pairs whose
// distance in Angstrom is below settings.bondLength.
std::vector<StickGeometry> findSticks(const OrbitalModel& molecule, const SurfaceSettings& settings);

} // namespace orbiscribe
