#pragma once

#include "inputs/GaussianOrbitals.h"

#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// What an AIM wavefunction file (.wfn, .wfx) holds: the orbitals expanded in
// single Cartesian Gaussian primitives
//     x^a y^b z^c exp(-alpha r^2)   (about the primitive's centre, in bohr),
// without any normalisation, each orbital a coefficient per primitive.
//
// A primitive's type number names its monomial:
//     1 s; 2-4 x, y, z; 5-10 xx yy zz xy xz yz;
//     11-20 xxx yyy zzz xxy xxz yyz xyy xzz yzz xyz;
//     21-35 g and 36-56 h, in one of two orders each that writers use: the
//     AIM table (g: xxxx yyyy zzzz xxxy xxxz xyyy yyyz xzzz yzzz xxyy xxzz
//     yyzz xxyz xyyz xyzz; h: the canonical order of GaussianShells.h read
//     backwards, zzzzz yzzzz yyzzz ... xxxxx) or the other (g backwards too,
//     zzzz yzzz ... xxxx, as Gaussian orders it; h canonical, xxxxx first);
//     the orbitals' orthonormality tells which.
struct AimPrimitives {
    struct Primitive {
        int centre = 0; // from 0
        int type = 1;
        double exponent = 0.0;
    };
    struct Orbital {
        double occupation = 0.0;
        std::optional<double> energyHartree;
        bool beta = false;
        std::vector<double> coefficients; // one per primitive
    };
    std::vector<GaussianOrbitals::Atom> atoms;
    std::vector<Primitive> primitives;
    std::vector<Orbital> orbitals;
};

// The largest type number read (h).
inline constexpr int largestAimType = 56;

// The angular momentum of a type number (1 to 56).
int aimTypeMomentum(int type);

// The orbitals as the model reads them: the primitives of one centre, degree
// and exponent gathered into one Cartesian shell in the canonical order,
// whose coefficients are the file's divided by the shell's axial factor.
// Orbitals numbered by ascending energy within each spin set; the HOMO is
// the highest with an occupation of at least 1/2.
GaussianOrbitals aimOrbitals(const AimPrimitives& file, GaussianOrbitals::Source source);

} // namespace orbiscribe
