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
// Only for a model of Gaussian atoms alone (no sampled values, no density,
// every atom within the cutoff wherever one of its shells reaches: the
// reaches of updateGaussianReach, at most 64 primitives to a shell) on a
// lattice whose per-axis tables stay within 64 MB (primitives times the
// points of the three axes); `suits` says whether it applies. Elsewhere the
// callers evaluate point by point as before. Coordinates are the model's
// (grid units).
class GaussianLattice {
public:
    static bool suits(const OrbitalModel& model, std::size_t nx, std::size_t ny, std::size_t nz);

    // The lattice's coordinates along each axis, in grid units, as the floats
    // the exact evaluation would be given.
    GaussianLattice(const OrbitalModel& model, std::vector<float> xs, std::vector<float> ys, std::vector<float> zs);

    // Work space of one thread.
    struct Rows {
        std::vector<double> atomSum;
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
    };

    // The values of the row x = xs[i], y = ys[j], zs.size() of them.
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
        double reachSquared;
        double angularSum; // A
        std::uint32_t firstPrimitive;
        std::uint32_t primitiveCount;
        const double* coefficients; // the monomials', canonical order
    };
    struct Atom {
        std::uint32_t firstShell;
        std::uint32_t shellCount;
        int largestL;
        double largestReachSquared;
    };

    void findLivingPrimitives(std::size_t i, Rows& rows) const;

    std::vector<float> xs_, ys_, zs_;
    std::size_t paddedZ_ = 0; // zs_.size() rounded up to the vector width
    std::vector<Atom> atoms_;
    std::vector<Shell> shells_;
    std::vector<Primitive> primitives_;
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
