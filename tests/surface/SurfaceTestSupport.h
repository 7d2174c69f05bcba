/*
 * Helpers shared by the surface tests: a warning sink that discards its messages, a triangle
 * consumer that stores what it is handed for later checks, and a function that writes atom
 * positions straight into a molecule.
 */
#pragma once

#include "molecule/Molecule.h"
#include "molecule/WarningSink.h"
#include "surface/Point3.h"
#include "surface/TriangleConsumer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbiscribe::testing_support {

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// Keeps every triangle it is handed.
class RecordingConsumer : public TriangleConsumer {
public:
    explicit RecordingConsumer(TriangleFinishing kind) : kind_(kind) {}
    TriangleFinishing finishing() const override { return kind_; }
    void onTriangle(const SurfaceTriangle& triangle) override { triangles.push_back(triangle); }

    std::vector<SurfaceTriangle> triangles;

private:
    TriangleFinishing kind_;
};

// Sets the molecule's atoms to these positions, as they are given.
inline void placeAtoms(Molecule& molecule, const std::vector<Point3>& atoms) {
    // The coordinate arrays are filled by index and not resized here, so they must already have
    // room for atoms.size() entries.
    molecule.atomCount = static_cast<std::int16_t>(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        molecule.atomX[i] = atoms[i].x;
        molecule.atomY[i] = atoms[i].y;
        molecule.atomZ[i] = atoms[i].z;
    }
}

} // namespace orbiscribe::testing_support
