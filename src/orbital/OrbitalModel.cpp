#include "orbital/OrbitalModel.h"

#include "orbital/DensityModel.h"
#include "orbital/GaussianPointTerms.h"
#include "orbital/GaussianShells.h"
#include "orbital/SampledGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbiscribe {

void OrbitalModel::setScale(float scale)
{
    for (OrbitalModel& part : densityParts)
        part.setScale(scale);
    gridScale = scale;
    cutoffSquared = static_cast<float>(static_cast<double>(scale) * scale * cutoffSquared);
    for (Atom& atom : atoms) {
        atom.x *= scale;
        atom.y *= scale;
        atom.z *= scale;
        atom.reachSquared = static_cast<float>(static_cast<double>(scale) * scale * atom.reachSquared);
        atom.zetaS /= scale;
        atom.zetaP /= scale;
        // The 2s and 2p factors carry one length; the 1s factor none.
        if (atom.kind == AtomKind::ClassicSP) {
            atom.normS /= scale;
            atom.normP /= scale;
        }
    }
    for (Shell& shell : shells) {
        shell.zeta /= scale;
        shell.norm /= std::pow(static_cast<double>(scale), shell.principalQuantumNumber - 1);
    }
    // exp(-alpha r^2) with r in grid units: alpha / scale^2; x^l: the
    // coefficient per length^l over scale^l.
    const double s = scale;
    for (GaussianShell& shell : gaussianShells) {
        const double power = std::pow(s, shell.angularMomentum);
        for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
            if (std::size_t{shell.firstPrimitive} + k >= gaussianPrimitives.size())
                break;
            GaussianPrimitive& primitive = gaussianPrimitives[shell.firstPrimitive + k];
            primitive.exponent /= s * s;
            primitive.coefficient /= power;
        }
        shell.reachSquared *= s * s;
    }
}

void OrbitalModel::setCutoff(float cutoffAngstrom)
{
    const float cutoffGridUnits = static_cast<float>(static_cast<double>(cutoffAngstrom) * gridScale);
    cutoffSquared = static_cast<float>(static_cast<double>(cutoffGridUnits) * cutoffGridUnits);
    // A cutoff given governs every atom alike.
    for (Atom& atom : atoms)
        atom.reachSquared = std::numeric_limits<float>::infinity();
    if (!gaussianShells.empty() || sampled)
        updateGaussianReach();
    // A density reaches as far as the farthest of its orbitals.
    for (OrbitalModel& part : densityParts) {
        part.setCutoff(cutoffAngstrom);
        cutoffSquared = std::max(cutoffSquared, part.cutoffSquared);
    }
}

namespace {

// An upper bound of |sum_k c_k r^l exp(-alpha_k r^2)| times `angular` at r.
double shellEnvelope(const OrbitalModel& model, const OrbitalModel::GaussianShell& shell, double angular, double r)
{
    double sum = 0.0;
    const double rl = std::pow(r, shell.angularMomentum);
    for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
        const OrbitalModel::GaussianPrimitive& primitive = model.gaussianPrimitives[shell.firstPrimitive + k];
        sum += std::fabs(primitive.coefficient) * std::exp(-primitive.exponent * r * r);
    }
    return angular * rl * sum;
}

} // namespace

// The reach of a shell: beyond it, |shell| <= A r^l sum_k |c_k| exp(-alpha_k r^2)
// with A the sum of its monomials' |coefficients| (each monomial is at most
// r^l in magnitude) stays below the precision. Each term falls for r above
// sqrt(l / (2 alpha_k)), so beyond the largest of those points the envelope
// falls and the first r found where it is below the precision is a reach.
void OrbitalModel::updateGaussianReach()
{
    double largest = 0.0;
    for (GaussianShell& shell : gaussianShells) {
        const int l = shell.angularMomentum;
        bool valid = l >= 0 && l <= largestGaussianL &&
                     std::size_t{shell.firstPrimitive} + shell.primitiveCount <= gaussianPrimitives.size() &&
                     std::size_t{shell.firstCoefficient} + cartesianCount(std::max(l, 0)) <= gaussianCoefficients.size();
        double angular = 0.0;
        double peak = 0.0;
        if (valid) {
            for (int m = 0; m < cartesianCount(l); ++m)
                angular += std::fabs(gaussianCoefficients[shell.firstCoefficient + static_cast<std::uint32_t>(m)]);
            for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
                const double alpha = gaussianPrimitives[shell.firstPrimitive + k].exponent;
                if (!(alpha > 0.0) || !std::isfinite(alpha) ||
                    !std::isfinite(gaussianPrimitives[shell.firstPrimitive + k].coefficient))
                    valid = false;
                else
                    peak = std::max(peak, std::sqrt(l / (2.0 * alpha)));
            }
            valid = valid && std::isfinite(angular);
        }
        if (!valid) {
            shell.reachSquared = std::numeric_limits<double>::infinity();
            largest = std::numeric_limits<double>::infinity();
            continue;
        }
        // Nowhere above the precision (each term's largest value added): never counts.
        double highest = 0.0;
        for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
            const OrbitalModel::GaussianPrimitive& primitive = gaussianPrimitives[shell.firstPrimitive + k];
            const double top = l == 0 ? 1.0 : std::pow(l / (2.0 * primitive.exponent * std::numbers::e), 0.5 * l);
            highest += std::fabs(primitive.coefficient) * top;
        }
        if (!(angular * highest >= shellPrecision)) {
            shell.reachSquared = 0.0;
            continue;
        }
        double low = peak;
        double high = std::max(2.0 * peak, 1e-6);
        int doublings = 0;
        while (shellEnvelope(*this, shell, angular, high) >= shellPrecision && doublings < 200) {
            low = high;
            high *= 2.0;
            ++doublings;
        }
        for (int step = 0; step < 60; ++step) {
            const double middle = 0.5 * (low + high);
            if (shellEnvelope(*this, shell, angular, middle) >= shellPrecision)
                low = middle;
            else
                high = middle;
        }
        shell.reachSquared = high * high;
        largest = std::max(largest, shell.reachSquared);
    }
    // Every shell's reach lies within the cutoff, so that the atoms' test
    // against the cutoff never leaves out a shell that counts.
    const double cut = largest * (1.0 + 1e-5) + 1e-30;
    cutoffSquared = cut < static_cast<double>(std::numeric_limits<float>::max())
                        ? static_cast<float>(cut)
                        : std::numeric_limits<float>::infinity();
    if (gaussianShells.empty())
        cutoffSquared = 0.0f;
}

namespace {

// One term of a Slater atom's envelope: coefficient r^power exp(-zeta r).
struct SlaterTerm {
    double coefficient;
    int power;
    double zeta;
};

double slaterEnvelope(const std::vector<SlaterTerm>& terms, double r)
{
    double sum = 0.0;
    for (const SlaterTerm& term : terms)
        sum += term.coefficient * std::pow(r, term.power) * std::exp(-term.zeta * r);
    return sum;
}

} // namespace

// The atom's terms are each at most |coefficient| |norm| r^(n-1) exp(-zeta r):
// an s function's angular factor is 1, a p function's |dx| <= r, a d
// function's five harmonics each at most r^2 in magnitude; the classic 2s
// carries one r and the 2p one r through dx. Each term falls for r above
// power / zeta, so beyond the largest of those points the envelope falls and
// the first r found where it is below the precision is a reach.
double OrbitalModel::slaterReach(const Atom& atom) const
{
    std::vector<SlaterTerm> terms;
    switch (atom.kind) {
    case AtomKind::Gaussian:
        return 0.0;
    case AtomKind::ClassicS:
        terms.push_back({std::fabs(static_cast<double>(atom.coefS) * atom.normS), 0, atom.zetaS});
        break;
    case AtomKind::ClassicSP:
        terms.push_back({std::fabs(static_cast<double>(atom.coefS) * atom.normS), 1, atom.zetaS});
        terms.push_back({std::fabs(static_cast<double>(atom.normP)) *
                             (std::fabs(atom.coefPx) + std::fabs(atom.coefPy) + std::fabs(atom.coefPz)),
                         1, atom.zetaP});
        break;
    case AtomKind::General:
        for (std::uint32_t k = 0; k < atom.shellCount; ++k) {
            if (std::size_t{atom.firstShell} + k >= shells.size())
                return std::numeric_limits<double>::infinity();
            const Shell& shell = shells[atom.firstShell + k];
            const int functions = shell.angularMomentum == 0 ? 1 : shell.angularMomentum == 1 ? 3 : 5;
            if (std::size_t{shell.firstCoefficient} + static_cast<std::size_t>(functions) > coefficients.size() ||
                shell.principalQuantumNumber < 1)
                return std::numeric_limits<double>::infinity();
            double sum = 0.0;
            for (int m = 0; m < functions; ++m)
                sum += std::fabs(coefficients[shell.firstCoefficient + static_cast<std::uint32_t>(m)]);
            terms.push_back({sum * std::fabs(shell.norm), shell.principalQuantumNumber - 1, shell.zeta});
        }
        break;
    }
    double peak = 0.0;
    double highest = 0.0;
    for (const SlaterTerm& term : terms) {
        if (!std::isfinite(term.coefficient) || !(term.zeta > 0.0) || !std::isfinite(term.zeta))
            return std::numeric_limits<double>::infinity();
        const double top = term.power / term.zeta;
        peak = std::max(peak, top);
        highest += term.coefficient * std::pow(top, term.power) * std::exp(-static_cast<double>(term.power));
    }
    // Nowhere above the precision: never counts.
    if (!(highest >= shellPrecision))
        return 0.0;
    double low = peak;
    double high = std::max(2.0 * peak, 1e-6);
    int doublings = 0;
    while (slaterEnvelope(terms, high) >= shellPrecision && doublings < 200) {
        low = high;
        high *= 2.0;
        ++doublings;
    }
    for (int step = 0; step < 60; ++step) {
        const double middle = 0.5 * (low + high);
        if (slaterEnvelope(terms, middle) >= shellPrecision)
            low = middle;
        else
            high = middle;
    }
    return high;
}

namespace {

// As for the Gaussian shells: a float squared distance a little beyond the reach.
float squaredBeyond(double reach)
{
    const double cut = reach * reach * (1.0 + 1e-5) + 1e-30;
    return cut < static_cast<double>(std::numeric_limits<float>::max()) ? static_cast<float>(cut)
                                                                         : std::numeric_limits<float>::infinity();
}

} // namespace

void OrbitalModel::setCutoffFromReach()
{
    for (Atom& atom : atoms)
        atom.reachSquared = std::numeric_limits<float>::infinity();
    if (!gaussianShells.empty() || sampled) {
        updateGaussianReach();
        return;
    }
    // Each atom is left out beyond its own reach (a hydrogen's is a fraction
    // of a diffuse heavy atom's); the cutoff, the largest of them, keeps
    // bounding every atom for whoever screens by it alone. A density's own
    // atoms carry no terms (its parts do): they keep no reach of their own.
    double largest = 0.0;
    for (Atom& atom : atoms) {
        const double reach = slaterReach(atom);
        largest = std::max(largest, reach);
        if (!isDensity())
            atom.reachSquared = squaredBeyond(reach);
    }
    cutoffSquared = squaredBeyond(largest);
}

// The rounding points are fixed so that every platform writes the same
// scene: differences and the squared distance are rounded to float, each
// term is formed in double and added to the running float sum in double,
// and the sum is rounded back to float after every addition. The classic
// kinds keep the classic model's exact expressions and order of terms.
namespace {

// The sum of a Gaussian atom's shells at (x, y, z), in double.
double gaussianAtomValue(const OrbitalModel& model, const OrbitalModel::Atom& atom, float x, float y, float z)
{
    const GaussianPointTerms point(static_cast<double>(x) - atom.x, static_cast<double>(y) - atom.y,
                                   static_cast<double>(z) - atom.z);
    const double r2 = point.r2;
    double sum = 0.0;
    const OrbitalModel::GaussianShell* shell = model.gaussianShells.data() + atom.firstShell;
    const OrbitalModel::GaussianShell* const end = shell + atom.shellCount;
    for (; shell != end; ++shell) {
        if (!(r2 < shell->reachSquared))
            continue;
        double radial = 0.0;
        const OrbitalModel::GaussianPrimitive* primitive = model.gaussianPrimitives.data() + shell->firstPrimitive;
        for (std::uint32_t k = 0; k < shell->primitiveCount; ++k, ++primitive)
            radial += primitive->coefficient * std::exp(-primitive->exponent * r2);
        sum += radial * point.angular(model.gaussianCoefficients.data() + shell->firstCoefficient,
                                      shell->angularMomentum);
    }
    return sum;
}

// The sampled values at (x, y, z) in grid units.
double sampledValue(const OrbitalModel& model, float x, float y, float z)
{
    const double bohrPerUnit = 1.0 / (static_cast<double>(model.gridScale) * gaussianBohrAngstrom);
    return model.sampled->valueAt(x * bohrPerUnit, y * bohrPerUnit, z * bohrPerUnit);
}

// Adds the terms of one atom at (x, y, z) to `value`; nothing when the atom
// is not within the cutoff or its own reach.
inline void addAtomTerms(const OrbitalModel& model, const OrbitalModel::Atom& atom, float x, float y, float z,
                         float& value)
{
    using AtomKind = OrbitalModel::AtomKind;
    using Shell = OrbitalModel::Shell;
    const auto& shells = model.shells;
    const auto& coefficients = model.coefficients;
    const float cutoffSquared = model.cutoffSquared;
    const float dx = x - atom.x;
    const float dy = y - atom.y;
    const float dz = z - atom.z;
    const double dxd = dx;
    const double dyd = dy;
    const double dzd = dz;
    const float distSquared = static_cast<float>(dxd * dxd + dyd * dyd + dzd * dzd);
    if (!(distSquared < cutoffSquared && distSquared < atom.reachSquared))
        return;
    if (atom.kind == AtomKind::Gaussian) {
        value = static_cast<float>(value + gaussianAtomValue(model, atom, x, y, z));
        return;
    }
    const double dist = static_cast<float>(std::sqrt(static_cast<double>(distSquared)));
    switch (atom.kind) {
    case AtomKind::ClassicS: {
        const double coefS = atom.coefS;
        const double normS = atom.normS;
        value = static_cast<float>(value + coefS * normS * std::exp(-static_cast<double>(atom.zetaS) * dist));
        break;
    }
    case AtomKind::ClassicSP: {
        const double coefS = atom.coefS;
        const double normS = atom.normS;
        const double normP = atom.normP;
        const double expP = static_cast<float>(std::exp(-static_cast<double>(atom.zetaP) * dist));
        value = static_cast<float>(value + coefS * normS * dist * std::exp(-static_cast<double>(atom.zetaS) * dist));
        value = static_cast<float>(value + static_cast<double>(atom.coefPx) * normP * dxd * expP);
        value = static_cast<float>(value + static_cast<double>(atom.coefPy) * normP * dyd * expP);
        value = static_cast<float>(value + static_cast<double>(atom.coefPz) * normP * dzd * expP);
        break;
    }
    case AtomKind::Gaussian:
        break;
    case AtomKind::General: {
        const Shell* shell = shells.data() + atom.firstShell;
        const Shell* const end = shell + atom.shellCount;
        for (; shell != end; ++shell) {
            // r^(n-1-l) e^(-zeta r), times the shell's factor.
            double radial = shell->norm * std::exp(-static_cast<double>(shell->zeta) * dist);
            for (int k = shell->principalQuantumNumber - 1 - shell->angularMomentum; k > 0; --k)
                radial *= dist;
            const float* c = coefficients.data() + shell->firstCoefficient;
            switch (shell->angularMomentum) {
            case 0:
                value = static_cast<float>(value + static_cast<double>(c[0]) * radial);
                break;
            case 1:
                value = static_cast<float>(value + static_cast<double>(c[0]) * radial * dxd);
                value = static_cast<float>(value + static_cast<double>(c[1]) * radial * dyd);
                value = static_cast<float>(value + static_cast<double>(c[2]) * radial * dzd);
                break;
            default: {
                constexpr double inverseTwoRootThree = 0.28867513459481288225; // 1 / (2 sqrt 3)
                const double xx = dxd * dxd;
                const double yy = dyd * dyd;
                const double zz = dzd * dzd;
                value = static_cast<float>(value + static_cast<double>(c[0]) * radial * ((xx - yy) * 0.5));
                value = static_cast<float>(value + static_cast<double>(c[1]) * radial * (dxd * dzd));
                value = static_cast<float>(
                    value + static_cast<double>(c[2]) * radial * ((2.0 * zz - xx - yy) * inverseTwoRootThree));
                value = static_cast<float>(value + static_cast<double>(c[3]) * radial * (dyd * dzd));
                value = static_cast<float>(value + static_cast<double>(c[4]) * radial * (dxd * dyd));
                break;
            }
            }
        }
        break;
    }
    }
}

} // namespace

float OrbitalModel::valueAt(float x, float y, float z) const
{
    if (isDensity())
        return densityValueAt(*this, nullptr, 0, x, y, z);
    float value = sampled ? static_cast<float>(sampledValue(*this, x, y, z)) : 0.0f;
    for (const Atom& atom : atoms)
        addAtomTerms(*this, atom, x, y, z, value);
    return value;
}

float OrbitalModel::valueFromAtoms(const std::int32_t* atomIndices, std::size_t count, float x, float y,
                                   float z) const
{
    if (isDensity())
        return densityValueAt(*this, atomIndices, count, x, y, z);
    float value = sampled ? static_cast<float>(sampledValue(*this, x, y, z)) : 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        addAtomTerms(*this, atoms[static_cast<std::size_t>(atomIndices[k])], x, y, z, value);
    return value;
}

bool holdsOnlySamples(const OrbitalModel& molecule)
{
    if (!molecule.sampled || molecule.isDensity())
        return false;
    for (const OrbitalModel::Atom& atom : molecule.atoms) {
        const bool classic = atom.kind == OrbitalModel::AtomKind::ClassicS || atom.kind == OrbitalModel::AtomKind::ClassicSP;
        if (classic || atom.shellCount != 0)
            return false;
    }
    return true;
}

} // namespace orbiscribe
