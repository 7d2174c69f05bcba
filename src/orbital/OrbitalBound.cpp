#include "orbital/OrbitalBound.h"

#include "orbital/DensityModel.h"

#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"
#include "orbital/SampledGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// Relative widening of every distance for the float roundings on the way to it.
constexpr double distanceSlack = 1e-6;
// The largest rounding of a float among the subnormals (half of 2^-149), doubled.
constexpr double subnormalRounding = 0x1p-149;
// Within this many grid units whole numbers are exact floats, and so are a
// tile's centres, formed as the float of x0 + x1 halved.
constexpr double exactGridReach = 0x1p23;

// r^k exp(-zeta r) over one distance range [rMin, rMax], 0 <= rMin <= rMax,
// for any k: the exponentials at the two ends are taken once.
class RadialRange {
public:
    RadialRange(double zeta, double rMin, double rMax)
        : zeta_(zeta), rMin_(rMin), rMax_(rMax), expMin_(std::exp(-zeta * rMin)), expMax_(std::exp(-zeta * rMax))
    {
    }

    // The largest value: at an end, or at r = k / zeta inside.
    double maximum(int k) const
    {
        double best = std::max(power(rMin_, k) * expMin_, power(rMax_, k) * expMax_);
        if (k > 0 && zeta_ > 0.0) {
            const double peak = k / zeta_;
            if (peak > rMin_ && peak < rMax_)
                best = std::max(best, power(peak, k) * std::exp(-zeta_ * peak));
        }
        return best;
    }

    // A bound of |d/dr (r^k exp(-zeta r))| = |k r^(k-1) - zeta r^k| exp(-zeta r).
    double slope(int k) const
    {
        const double falling = std::fabs(zeta_) * maximum(k);
        return k == 0 ? falling : k * maximum(k - 1) + falling;
    }

private:
    static double power(double r, int k)
    {
        double result = 1.0;
        for (int j = 0; j < k; ++j)
            result *= r;
        return result;
    }

    double zeta_;
    double rMin_;
    double rMax_;
    double expMin_;
    double expMax_;
};

// The largest r^k exp(-alpha r^2) over [r0, r1]: at an end, or at
// r = sqrt(k / (2 alpha)) inside, where it peaks.
double gaussianMaximum(int k, double alpha, double r0, double r1)
{
    const auto at = [k, alpha](double r) { return std::pow(r, k) * std::exp(-alpha * r * r); };
    double best = std::max(at(r0), at(r1));
    if (k > 0) {
        const double peak = std::sqrt(k / (2.0 * alpha));
        if (peak > r0 && peak < r1)
            best = std::max(best, at(peak));
    }
    return best;
}

// What the terms of one atom can add, in two ways: `whole` bounds their sum,
// `parts` bounds each term alone and adds those (the partial sums' bound).
// `slope` bounds the length of the terms' exact gradient, `zetaReach` the
// largest zeta r over the range (for the terms' own rounding).
struct TermBound {
    double cut = 0.0; // terms a shell's reach may switch on or off inside the box
    double whole = 0.0;
    double parts = 0.0;
    double slope = 0.0;
    double zetaReach = 0.0;
    int additions = 0;
};

class AtomBox {
public:
    AtomBox(const double low[3], const double high[3], const OrbitalModel::Atom& atom)
    {
        const double centre[3] = {atom.x, atom.y, atom.z};
        for (int axis = 0; axis < 3; ++axis) {
            // Each float difference lies within a relative 2^-24 of the exact one.
            const double a = low[axis] - centre[axis];
            const double b = high[axis] - centre[axis];
            const double widen = distanceSlack * std::max(std::fabs(a), std::fabs(b));
            dLow[axis] = a - widen;
            dHigh[axis] = b + widen;
            const double near = a > 0.0 ? a : (b < 0.0 ? -b : 0.0);
            const double far = std::max(std::fabs(a), std::fabs(b));
            nearSquared += near * near;
            farSquared += far * far;
        }
    }

    // The largest |c . d| over the box; `parts` receives sum |c_k| max |d_k|.
    double linearForm(const double c[3], double& parts) const
    {
        double formLow = 0.0;
        double formHigh = 0.0;
        parts = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double a = c[axis] * dLow[axis];
            const double b = c[axis] * dHigh[axis];
            formLow += std::min(a, b);
            formHigh += std::max(a, b);
            parts += std::max(std::fabs(a), std::fabs(b));
        }
        return std::max(std::fabs(formLow), std::fabs(formHigh)) * (1.0 + distanceSlack);
    }

    double dLow[3];
    double dHigh[3];
    double nearSquared = 0.0;
    double farSquared = 0.0;
};

// The five d functions as valueAt forms them, as multiples of r^2: their
// largest magnitudes on the unit sphere, and the symmetric matrix of the sum.
double matrixNorm(const float* c);

double quadraticBound(const float* c, double& parts)
{
    constexpr double inverseTwoRootThree = 0.28867513459481288225;
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
    const double largest[5] = {0.5, 0.5, 2.0 * inverseTwoRootThree, 0.5, 0.5};
    parts = 0.0;
    for (int k = 0; k < 5; ++k)
        parts += std::fabs(c[k]) * largest[k];
    // (xx - yy)/2 c0 + xz c1 + (2zz - xx - yy)/(2 sqrt 3) c2 + yz c3 + xy c4.
    const double m[3][3] = {
        {0.5 * c0 - inverseTwoRootThree * c2, 0.5 * c4, 0.5 * c1},
        {0.5 * c4, -0.5 * c0 - inverseTwoRootThree * c2, 0.5 * c3},
        {0.5 * c1, 0.5 * c3, 2.0 * inverseTwoRootThree * c2},
    };
    double rowSum = 0.0;
    for (const auto& row : m)
        rowSum = std::max(rowSum, std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]));
    return std::min(rowSum, parts);
}

// The largest absolute row sum of the d functions' matrix: no smaller than its spectral norm.
double matrixNorm(const float* c)
{
    constexpr double inverseTwoRootThree = 0.28867513459481288225;
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
    const double rows[3] = {
        std::fabs(0.5 * c0 - inverseTwoRootThree * c2) + std::fabs(0.5 * c4) + std::fabs(0.5 * c1),
        std::fabs(0.5 * c4) + std::fabs(-0.5 * c0 - inverseTwoRootThree * c2) + std::fabs(0.5 * c3),
        std::fabs(0.5 * c1) + std::fabs(0.5 * c3) + std::fabs(2.0 * inverseTwoRootThree * c2),
    };
    return std::max({rows[0], rows[1], rows[2]});
}

TermBound atomTerms(const OrbitalModel& model, const OrbitalModel::Atom& atom, const AtomBox& box, double rMin,
                    double rMax, bool& bounded)
{
    TermBound bound;
    using AtomKind = OrbitalModel::AtomKind;
    switch (atom.kind) {
    case AtomKind::ClassicS: {
        const RadialRange radialS(atom.zetaS, rMin, rMax);
        const double s = std::fabs(static_cast<double>(atom.coefS) * atom.normS) *
                         radialS.maximum(0);
        bound.whole = bound.parts = s;
        bound.slope = std::fabs(static_cast<double>(atom.coefS) * atom.normS) * radialS.slope(0);
        bound.zetaReach = std::fabs(static_cast<double>(atom.zetaS)) * rMax;
        bound.additions = 1;
        break;
    }
    case AtomKind::ClassicSP: {
        const RadialRange radialS(atom.zetaS, rMin, rMax);
        const RadialRange radialP(atom.zetaP, rMin, rMax);
        const double s = std::fabs(static_cast<double>(atom.coefS) * atom.normS) *
                         radialS.maximum(1);
        const double c[3] = {atom.coefPx, atom.coefPy, atom.coefPz};
        double parts = 0.0;
        const double form = box.linearForm(c, parts);
        // The exponential is rounded to float before use: relatively, or by
        // up to 2^-150 where it falls among the float subnormals.
        const double expP = radialP.maximum(0) * (1.0 + distanceSlack) + subnormalRounding;
        const double normP = std::fabs(static_cast<double>(atom.normP));
        bound.whole = s + normP * form * expP;
        bound.parts = s + normP * parts * (1.0 + distanceSlack) * expP;
        // grad (c.d e^(-zeta r)) = c e^(-zeta r) + (c.d) grad e^(-zeta r), |c.d| <= |c| r.
        const double cLength = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        bound.slope = std::fabs(static_cast<double>(atom.coefS) * atom.normS) * radialS.slope(1) +
                      normP * cLength *
                          (radialP.maximum(0) +
                           std::fabs(static_cast<double>(atom.zetaP)) * radialP.maximum(1));
        bound.zetaReach = std::max(std::fabs(static_cast<double>(atom.zetaS)), std::fabs(static_cast<double>(atom.zetaP))) * rMax;
        bound.additions = 4;
        break;
    }
    case AtomKind::General: {
        if (std::size_t{atom.firstShell} + atom.shellCount > model.shells.size()) {
            bounded = false;
            return bound;
        }
        for (std::uint32_t k = 0; k < atom.shellCount; ++k) {
            const OrbitalModel::Shell& shell = model.shells[atom.firstShell + k];
            const int l = shell.angularMomentum;
            const std::size_t functions = l == 0 ? 1 : (l == 1 ? 3 : 5);
            if (l < 0 || l > 2 || std::size_t{shell.firstCoefficient} + functions > model.coefficients.size()) {
                bounded = false;
                return bound;
            }
            const float* c = model.coefficients.data() + shell.firstCoefficient;
            const int radialPower = std::max(shell.principalQuantumNumber - 1 - l, 0);
            const double norm = std::fabs(shell.norm);
            const double zeta = std::fabs(static_cast<double>(shell.zeta));
            const RadialRange radial(shell.zeta, rMin, rMax);
            bound.zetaReach = std::max(bound.zetaReach, zeta * rMax);
            if (l == 0) {
                const double s = norm * std::fabs(static_cast<double>(c[0])) *
                                 radial.maximum(radialPower);
                bound.whole += s;
                bound.parts += s;
                bound.slope += norm * std::fabs(static_cast<double>(c[0])) * radial.slope(radialPower);
            } else if (l == 1) {
                const double cd[3] = {c[0], c[1], c[2]};
                double parts = 0.0;
                const double form = box.linearForm(cd, parts);
                const double largest = norm * radial.maximum(radialPower);
                bound.whole += largest * form;
                bound.parts += largest * parts * (1.0 + distanceSlack);
                // |grad (r^k e^(-zeta r) c.d)| <= |c| ((1 + k) r^k + zeta r^(k+1)) e^(-zeta r).
                const double cLength = std::sqrt(cd[0] * cd[0] + cd[1] * cd[1] + cd[2] * cd[2]);
                bound.slope += norm * cLength *
                               ((1 + radialPower) * radial.maximum(radialPower) +
                                zeta * radial.maximum(radialPower + 1));
            } else {
                double parts = 0.0;
                const double quadratic = quadraticBound(c, parts);
                const double largest = norm * radial.maximum(radialPower + 2);
                bound.whole += largest * quadratic;
                bound.parts += largest * parts;
                // |Q| <= rho r^2 and |grad Q| <= 2 rho r, rho <= the largest row sum.
                const double rho = matrixNorm(c);
                bound.slope += norm * rho *
                               ((2 + radialPower) * radial.maximum(radialPower + 1) +
                                zeta * radial.maximum(radialPower + 2));
            }
            bound.additions += static_cast<int>(functions);
        }
        break;
    }
    case AtomKind::Gaussian: {
        // Each shell is P(d) g(r) with P a sum of monomials of degree l and
        // g = sum_k c_k exp(-alpha_k r^2). |P| <= A r^l with A the sum of its
        // |coefficients|, |grad P| <= sqrt(3) l A r^(l-1), and
        // |grad g| <= sum_k |c_k| 2 alpha_k r exp(-alpha_k r^2).
        if (std::size_t{atom.firstShell} + atom.shellCount > model.gaussianShells.size()) {
            bounded = false;
            return bound;
        }
        for (std::uint32_t s = 0; s < atom.shellCount; ++s) {
            const OrbitalModel::GaussianShell& shell = model.gaussianShells[atom.firstShell + s];
            const int l = shell.angularMomentum;
            if (l < 0 || l > largestGaussianL ||
                std::size_t{shell.firstPrimitive} + shell.primitiveCount > model.gaussianPrimitives.size() ||
                std::size_t{shell.firstCoefficient} + cartesianCount(l) > model.gaussianCoefficients.size() ||
                !std::isfinite(shell.reachSquared)) {
                bounded = false;
                return bound;
            }
            const double reach = std::sqrt(shell.reachSquared) * (1.0 + 1e-9);
            if (!(rMin < reach))
                continue; // never added inside the box
            const double r1 = std::min(rMax, reach);
            double angular = 0.0;
            for (int m = 0; m < cartesianCount(l); ++m)
                angular += std::fabs(model.gaussianCoefficients[shell.firstCoefficient + static_cast<std::uint32_t>(m)]);
            double magnitude = 0.0;
            double slope = 0.0;
            for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
                const OrbitalModel::GaussianPrimitive& primitive = model.gaussianPrimitives[shell.firstPrimitive + k];
                const double alpha = primitive.exponent;
                const double c = std::fabs(primitive.coefficient);
                if (!(alpha > 0.0) || !std::isfinite(alpha) || !std::isfinite(c)) {
                    bounded = false;
                    return bound;
                }
                magnitude += c * gaussianMaximum(l, alpha, rMin, r1);
                slope += c * ((l > 0 ? std::sqrt(3.0) * l * gaussianMaximum(l - 1, alpha, rMin, r1) : 0.0) +
                              2.0 * alpha * gaussianMaximum(l + 1, alpha, rMin, r1));
            }
            magnitude *= angular;
            slope *= angular;
            bound.whole += magnitude;
            bound.parts += magnitude;
            bound.slope += slope;
            if (reach < rMax)
                bound.cut += magnitude;
        }
        bound.additions = 1;
        break;
    }
    default:
        bounded = false;
        break;
    }
    return bound;
}

} // namespace

OrbitalBoxBound orbitalBoxBound(const OrbitalModel& model, const double low[3], const double high[3],
                                std::vector<std::int32_t>& reachingAtoms, std::vector<double>* atomParts)
{
    if (model.isDensity())
        return densityBoxBound(model, low, high, reachingAtoms, atomParts);
    reachingAtoms.clear();
    if (atomParts != nullptr)
        atomParts->clear();
    OrbitalBoxBound result;
    const int count = model.atomCount();
    // Where the proof below does not hold, every atom may reach the box and
    // nothing is bounded: the walk then takes each value exactly.
    const auto unbounded = [&] {
        reachingAtoms.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            reachingAtoms[static_cast<std::size_t>(i)] = i;
        if (atomParts != nullptr)
            atomParts->assign(reachingAtoms.size(), infinity);
        return OrbitalBoxBound{};
    };
    const double cutoffSquared = model.cutoffSquared;
    if (!std::isfinite(cutoffSquared))
        return unbounded();
    // Sampled values: the largest sample of the cells the box touches.
    double sampledPart = 0.0;
    if (model.sampled) {
        const double bohrPerUnit = 1.0 / (static_cast<double>(model.gridScale) * gaussianBohrAngstrom);
        // Widened for the float coordinates and the conversion to bohr.
        double lowBohr[3];
        double highBohr[3];
        for (int axis = 0; axis < 3; ++axis) {
            const double widen = 1e-6 * (std::fabs(low[axis]) + std::fabs(high[axis]) + 1.0);
            lowBohr[axis] = (low[axis] - widen) * bohrPerUnit;
            highBohr[axis] = (high[axis] + widen) * bohrPerUnit;
        }
        sampledPart = model.sampled->magnitudeBound(lowBohr, highBohr);
        if (!std::isfinite(sampledPart))
            return unbounded();
    }
    // The proof takes every point of the box, and every float the walk forms
    // from one (a lattice point, a tile's half-integer centre, a midpoint, a
    // gradient step), to lie within a small distance of the box. Beyond 2^23
    // grid units the floats are spaced a whole unit or more apart and that fails.
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(low[axis]) < exactGridReach && std::fabs(high[axis]) < exactGridReach))
            return unbounded();
    }
    double whole = sampledPart;
    double parts = sampledPart;
    double termSlack = 0.0; // the terms' own roundings, from the float distance
    double slope = 0.0;     // atoms within the cutoff everywhere in the box
    double cutAtoms = 0.0;  // atoms the cutoff may switch on or off inside the box
    int additions = model.sampled ? 1 : 0;
    bool bounded = true;
    for (int i = 0; i < count; ++i) {
        const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(i)];
        const AtomBox box(low, high, atom);
        if (!std::isfinite(box.farSquared))
            return unbounded();
        // The evaluation adds the atom where the float squared distance lies
        // below both the cutoff and the atom's own reach, that is below the
        // smaller of the two floats.
        const double atomCutoffSquared = std::min(cutoffSquared, static_cast<double>(atom.reachSquared));
        // The float squared distance is below atomCutoffSquared only if the
        // exact one is below it widened by the roundings.
        if (box.nearSquared * (1.0 - 4 * distanceSlack) >= atomCutoffSquared)
            continue;
        reachingAtoms.push_back(i);
        if (atomParts != nullptr)
            atomParts->push_back(0.0);
        const double rMin = std::sqrt(box.nearSquared) * (1.0 - distanceSlack);
        // The computed distance of an atom that counts is below its cutoff.
        const double cutoff = std::sqrt(std::max(atomCutoffSquared, 0.0)) * (1.0 + distanceSlack);
        const double rMax = std::min(std::sqrt(box.farSquared) * (1.0 + distanceSlack), cutoff);
        if (rMax < rMin)
            continue; // only points beyond the cutoff: nothing is added
        const TermBound terms = atomTerms(model, atom, box, rMin, rMax, bounded);
        // The computed terms differ from the exact ones by far less than this widening.
        if (atomParts != nullptr)
            atomParts->back() = (terms.parts + terms.parts * (5.0 + terms.zetaReach) * 1e-6) * (1.0 + 1e-6);
        whole += terms.whole;
        parts += terms.parts;
        additions += terms.additions;
        // A relative error of some 3e-7 in the float distance moves each term
        // by at most (k + zeta r) times that, k <= 4.
        termSlack += terms.parts * (5.0 + terms.zetaReach) * 1e-6;
        cutAtoms += terms.cut;
        if (box.farSquared * (1.0 + 4 * distanceSlack) < atomCutoffSquared)
            slope += terms.slope;
        else
            cutAtoms += terms.whole;
    }
    if (!bounded)
        return result;
    // Samples alone: the field is their interpolation rounded once to float,
    // which never exceeds the largest sample, and is exactly 0 outside them.
    // No sum is rounded, so no allowance is added: a level as small as the
    // smallest float is still proven on faces beyond the samples.
    if (model.sampled && additions == 1 && whole == sampledPart) {
        result.magnitude = sampledPart;
        return result;
    }
    // Every addition to the float sum rounds by at most half an ulp of a
    // partial sum, and no partial sum exceeds the terms' bounds added one by
    // one; each term's own double arithmetic is covered by the last factor.
    // Among float subnormals half an ulp is 2^-150 whatever the sum, which
    // no relative allowance covers: each addition may add that much more.
    const double rounding =
        (parts * (additions + 8) * std::ldexp(1.0, -23) + additions * subnormalRounding) * (1.0 + 1e-9);
    const double magnitude = (whole + rounding) * (1.0 + 1e-9);
    if (!std::isnan(magnitude))
        result.magnitude = magnitude;
    const double jump = (2.0 * (cutAtoms + rounding + termSlack)) * (1.0 + 1e-9);
    if (std::isfinite(slope) && std::isfinite(jump) && !model.sampled) {
        result.slope = slope * (1.0 + 1e-6);
        result.jump = jump;
    }
    return result;
}

double orbitalMagnitudeBound(const OrbitalModel& model, const double low[3], const double high[3],
                             std::vector<std::int32_t>& reachingAtoms)
{
    return orbitalBoxBound(model, low, high, reachingAtoms).magnitude;
}

} // namespace orbiscribe
