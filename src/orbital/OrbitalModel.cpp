#include "orbital/OrbitalModel.h"

#include <cmath>

namespace orbiscribe {

void OrbitalModel::setScale(float scale)
{
    gridScale = scale;
    cutoffSquared = static_cast<float>(static_cast<double>(scale) * scale * cutoffSquared);
    for (Atom& atom : atoms) {
        atom.x *= scale;
        atom.y *= scale;
        atom.z *= scale;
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
}

void OrbitalModel::setCutoff(float cutoffAngstrom)
{
    const float cutoffGridUnits = static_cast<float>(static_cast<double>(cutoffAngstrom) * gridScale);
    cutoffSquared = static_cast<float>(static_cast<double>(cutoffGridUnits) * cutoffGridUnits);
}

// The rounding points are fixed so that every platform writes the same
// scene: differences and the squared distance are rounded to float, each
// term is formed in double and added to the running float sum in double,
// and the sum is rounded back to float after every addition. The classic
// kinds keep the classic model's exact expressions and order of terms.
namespace {

// Adds the terms of one atom at (x, y, z) to `value`; nothing when the atom
// is not within the cutoff.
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
    if (!(distSquared < cutoffSquared))
        return;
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
    float value = 0.0f;
    for (const Atom& atom : atoms)
        addAtomTerms(*this, atom, x, y, z, value);
    return value;
}

float OrbitalModel::valueFromAtoms(const std::int32_t* atomIndices, std::size_t count, float x, float y,
                                   float z) const
{
    float value = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        addAtomTerms(*this, atoms[static_cast<std::size_t>(atomIndices[k])], x, y, z, value);
    return value;
}

} // namespace orbiscribe
