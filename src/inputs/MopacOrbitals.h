#pragma once

#include "inputs/Spin.h"
#include "orbital/AngularType.h"

#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// What a MOPAC 2016+ output (.out or .aux) holds for drawing orbitals, as
// read, before any exponent is looked up. Lengths in Angstrom, energies in eV,
// orbital numbers absolute (1 = lowest), atoms and basis functions from 0.
struct MopacOrbitals {
    struct Atom {
        std::string symbol; // as MOPAC writes it: "C", "Cl"
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    // One atomic orbital (basis function) in the file's order.
    struct BasisFunction {
        int atom = 0;
        AngularType type = AngularType::S;
        int principalQuantumNumber = 0; // 0 where the file does not say (.out)
        double zetaPerBohr = 0.0;       // 0 where the file does not say (.out)
    };

    // The orbitals of one spin set (or of the only set of an RHF run), as far
    // as the file prints them: orbitals firstOrbital..lastOrbital.
    struct OrbitalSet {
        int firstOrbital = 0; // 0 and lastOrbital -1 when none is printed
        int lastOrbital = -1;
        // Orbital-major: coefficients[(mo - firstOrbital) * basis.size() + ao].
        std::vector<double> coefficients;
        std::vector<double> energies;    // eV, one per printed orbital, or empty
        std::vector<double> occupancies; // one per printed orbital, or empty
        // MOPAC's symmetry label of each printed orbital, counter and irrep
        // ("1b1", "2a1g", "71A", "????" where it assigns none), or empty.
        std::vector<std::string> symmetries;
        // Number of the highest occupied orbital of this set: filled plus open
        // levels of an RHF run, the electrons of this spin of a UHF run.
        std::optional<int> homo;
        // RHF: how many of the levels up to the HOMO are open, each holding
        // one electron (MOPAC's "SINGLY OCCUPIED LEVELS"), where no
        // occupancies are given.
        int openLevels = 0;

        bool holds(int mo) const { return mo >= firstOrbital && mo <= lastOrbital; }
        double coefficient(int mo, int ao, int basisSize) const
        {
            return coefficients[static_cast<std::size_t>(mo - firstOrbital) * static_cast<std::size_t>(basisSize) +
                                static_cast<std::size_t>(ao)];
        }
    };

    enum class Layout { Out, Aux };

    Layout layout = Layout::Out;
    std::string method; // "PM3", "PM6", "PM7", "AM1", "RM1", "MNDO", ... or empty
    std::string title;  // the molecule's title line, if the file has one
    std::vector<Atom> atoms;              // the final geometry
    std::vector<BasisFunction> basis;     // every atomic orbital, atom by atom
    bool unrestricted = false;            // UHF: alpha and beta sets
    OrbitalSet alpha;                     // the orbitals of an RHF run, or the alpha set
    OrbitalSet beta;                      // UHF only
    int orbitalCount = 0;                 // NORBS: the number of basis functions
};

} // namespace orbiscribe
