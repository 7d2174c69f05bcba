/*
 * Evaluates a density as the weighted sum of squared orbital values and bounds it over a box.
 * Point evaluation either asks each part for its value or, when the parts share shells, walks the
 * atoms once per group of parts and reuses the exponentials. The box bound combines the parts' own
 * bounds by the rules for a square and merges their atom lists. Parts and weights are matched by
 * index, so both lists must keep the same order.
 */
#include "orbital/DensityModel.h"

#include "orbital/GaussianPointTerms.h"
#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {

namespace {

// The parts' values when they share their shells: each part's float exactly
// as its own valueAt (or valueFromAtoms) gives it, the same terms added in
// the same order, but every shell's radial factor (its exp calls) computed
// once for all parts. Parts are taken `chunk` at a time, without allocating.
double sharedShellDensity(const OrbitalModel& density, const std::int32_t* atomIndices, std::size_t count, float x,
                          float y, float z)
{
    // The group size fixes the stack arrays below; 130 parts, for example, are handled as 64, 64
    // and 2.
    constexpr std::size_t chunk = 64;
    const std::vector<OrbitalModel>& parts = density.densityParts;
    const OrbitalModel& first = parts.front();
    // A null index list means every atom, and count is then ignored.
    const std::size_t atomTotal = atomIndices ? count : first.atoms.size();
    double rho = 0.0;
    for (std::size_t begin = 0; begin < parts.size(); begin += chunk) {
        const std::size_t n = std::min(chunk, parts.size() - begin);
        float values[chunk];
        double sums[chunk];
        bool within[chunk];
        for (std::size_t k = 0; k < n; ++k)
            values[k] = 0.0f;
        // Atom order must be kept: the running values are rounded to float after each atom, so
        // another order could change the last bits.
        for (std::size_t a = 0; a < atomTotal; ++a) {
            const std::size_t atomIndex = atomIndices ? static_cast<std::size_t>(atomIndices[a]) : a;
            const OrbitalModel::Atom& atom = first.atoms[atomIndex];
            // The cutoff test as addAtomTerms makes it, against each part's cutoff.
            const float fx = x - atom.x;
            const float fy = y - atom.y;
            const float fz = z - atom.z;
            const double fxd = fx;
            const double fyd = fy;
            const double fzd = fz;
            const float distSquared = static_cast<float>(fxd * fxd + fyd * fyd + fzd * fzd);
            bool any = false;
            for (std::size_t k = 0; k < n; ++k) {
                // Parts may have different cutoffs, so each keeps its own flag; an atom is skipped
                // only when it lies outside all of them.
                within[k] = distSquared < parts[begin + k].cutoffSquared;
                any = any || within[k];
                sums[k] = 0.0;
            }
            if (!any)
                continue;
            // The shells as gaussianAtomValue adds them.
            const GaussianPointTerms point(static_cast<double>(x) - atom.x, static_cast<double>(y) - atom.y,
                                           static_cast<double>(z) - atom.z);
            // The cutoff test above uses differences rounded to float, while the shells use the
            // distance point derives from double differences. Mixing the two would break agreement
            // with valueAt.
            const double r2 = point.r2;
            for (std::uint32_t s = atom.firstShell; s < atom.firstShell + atom.shellCount; ++s) {
                // The exponentials are worth computing only if some part inside its cutoff also
                // reaches this shell; the search stops at the first such part.
                bool needed = false;
                for (std::size_t k = 0; k < n && !needed; ++k)
                    needed = within[k] && r2 < parts[begin + k].gaussianShells[s].reachSquared;
                if (!needed)
                    continue;
                // Exponents and contraction coefficients are read from the first part alone, so
                // the shared path is valid only when the parts agree on atoms, shell order and
                // primitives. Reach and angular coefficients stay specific to each part.
                const OrbitalModel::GaussianShell& shell = first.gaussianShells[s];
                double radial = 0.0;
                const OrbitalModel::GaussianPrimitive* primitive = first.gaussianPrimitives.data() + shell.firstPrimitive;
                for (std::uint32_t p = 0; p < shell.primitiveCount; ++p, ++primitive)
                    radial += primitive->coefficient * std::exp(-primitive->exponent * r2);
                const int l = shell.angularMomentum;
                for (std::size_t k = 0; k < n; ++k) {
                    const OrbitalModel& part = parts[begin + k];
                    const OrbitalModel::GaussianShell& own = part.gaussianShells[s];
                    // A radial factor computed for one part must not leak into another whose
                    // cutoff or shell reach excludes this point.
                    if (!within[k] || !(r2 < own.reachSquared))
                        continue;
                    sums[k] += radial * point.angular(part.gaussianCoefficients.data() + own.firstCoefficient, l);
                }
            }
            // An atom's shells are summed in double and rounded into the part's float once, after
            // the last shell.
            for (std::size_t k = 0; k < n; ++k)
                if (within[k])
                    values[k] = static_cast<float>(values[k] + sums[k]);
        }
        // Squaring waits until all atoms are in, since contributions of opposite sign must cancel
        // first. Values 0.1 and -0.2 with weights 2 and 1 give 0.02 + 0.04 = 0.06.
        for (std::size_t k = 0; k < n; ++k) {
            const double psi = values[k];
            rho += density.densityWeights[begin + k] * psi * psi;
        }
    }
    return rho;
}

} // namespace

float densityValueAt(const OrbitalModel& density, const std::int32_t* atomIndices, std::size_t count, float x,
                     float y, float z)
{
    // The flag must be set only for parts whose shells really match, as nothing here checks it.
    if (density.densitySharedShells)
        return static_cast<float>(sharedShellDensity(density, atomIndices, count, x, y, z));
    double rho = 0.0;
    for (std::size_t k = 0; k < density.densityParts.size(); ++k) {
        const OrbitalModel& part = density.densityParts[k];
        // The value is widened to double before squaring, so only the final sum is rounded to
        // float.
        const double psi = atomIndices ? part.valueFromAtoms(atomIndices, count, x, y, z) : part.valueAt(x, y, z);
        rho += density.densityWeights[k] * psi * psi;
    }
    return static_cast<float>(rho);
}

OrbitalBoxBound densityBoxBound(const OrbitalModel& density, const double low[3], const double high[3],
                                std::vector<std::int32_t>& reachingAtoms, std::vector<double>* atomParts)
{
    reachingAtoms.clear();
    OrbitalBoxBound result{0.0, 0.0, 0.0};
    std::vector<std::int32_t> partAtoms;
    for (std::size_t k = 0; k < density.densityParts.size(); ++k) {
        // The call fills partAtoms with this part's atoms, which are then merged into the joint
        // list.
        const OrbitalBoxBound part = orbitalBoxBound(density.densityParts[k], low, high, partAtoms);
        // Absolute weights keep the bound valid for negative ones, as no cancellation between
        // parts is assumed.
        const double weight = std::fabs(density.densityWeights[k]);
        result.magnitude += weight * part.magnitude * part.magnitude;
        // The difference of two squares is the sum of the values times their difference, and that
        // sum is at most twice the magnitude. Weight 2, magnitude 3 and slope 0.5 add 2 * 2 * 3 *
        // 0.5 = 6; the jump follows the same rule.
        result.slope += 2.0 * weight * part.magnitude * part.slope;
        result.jump += 2.0 * weight * part.magnitude * part.jump;
        std::vector<std::int32_t> joined;
        // Both lists must be ascending, and the output needs its own vector because it may not
        // overlap the inputs. Lists {1, 4} and {2, 4} join to {1, 2, 4}.
        std::set_union(reachingAtoms.begin(), reachingAtoms.end(), partAtoms.begin(), partAtoms.end(),
                       std::back_inserter(joined));
        reachingAtoms.swap(joined);
    }
    const double widen = 1.0 + 0x1p-20;
    // Near zero a relative widening no longer covers float rounding, so the smallest positive
    // float is added as well.
    constexpr double tiny = std::numeric_limits<float>::denorm_min();
    result.magnitude = result.magnitude * widen + tiny;
    // The rounding of both values (each within a relative 2^-20 of its exact
    // sum, which is below the magnitude bound) joins the jump.
    result.jump = result.jump * widen + 0x1p-19 * result.magnitude + 2.0 * tiny;
    result.slope *= widen;
    // A NaN anywhere says nothing.
    if (!(result.magnitude < std::numeric_limits<double>::infinity()))
        result = OrbitalBoxBound{};
    // Squaring mixes the atoms' contributions in cross terms, so no separate share is worked out:
    // each listed atom gets the whole magnitude bound, and these entries must not be summed as if
    // they were shares.
    if (atomParts != nullptr)
        atomParts->assign(reachingAtoms.size(), result.magnitude);
    return result;
}

} // namespace orbiscribe
