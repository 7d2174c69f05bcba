#pragma once

#include "inputs/Spin.h"
#include "orbital/GaussianShells.h"
#include "orbital/SampledGrid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// What a Molden file, a formatted checkpoint or a cube file holds for
// drawing orbitals, as read. Lengths in bohr, energies in hartree, orbital
// numbers absolute (1 = lowest of its spin set), atoms and shells from 0.
struct GaussianOrbitals {
    enum class Source { Molden, FormattedCheckpoint, Cube, AimWavefunction, MolekelFile };

    struct Atom {
        int atomicNumber = 0;
        std::string symbol; // "C", "Cl"
        // A ghost (a counterpoise run's basis without its nucleus): evaluated
        // with its shells, written with charge 0, not drawn as an atom.
        bool ghost = false;
        double x = 0.0;     // bohr
        double y = 0.0;
        double z = 0.0;
    };

    // One contracted shell, its functions in the file's order.
    struct Shell {
        int atom = 0;
        int angularMomentum = 0; // 0 to largestGaussianL
        bool spherical = false;
        std::vector<double> exponents;    // per bohr^2
        std::vector<double> coefficients; // as the file gives them
    };

    struct Orbital {
        std::optional<double> energyHartree;
        std::optional<double> occupation;
        std::string symmetry;
        std::vector<double> coefficients; // one per basis function, 0 where the file lists none
    };

    // One spin set (or the only set of a restricted run), by ascending number.
    struct OrbitalSet {
        std::vector<Orbital> orbitals;
        std::optional<int> homo; // from the occupations or the electron count
    };

    // One cube file: its samples, one volume per orbital listed.
    struct Volume {
        std::vector<int> orbitalNumbers; // empty: a single field without numbers, drawn as orbital 1
        std::vector<std::shared_ptr<const SampledGrid>> grids;
    };

    Source source = Source::Molden;
    std::string title;
    std::vector<Atom> atoms;
    std::vector<Shell> shells;
    int basisSize = 0;
    CartesianOrder cartesianOrder = CartesianOrder::Molden;
    CartesianNormalisation cartesianNormalisation = CartesianNormalisation::EachFunction;
    // The contraction coefficients already hold the primitives' factors.
    bool primitiveNormsIncluded = false;
    // Writers' departures from the formats, applied to the functions as read
    // (each derived in WriterConventions.h):
    // Cartesian functions of degree l >= 2 carry sqrt((2l - 1)!!) more.
    bool doubleFactorialScale = false;
    // Spherical functions with |m| = 3 and 4 have the opposite sign.
    bool flippedSphericalSigns = false;
    // The writer as the file names it ("orca"), empty when it does not;
    // consulted only where the numbers cannot tell the readings apart.
    std::string writer;
    bool unrestricted = false;
    OrbitalSet alpha;
    OrbitalSet beta;
    std::optional<Volume> volume;
    // A formatted checkpoint's SCF density matrices over the basis functions,
    // the lower triangle row by row, or empty where it has none.
    std::vector<double> totalDensity;
    std::vector<double> spinDensity;

    const OrbitalSet& set(Spin spin) const { return unrestricted && spin == Spin::Beta ? beta : alpha; }
    // The highest orbital number of the spin set (the cube's largest listed number).
    int lastOrbital(Spin spin) const;
};

// "--spin beta" on a file of one spin set. A Molden file whose orbitals
// are singly occupied and say "Spin= Alpha" may also be an unrestricted run
// cut before its beta orbitals: the message says so.
std::string noBetaSetMessage(const GaussianOrbitals& file, const std::string& fileName);

// Decides how the file's coefficients are meant where the files disagree:
// among Cartesian normalisations, whether the contraction coefficients hold
// the primitives' factors, and the writers' departures (WriterConventions.h),
// the reading whose first orbitals come out closest to orthonormal. The
// reading the file's writer implies (`writer`) is the starting one, kept
// unless another is ten times closer; that is how the words decide where the
// numbers cannot (one atom's orbitals, whose functions never overlap).
void settleNormalisation(GaussianOrbitals& orbitals);

// How far the first orbitals of each spin set are from orthonormal under
// the reading `orbitals` has now: the largest |c_i^T S c_j - delta_ij|
// (infinite when the basis is over 2500 functions).
double readingError(const GaussianOrbitals& orbitals);

// A shell's functions as the file's reading has them: shellFunctions with
// the writer's departures applied.
std::vector<std::vector<double>> functionsAsRead(const GaussianOrbitals& orbitals,
                                                 const GaussianOrbitals::Shell& shell);

// The basis overlap matrix of the shells as `orbitals` reads them now
// (row-major, basisSize x basisSize); for tests and for settleNormalisation.
std::vector<double> basisOverlap(const GaussianOrbitals& orbitals);

} // namespace orbiscribe
