#pragma once

#include "orbital/OrbitalModel.h"
#include "surface/GridBounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbiscribe {

// The threshold whose surface encloses a chosen fraction of an orbital's
// |psi|^2 (or of a density's electrons): the region |value| >= threshold
// holds that fraction of the whole, as the lattice samples it.
struct EnclosingThreshold {
    double threshold = 0.0; // |psi| (bohr^-3/2) or |rho| (e/bohr^3) of the surface
    double fraction = 0.0;  // the fraction the lattice gives at that threshold
    // How far the fraction may be off, as fraction points: the lattice's
    // own step (the share of the one sample at the threshold) plus the
    // difference from the lattice of every second point (half as fine), a
    // measure of what the lattice spacing leaves out.
    double error = 0.0;
    // The lattice's whole |psi|^2 (or electron count) times the cell volume,
    // bohr^3: near 1 (or the electron count) when it holds all of it.
    double latticeTotal = 0.0;
};

// From the values at lattice points (any order), weighted as |value|^2 for an
// orbital or |value| for a density: sorted by |value| from the largest, the
// threshold is the first |value| at which the running weight reaches
// `fraction` of the whole. `fraction` lies in (0, 1); values that are NaN or
// all 0 give threshold 0.
double thresholdEnclosing(const std::vector<float>& values, double fraction, bool density = false);

// The same from the model on the lattice of `bounds` at `scale` points per
// Angstrom (grid units), with its error from the coarser lattice of every
// second point. `cellBohr3` is one lattice cell's volume in bohr^3.
EnclosingThreshold enclosingThreshold(const OrbitalModel& model, const GridBounds& bounds, double fraction,
                                      double cellBohr3);

} // namespace orbiscribe
