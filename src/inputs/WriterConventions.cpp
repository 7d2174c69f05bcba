/*
 * Picks a sign or a scale for one shell function; the two flags never act on the same function.
 */
#include "inputs/WriterConventions.h"

#include "orbital/GaussianShells.h"

#include <cmath>

namespace orbiscribe {

double writerFactor(int l, bool spherical, int function, bool doubleFactorialScale, bool flippedSphericalSigns)
{
    if (spherical && l >= 2) {
        // Functions 5 to 8 give 3, 3, 4, 4.
        const int m = (function + 1) / 2;
        return flippedSphericalSigns && (m == 3 || m == 4) ? -1.0 : 1.0;
    }
    return doubleFactorialScale ? std::sqrt(doubleFactorial(2 * l - 1)) : 1.0;
}

} // namespace orbiscribe
