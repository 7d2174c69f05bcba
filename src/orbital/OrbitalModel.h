#pragma once

#include "orbital/AngularType.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace orbiscribe {

// One molecule with one molecular orbital, whatever file it came from: the
// atoms, the element table the scenes list, and for every atom its valence
// Slater functions with the orbital's coefficients.
//
// Life of one conversion: build (from the classic Molecule or a MOPAC 2016+
// file), setScale once, then setCutoff, then any number of valueAt calls.
// Lengths are Angstrom as built and grid units (Angstrom x scale) after setScale.
//
// Four kinds of atom are evaluated:
// - ClassicS and ClassicSP reproduce the classic model bit for bit (its
//   constants, its rounding points and its order of terms): one 1s-type
//   function, or a 2s and three 2p functions. A file of H, C, N and O read
//   in any layout gives the same values, and so the same scene bytes.
// - General holds any shells (s, p, d) of any principal quantum number.
// - Gaussian holds contracted Gaussian shells, s to g (GaussianShells.h),
//   each kept as Cartesian monomials with the orbital's coefficients folded
//   in. A shell is left out beyond its own reach: the distance beyond which
//   it adds less than `shellPrecision` (bohr^-3/2) anywhere. The cutoff in
//   Angstrom is the Slater model's; a model with Gaussian atoms takes the
//   largest reach of its shells as its cutoff instead.
// A Slater atom has a reach too (slaterReach): the distance beyond which it
// adds less than `shellPrecision` anywhere, from its exponents, principal
// quantum numbers and coefficients. setCutoffFromReach leaves each Slater
// atom out beyond its own reach (Atom::reachSquared) and makes the largest
// reach the model's cutoff, so that no atom is cut off where it still counts
// and none is evaluated where it adds nothing that counts; the classic walk
// keeps the cutoff it is given (its scenes' bytes depend on it), and a cutoff
// given with setCutoff governs every atom alike.
// A model may also hold sampled values (a cube file's, SampledGrid.h): they
// are added wherever the point lies within the sampled volume.
class SampledGrid;

class OrbitalModel {
public:
    enum class AtomKind : std::uint8_t { ClassicS, ClassicSP, General, Gaussian };

    // One shell of a General atom: the functions of one angular momentum,
    // sharing n and the exponent. Its coefficients sit in `coefficients`
    // from `firstCoefficient`, in AngularType order (s; px py pz; d x2-y2,
    // xz, z2, yz, xy).
    struct Shell {
        std::int32_t principalQuantumNumber = 1;
        std::int32_t angularMomentum = 0; // 0, 1 or 2
        float zeta = 0.0f;                // per length unit (Angstrom, then grid units)
        double norm = 0.0;                // radial and angular factor, per length unit^(n - 1)
        std::uint32_t firstCoefficient = 0;
    };

    // One contracted Gaussian shell of a Gaussian atom: the sum over its
    // primitives of coefficient exp(-exponent r^2), times the polynomial
    // sum_m c_m x^a y^b z^c over the canonical monomials of degree l
    // (GaussianShells.h), whose coefficients sit in `coefficients` from
    // `firstCoefficient` (the orbital's coefficients already folded in).
    // Lengths as the model's (Angstrom, then grid units); the primitives'
    // coefficients carry the units of x^-l so that the value is in bohr^-3/2.
    struct GaussianShell {
        std::int32_t angularMomentum = 0; // 0 to 4
        std::uint32_t firstPrimitive = 0;
        std::uint32_t primitiveCount = 0;
        std::uint32_t firstCoefficient = 0;
        double reachSquared = 0.0; // beyond this squared distance the shell is left out
    };
    struct GaussianPrimitive {
        double exponent = 0.0;    // per length unit squared
        double coefficient = 0.0; // contraction coefficient with the primitive's norm, per length unit^l
    };

    struct Atom {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        std::int32_t element = 0; // index into elementSymbols
        AtomKind kind = AtomKind::General;
        // ClassicS and ClassicSP: the classic model's numbers as it holds them.
        float coefS = 0.0f;
        float coefPx = 0.0f;
        float coefPy = 0.0f;
        float coefPz = 0.0f;
        float zetaS = 0.0f;
        float zetaP = 0.0f;
        float normS = 0.0f;
        float normP = 0.0f;
        // General: shells[firstShell, firstShell + shellCount); Gaussian:
        // gaussianShells[firstShell, firstShell + shellCount).
        std::uint32_t firstShell = 0;
        std::uint32_t shellCount = 0;
        // The atom adds its terms where the float squared distance lies below
        // both the model's cutoffSquared and this: its own reach, which
        // setCutoffFromReach sets and setCutoff lifts (infinite, the cutoff
        // alone). In the model's length unit, squared.
        float reachSquared = std::numeric_limits<float>::infinity();
    };

    void setScale(float scale);
    void setCutoff(float cutoffAngstrom);
    // The reach of every Gaussian shell and the model's cutoff from it, for
    // the current scale and `shellPrecision`; setCutoff calls it.
    void updateGaussianReach();
    // The cutoff from the atoms' own reach: for Gaussian atoms (and sampled
    // values) as updateGaussianReach sets it, else the largest slaterReach
    // with each atom's own reach in its reachSquared, for the current scale.
    // Instead of setCutoff.
    void setCutoffFromReach();
    // The distance in the model's current length unit beyond which the
    // Slater atom adds less than `shellPrecision` anywhere; infinity for
    // numbers it cannot bound, 0 for a Gaussian atom or one that adds
    // nothing that counts.
    double slaterReach(const Atom& atom) const;

    // The orbital's value in bohr^-3/2 at a point in grid units. Allocates nothing.
    float valueAt(float x, float y, float z) const;
    // valueAt from the listed atoms only (ascending indices): the same float
    // wherever every atom left out is beyond the cutoff or its own reach.
    float valueFromAtoms(const std::int32_t* atomIndices, std::size_t count, float x, float y, float z) const;

    int atomCount() const { return static_cast<int>(atoms.size()); }
    const std::string& symbolOf(int atom) const { return elementSymbols[static_cast<std::size_t>(atoms[static_cast<std::size_t>(atom)].element)]; }

    // The element table in the scenes' order; atoms name their entry.
    std::vector<std::string> elementSymbols;
    std::vector<Atom> atoms;
    std::vector<Shell> shells;
    std::vector<float> coefficients;
    std::vector<GaussianShell> gaussianShells;
    std::vector<GaussianPrimitive> gaussianPrimitives;
    std::vector<double> gaussianCoefficients;
    // Largest value a Gaussian shell or a Slater atom may leave out beyond its reach, bohr^-3/2.
    double shellPrecision = 1e-10;
    std::shared_ptr<const SampledGrid> sampled;
    float gridScale = 1.0f;
    float cutoffSquared = 12.0f;

    // A density instead of one orbital (DensityModel.h): when `densityParts`
    // is not empty, valueAt gives sum_k densityWeights[k] psi_k^2 over these
    // orbitals (e/bohr^3), and the model's own atoms carry no terms.
    std::vector<OrbitalModel> densityParts;
    std::vector<double> densityWeights;
    // Every part is Gaussian with the same atoms and shells in the same order
    // (built with every shell kept): the shells' radial factors are then
    // computed once per point for all parts.
    bool densitySharedShells = false;
    bool isDensity() const { return !densityParts.empty(); }
};

// Whether the model's values are a cube's samples alone (no atom adds a
// function), so that they can be written and drawn on their own points.
bool holdsOnlySamples(const OrbitalModel& molecule);

} // namespace orbiscribe
