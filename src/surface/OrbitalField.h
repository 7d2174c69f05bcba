#pragma once

// The orbital as a field for the lattice walks (FieldRegion.h): it bounds
// itself over a box, estimates its magnitude with a proven range, and gives
// exact values from the atoms within the cutoff of a region, in vector lanes
// where the processor allows, equal bit for bit to OrbitalModel::valueAt.

#include "orbital/OrbitalBound.h"
#include "orbital/OrbitalEstimate.h"
#include "orbital/OrbitalLanes.h"
#include "orbital/OrbitalModel.h"
#include "surface/FieldRegion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orbiscribe {

// The orbital as a field for the lattice walk, able to bound itself over a box.
struct OrbitalField {
    // A region also keeps its atoms packed for the quick estimate.
    struct Region : FieldRegion {
        PackedAtoms packed;
        LaneAtoms exact; // packed for valueInLanes, where the processor allows
        std::vector<double> atomParts;
    };

    const OrbitalModel& molecule;
    // Atoms whose terms cannot add more than this over a region are left
    // out of its quick estimates (which widen their range by as much): far
    // below the threshold, so that hardly a sample more needs its exact value.
    double negligible = 0.0;
    float operator()(float x, float y, float z) const { return molecule.valueAt(x, y, z); }
    void describeRegion(const GridBox& box, Region& region) const {
        const OrbitalBoxBound bound = orbitalBoxBound(molecule, box.low, box.high, region.terms, &region.atomParts);
        region.bound = bound.magnitude;
        region.slope = bound.slope;
        region.jump = bound.jump;
        // A density has neither quick estimate nor lanes: every sample is exact.
        if (molecule.isDensity()) {
            region.packed.usable = false;
            region.exact.usable = false;
            return;
        }
        packAtoms(molecule, region.terms.data(), region.terms.size(), region.packed, region.atomParts.data(),
                  negligible);
        if (lanesAvailable()) {
            packLaneAtoms(molecule, region.terms.data(), region.terms.size(), region.exact);
        }
    }
    void describeRegion(const GridBox& box, FieldRegion& region) const {
        const OrbitalBoxBound bound = orbitalBoxBound(molecule, box.low, box.high, region.terms);
        region.bound = bound.magnitude;
        region.slope = bound.slope;
        region.jump = bound.jump;
    }
    MagnitudeRange magnitudeIn(const Region& region, float x, float y, float z) const {
        return estimateMagnitude(molecule, region.packed, x, y, z);
    }
    void magnitudesIn(const Region& region, const float xs[4], const float ys[4], const float zs[4],
                      MagnitudeRange ranges[4]) const {
        estimateFourMagnitudes(molecule, region.packed, xs, ys, zs, ranges);
    }
    float valueIn(const Region& region, float x, float y, float z) const {
        if (region.exact.usable) {
            return valueInLanes(molecule, region.exact, x, y, z);
        }
        return molecule.valueFromAtoms(region.terms.data(), region.terms.size(), x, y, z);
    }
    void fourValuesIn(const Region& region, const float xs[4], const float ys[4], const float zs[4],
                      float values[4]) const {
        if (region.exact.usable) {
            fourValuesInLanes(molecule, region.exact, xs, ys, zs, values);
            return;
        }
        for (int k = 0; k < 4; ++k) {
            values[k] = molecule.valueFromAtoms(region.terms.data(), region.terms.size(), xs[k], ys[k], zs[k]);
        }
    }
    float valueIn(const FieldRegion& region, float x, float y, float z) const {
        return molecule.valueFromAtoms(region.terms.data(), region.terms.size(), x, y, z);
    }
    // False when every atom lies beyond its cutoff (or its own reach) from the whole line x, z:
    // valueAt adds no term there and gives exactly 0. The distance is taken
    // from the float coordinates the walk samples at, with a margin far above
    // the float rounding of the evaluation's squared distance.
    bool reachesLine(std::int32_t x, std::int32_t z) const {
        const double reachSquared = static_cast<double>(molecule.cutoffSquared) * (1.0 + 1e-4);
        if (!(reachSquared < 1e300) || molecule.sampled) {
            return true;
        }
        const double xf = static_cast<float>(x);
        const double zf = static_cast<float>(z);
        for (const OrbitalModel::Atom& atom : molecule.atoms) {
            const double dx = xf - atom.x;
            const double dz = zf - atom.z;
            const double atomReachSquared = std::min(reachSquared, static_cast<double>(atom.reachSquared) * (1.0 + 1e-4));
            if (!(dx * dx + dz * dz > atomReachSquared)) {
                return true;
            }
        }
        return false;
    }
};


} // namespace orbiscribe
