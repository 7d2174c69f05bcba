#include "molecule/OrbitalBound.h"

#include "molecule/Molecule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// Relative widening of every distance for the float roundings on the way to it.
constexpr double distanceSlack = 1e-6;

// The largest value of r^k exp(-zeta r) for r in [rMin, rMax] (0 <= rMin <= rMax),
// k = 0 or 1: the function rises then falls (or only falls, or only rises),
// so its largest value is at an end or at the turning point k / zeta.
double radialMaximum(int k, double zeta, double rMin, double rMax)
{
    const auto f = [k, zeta](double r) { return (k == 0 ? 1.0 : r) * std::exp(-zeta * r); };
    double best = std::max(f(rMin), f(rMax));
    if (k > 0 && zeta > 0.0) {
        const double peak = k / zeta;
        if (peak > rMin && peak < rMax)
            best = std::max(best, f(peak));
    }
    return best;
}

} // namespace

double orbitalMagnitudeBound(const Molecule& molecule, const double low[3], const double high[3],
                             std::vector<std::int32_t>& reachingAtoms)
{
    reachingAtoms.clear();
    const double cutoffSquared = molecule.cutoffSquared;
    if (!std::isfinite(cutoffSquared))
        return infinity;
    // The computed distance of an atom that counts is below the cutoff.
    const double cutoff = std::sqrt(std::max(cutoffSquared, 0.0)) * (1.0 + distanceSlack);
    double sum = 0.0;         // bound of the value
    double partSum = 0.0;     // bound of every partial sum, term by term
    int terms = 0;
    const int count = std::clamp<int>(molecule.atomCount, 0, maxAtoms);
    for (int i = 0; i < count; ++i) {
        const double atom[3] = {molecule.atomX[i], molecule.atomY[i], molecule.atomZ[i]};
        double nearSquared = 0.0;
        double farSquared = 0.0;
        double dLow[3];
        double dHigh[3];
        for (int axis = 0; axis < 3; ++axis) {
            dLow[axis] = low[axis] - atom[axis];
            dHigh[axis] = high[axis] - atom[axis];
            const double near = dLow[axis] > 0.0 ? dLow[axis] : (dHigh[axis] < 0.0 ? -dHigh[axis] : 0.0);
            const double far = std::max(std::fabs(dLow[axis]), std::fabs(dHigh[axis]));
            nearSquared += near * near;
            farSquared += far * far;
        }
        if (!std::isfinite(farSquared))
            return infinity;
        // The float squared distance is below cutoffSquared only if the exact
        // one is below it widened by the roundings.
        if (nearSquared * (1.0 - 4 * distanceSlack) >= cutoffSquared)
            continue;
        reachingAtoms.push_back(i);
        const double rMin = std::sqrt(nearSquared) * (1.0 - distanceSlack);
        const double rMax = std::min(std::sqrt(farSquared) * (1.0 + distanceSlack), cutoff);
        if (rMax < rMin)
            continue; // only points beyond the cutoff: nothing is added
        const int e = molecule.atomElement[i];
        if (e < 0 || e >= maxElements)
            return infinity;
        const BasisParameters& basis = molecule.basis;
        const double sTerm = std::fabs(static_cast<double>(molecule.coefS[i]) * basis.normS[e]);
        if (basis.shellCount[e] == 1) {
            sum += sTerm * radialMaximum(0, basis.zetaS[e], rMin, rMax);
            partSum += sTerm * radialMaximum(0, basis.zetaS[e], rMin, rMax);
            terms += 1;
            continue;
        }
        sum += sTerm * radialMaximum(1, basis.zetaS[e], rMin, rMax);
        partSum += sTerm * radialMaximum(1, basis.zetaS[e], rMin, rMax);
        // |cx dx + cy dy + cz dz| over the box, each difference widened for its rounding.
        const double coef[3] = {molecule.coefPx[i], molecule.coefPy[i], molecule.coefPz[i]};
        double formLow = 0.0;
        double formHigh = 0.0;
        double formParts = 0.0; // the three p terms one by one
        for (int axis = 0; axis < 3; ++axis) {
            const double widen = distanceSlack * std::max(std::fabs(dLow[axis]), std::fabs(dHigh[axis]));
            const double a = coef[axis] * (dLow[axis] - widen);
            const double b = coef[axis] * (dHigh[axis] + widen);
            formLow += std::min(a, b);
            formHigh += std::max(a, b);
            formParts += std::max(std::fabs(a), std::fabs(b));
        }
        const double form = std::max(std::fabs(formLow), std::fabs(formHigh)) * (1.0 + distanceSlack);
        // Each p term's exponential is rounded to float before use.
        const double expP = radialMaximum(0, basis.zetaP[e], rMin, rMax) * (1.0 + distanceSlack);
        const double normP = std::fabs(static_cast<double>(basis.normP[e]));
        sum += normP * form * expP;
        partSum += normP * formParts * (1.0 + distanceSlack) * expP;
        terms += 4;
    }
    // Every addition to the float sum rounds by at most half an ulp of a
    // partial sum, and no partial sum exceeds the sum of the terms' bounds
    // taken one by one (the p terms may cancel only in the whole sum).
    const double bound = (sum + partSum * (terms + 8) * std::ldexp(1.0, -23)) * (1.0 + 1e-9);
    return std::isnan(bound) ? infinity : bound;
}

} // namespace orbiscribe
