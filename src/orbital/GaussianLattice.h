#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// One Gaussian orbital on every point of a rectangular lattice (a cube
// file's points), row by row, without an exp per primitive and point.
//
// exp(-alpha r^2) = exp(-alpha dx^2) exp(-alpha dy^2) exp(-alpha dz^2): each
// primitive's factor along each axis is computed once per lattice line, so a
// point costs two multiplications and one addition per primitive. Along a row
// (x and y fixed) each shell's polynomial is one of dz alone, with
// coefficients formed once per row. What is left out:
// - a shell where the exact evaluation leaves it out (the same double squared
//   distance tested against the same reach, point by point), so that both
//   add the same shells;
// - a primitive whose term stays below shellPrecision / (the number of
//   primitives) over a whole plane or row: its largest |coefficient| A r^l
//   exp(-alpha r^2) (A the sum of the shell's monomials' |coefficients|)
//   for r at least the plane's or row's distance from the atom. Together the
//   primitives left out at a point add less than shellPrecision (1e-10
//   bohr^-3/2).
// A shell or primitive that counts nowhere on a plane is not visited on its
// rows, and along a row a shell is computed only over the window of z points
// within its reach, four points at a time (AVX2 where the processor has it,
// chosen at run time; every lane's operations are the same either way).
// The atoms are added in the model's order and the running float sum is
// rounded after each atom, as OrbitalModel::valueAt does; within an atom the
// terms are added in double in another order and with other roundings. So a
// value differs from valueAt's by at most the primitives left out, a few
// double roundings of the terms' magnitudes (2^-50 each), and where those
// move a float rounding, one float step of the running sum per atom
// (tests/orbital/GaussianLatticeTest.cpp checks it on every point of a few
// Psi4 orbitals, s to g, spherical and Cartesian).
//
// A density (DensityModel.h) whose parts share their shells goes the same
// way: each shell's radial row is computed once for all parts, each part's
// polynomial and reach are its own, and each part's running float sum is
// rounded after each atom as its own valueAt does; rho = sum of weight x
// psi^2 is then added in double in the parts' order, as densityValueAt adds
// it. Each part's value keeps the bound above (the primitives left out are
// those whose term stays small for the part with the largest angular
// coefficients), so rho differs from the exact path's by some 2 |weight|
// |psi| times that bound, summed over the parts, plus a float rounding.
//
// Only for a model of Gaussian atoms alone (no sampled values; a density
// only of parts that share their atoms, shells and primitives, each part
// suited on its own; every atom within the cutoff wherever one of its
// shells reaches: the reaches of updateGaussianReach, at most 64 primitives
// to a shell) on a lattice whose per-axis tables stay within 64 MB
// (primitives times the points of the three axes); `suits` says whether it
// applies. Elsewhere the callers evaluate point by point as before.
// Coordinates are the model's (grid units).
class GaussianLattice {
public:
    static bool suits(const OrbitalModel& model, std::size_t nx, std::size_t ny, std::size_t nz);

    // The lattice's coordinates along each axis, in grid units, as the floats
    // the exact evaluation would be given.
    GaussianLattice(const OrbitalModel& model, std::vector<float> xs, std::vector<float> ys, std::vector<float> zs);

    // Work space of one thread.
    struct Rows {
        std::vector<double> radial;
        // The plane these lists are of: per atom (atomShells[a] to
        // atomShells[a + 1]) its shells that count somewhere on the plane,
        // per shell (shellPrimitives) its primitives that do, and each such
        // primitive's coefficient times its x factor.
        std::size_t plane = static_cast<std::size_t>(-1);
        std::vector<std::uint32_t> atomShells;
        std::vector<std::uint32_t> shells;
        std::vector<std::uint32_t> shellPrimitives;
        std::vector<std::uint32_t> primitives;
        std::vector<double> planeWeights;
        // Per part (one for an orbital), its sums over one atom, and a
        // density's parts' float values: part p's row at p * (padded nz).
        std::vector<double> partSums;
        std::vector<float> partValues;
        // Of one shell on one row: the parts it reaches, their reaches and polynomials.
        std::vector<std::uint32_t> partsUsed;
        std::vector<double> partReach;
        std::vector<double> q;
    };

    // The values of the row x = xs[i], y = ys[j], zs.size() of them: psi,
    // or rho for a density.
    void row(std::size_t i, std::size_t j, float* values, Rows& rows) const;

    std::size_t nz() const { return zs_.size(); }

private:
    struct Primitive {
        double alpha;
        double coefficient;
        double peakSquared; // r^2 where r^l exp(-alpha r^2) is largest: l / (2 alpha)
        double peakBound;   // |coefficient| A (l / (2 alpha e))^(l/2), the largest its term can be
    };
    struct Shell {
        int l;
        double reachSquared; // the largest of the parts'
        double angularSum;   // A, the largest of the parts'
        std::uint32_t firstPrimitive;
        std::uint32_t primitiveCount;
    };
    struct Atom {
        std::uint32_t firstShell;
        std::uint32_t shellCount;
        int largestL;
        double largestReachSquared;
    };

    void findLivingPrimitives(std::size_t i, Rows& rows) const;
    // Every part's value along the row, part p's at values + p * stride.
    void partRows(std::size_t i, std::size_t j, float* values, std::size_t stride, Rows& rows) const;

    std::vector<float> xs_, ys_, zs_;
    std::size_t paddedZ_ = 0; // zs_.size() rounded up to the vector width
    std::vector<Atom> atoms_;
    std::vector<Shell> shells_;
    std::vector<Primitive> primitives_;
    // Per shell and part (shell s, part p at s * partCount_ + p): the part's
    // monomials' coefficients (canonical order) and its shell's reach.
    std::size_t partCount_ = 1;
    std::vector<const double*> partCoefficients_;
    std::vector<double> partReach_;
    std::vector<double> densityWeights_; // empty for an orbital
    double primitivePrecision_ = 0.0;
    // Per atom: dx at every x, dy at every y; dz, dz^2 and dz^c (c = 1..largest l) at every z (padded).
    std::vector<double> dx_, dy_, dz2_, dzPowers_;
    std::vector<std::size_t> dzPowerStart_; // per atom, its first row in dzPowers_
    std::vector<std::size_t> nearestZ_;     // per atom, the z index of least dz^2
    double zStep_ = 0.0;                    // the z lattice's mean step, 0 where it has none
    double inverseZStep_ = 0.0;
    std::vector<double> zIndex_;            // per atom, its z in steps from zs[0]
    // Per primitive: exp(-alpha dx^2) at every x, likewise y and z (padded).
    std::vector<double> ex_, ey_, ez_;
};

} // namespace orbiscribe
