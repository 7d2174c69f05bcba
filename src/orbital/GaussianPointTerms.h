#pragma once

#include "orbital/GaussianShells.h"

#include <cmath>
#include <cstdint>

namespace orbiscribe {

// What a point shares among the Gaussian shells of one atom: its offset from
// the atom, the squared distance and the powers of each offset up to the
// highest shell read. One orbital's evaluation and a density's (many
// orbitals over the same shells) both build it, so both add the same terms
// in the same order and agree bit for bit.
struct GaussianPointTerms {
    double r2 = 0.0;
    double px[largestGaussianL + 1];
    double py[largestGaussianL + 1];
    double pz[largestGaussianL + 1];

    GaussianPointTerms(double dx, double dy, double dz) : r2(dx * dx + dy * dy + dz * dz)
    {
        px[0] = py[0] = pz[0] = 1.0;
        for (int k = 1; k <= largestGaussianL; ++k) {
            px[k] = px[k - 1] * dx;
            py[k] = py[k - 1] * dy;
            pz[k] = pz[k - 1] * dz;
        }
    }

    // The shell's Cartesian polynomial of degree l with its coefficients `c`
    // (in the model's monomial order: x^a y^b z^c with a, then b, falling).
    double angular(const double* c, int l) const
    {
        double sum = 0.0;
        for (int a = l; a >= 0; --a)
            for (int b = l - a; b >= 0; --b)
                sum += *c++ * px[a] * py[b] * pz[l - a - b];
        return sum;
    }
};

} // namespace orbiscribe
