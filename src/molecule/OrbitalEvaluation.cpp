#include "molecule/Molecule.h"

#include <cmath>

// The orbital as a sum of Slater-type functions: a 1s function on atoms
// whose element has one shell, a 2s and three 2p functions on the others.
// The rounding points are fixed so that every platform writes the same
// scene: differences and the squared distance are rounded to float, each
// term is formed in double and added to the running float sum in double,
// and the sum is rounded back to float after every addition.

namespace orbiscribe {

void Molecule::setScale(float scale)
{
    gridScale = scale;
    for (int i = 0; i < atomCount; ++i) {
        atomX[i] *= scale;
        atomY[i] *= scale;
        atomZ[i] *= scale;
    }
    cutoffSquared = static_cast<float>(static_cast<double>(scale) * scale * cutoffSquared);
    for (int e = 0; e < basis.elementCount; ++e) {
        basis.zetaS[e] /= scale;
        basis.zetaP[e] /= scale;
        // The 2s and 2p functions carry one length factor; the 1s does not.
        if (basis.shellCount[e] == 2) {
            basis.normS[e] /= scale;
            basis.normP[e] /= scale;
        }
    }
}

void Molecule::setCutoff(float cutoffAngstrom)
{
    const float cutoffGridUnits = static_cast<float>(static_cast<double>(cutoffAngstrom) * gridScale);
    cutoffSquared = static_cast<float>(static_cast<double>(cutoffGridUnits) * cutoffGridUnits);
}

float Molecule::valueAt(float x, float y, float z) const
{
    float value = 0.0f;
    for (int i = 0; i < atomCount; ++i) {
        const float dx = x - atomX[i];
        const float dy = y - atomY[i];
        const float dz = z - atomZ[i];
        const double dxd = dx;
        const double dyd = dy;
        const double dzd = dz;
        const float distSquared = static_cast<float>(dxd * dxd + dyd * dyd + dzd * dzd);
        if (!(distSquared < cutoffSquared))
            continue;
        const double dist = static_cast<float>(std::sqrt(static_cast<double>(distSquared)));
        const int e = atomElement[i];
        const double coefS_ = coefS[i];
        const double normS_ = basis.normS[e];
        if (basis.shellCount[e] == 1) {
            value = static_cast<float>(value + coefS_ * normS_ * std::exp(-static_cast<double>(basis.zetaS[e]) * dist));
            continue;
        }
        const double normP_ = basis.normP[e];
        const double expP = static_cast<float>(std::exp(-static_cast<double>(basis.zetaP[e]) * dist));
        value = static_cast<float>(value + coefS_ * normS_ * dist * std::exp(-static_cast<double>(basis.zetaS[e]) * dist));
        value = static_cast<float>(value + static_cast<double>(coefPx[i]) * normP_ * dxd * expP);
        value = static_cast<float>(value + static_cast<double>(coefPy[i]) * normP_ * dyd * expP);
        value = static_cast<float>(value + static_cast<double>(coefPz[i]) * normP_ * dzd * expP);
    }
    return value;
}

} // namespace orbiscribe
