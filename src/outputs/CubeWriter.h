#pragma once

#include "outputs/MeshScene.h"
#include "surface/GridBounds.h"
#include "surface/IsosurfaceExtraction.h"

#include <ostream>
#include <string>

namespace orbiscribe {

class OrbitalModel;

// Writes the orbital as a Gaussian cube file: psi in bohr^-3/2 at every
// point of the conversion's lattice (the points the walk samples, from
// bounds.xLow to bounds.xHigh and likewise for y and z), with the atoms.
//
// Layout: two comment lines; the atom count, negated because an orbital line
// follows, and the origin; the three axes (point count and step vector);
// one line per atom (atomic number, its charge as a real, position); "1 N"
// for the one orbital N; then the values, x outermost and z innermost, six
// to a line and every z row starting a new line, "%13.5E" in the C locale.
// Lengths are bohr: 0.529177210903 Angstrom (CODATA 2018) for Gaussian
// inputs and sampled volumes, the Slater model's 0.52918 for the others.
//
// The values of each x plane are computed on `threads` threads (0: one per
// core), from the atoms within the cutoff of each tile of the plane (a
// Gaussian orbital's, or a density of Gaussian orbitals, from per-axis
// factors, GaussianLattice.h), and
// written in order as they come, so that the memory used grows with a plane,
// not with the lattice. Progress is reported after every x plane, below 100,
// on the calling thread; the caller reports the end.
void writeCube(std::ostream& out, const OrbitalModel& molecule, const GridBounds& bounds, std::int32_t scale,
               const OrbitalDescription& description, const ProgressCallback& progress, std::int32_t threads = 0);

// Writes the cube a model of samples alone was read from on its own points:
// its origin, its axes (any direction), its counts and its values as read,
// so that nothing is lost to interpolation. The layout is writeCube's.
void writeSampledCube(std::ostream& out, const OrbitalModel& molecule, std::int32_t scale,
                      const OrbitalDescription& description);

// A lattice of the cube's own: its first point in grid units (any real
// numbers, a Psi4 cube's origin among them) and its point counts; the step
// is one grid unit along each axis.
struct CubeLattice {
    double low[3] = {0.0, 0.0, 0.0};
    long long counts[3] = {0, 0, 0};
    // Every value exactly as OrbitalModel::valueAt gives it, a Gaussian
    // orbital's too (slower; for comparisons).
    bool exactValues = false;
};
void writeCube(std::ostream& out, const OrbitalModel& molecule, const CubeLattice& lattice, std::int32_t scale,
               const OrbitalDescription& description, const ProgressCallback& progress, std::int32_t threads = 0);

// One value as "%13.5E" writes it in the C locale: "  1.23457E-02".
std::string cubeValueText(float value);

} // namespace orbiscribe
