#include "inputs/GaussianOrbitals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbiscribe {

int GaussianOrbitals::lastOrbital(Spin spin) const
{
    if (volume) {
        if (volume->orbitalNumbers.empty())
            return 1;
        return *std::max_element(volume->orbitalNumbers.begin(), volume->orbitalNumbers.end());
    }
    return static_cast<int>(set(spin).orbitals.size());
}

std::string noBetaSetMessage(const GaussianOrbitals& file, const std::string& fileName)
{
    std::string message = "--spin beta: " + fileName + " has no separate spin sets (it is not an unrestricted run";
    // An unrestricted run's alpha orbitals hold one electron each; a
    // restricted run's filled ones hold two.
    const auto& orbitals = file.alpha.orbitals;
    const bool singly = file.source == GaussianOrbitals::Source::Molden && !orbitals.empty() &&
                        std::any_of(orbitals.begin(), orbitals.end(),
                                    [](const GaussianOrbitals::Orbital& o) { return o.occupation && *o.occupation > 0.5; }) &&
                        std::all_of(orbitals.begin(), orbitals.end(),
                                    [](const GaussianOrbitals::Orbital& o) { return !o.occupation || *o.occupation <= 1.0; });
    if (singly)
        message += ", or it is cut before its beta orbitals: its orbitals hold one electron each and no "
                   "'Spin= Beta' orbital follows them";
    return message + ")";
}

namespace {

// A shell as evaluated: sum_k c_k exp(-alpha_k r^2) times each function's
// polynomial over the canonical monomials.
struct ReadShell {
    int l = 0;
    double centre[3] = {0.0, 0.0, 0.0};
    std::vector<double> alphas;
    std::vector<double> weights;
    std::vector<std::vector<double>> functions;
};

std::vector<ReadShell> readShells(const GaussianOrbitals& orbitals)
{
    std::vector<ReadShell> shells;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        ReadShell read;
        read.l = shell.angularMomentum;
        const GaussianOrbitals::Atom& atom = orbitals.atoms[static_cast<std::size_t>(shell.atom)];
        read.centre[0] = atom.x;
        read.centre[1] = atom.y;
        read.centre[2] = atom.z;
        read.alphas = shell.exponents;
        const bool withNorms = !orbitals.primitiveNormsIncluded;
        const double norm = contractionNorm(read.l, shell.exponents.data(), shell.coefficients.data(),
                                            shell.exponents.size(), withNorms);
        for (std::size_t k = 0; k < shell.exponents.size(); ++k)
            read.weights.push_back(shell.coefficients[k] * norm * (withNorms ? axialNorm(read.l, shell.exponents[k]) : 1.0));
        read.functions = shellFunctions(read.l, shell.spherical, orbitals.cartesianOrder, orbitals.cartesianNormalisation);
        shells.push_back(std::move(read));
    }
    return shells;
}

// int (x - A)^i (x - B)^j exp(-alpha (x - A)^2 - beta (x - B)^2) dx without
// the factor exp(-mu (A - B)^2), by the binomial expansion about the
// Gaussian product centre P.
double overlap1d(int i, int j, double pa, double pb, double p)
{
    double sum = 0.0;
    for (int u = 0; u <= i; ++u) {
        for (int v = 0; v <= j; ++v) {
            const int n = u + v;
            if (n % 2 != 0)
                continue;
            double binomials = 1.0;
            for (int k = 0; k < u; ++k)
                binomials = binomials * (i - k) / (k + 1);
            for (int k = 0; k < v; ++k)
                binomials = binomials * (j - k) / (k + 1);
            sum += binomials * std::pow(pa, i - u) * std::pow(pb, j - v) * doubleFactorial(n - 1) /
                   std::pow(2.0 * p, n / 2) * std::sqrt(std::numbers::pi / p);
        }
    }
    return sum;
}

} // namespace

std::vector<double> basisOverlap(const GaussianOrbitals& orbitals)
{
    const std::vector<ReadShell> shells = readShells(orbitals);
    const std::size_t n = static_cast<std::size_t>(orbitals.basisSize);
    std::vector<double> result(n * n, 0.0);
    std::vector<std::size_t> offsets;
    std::size_t offset = 0;
    for (const ReadShell& shell : shells) {
        offsets.push_back(offset);
        offset += shell.functions.size();
    }
    if (offset != n)
        return {};
    for (std::size_t s = 0; s < shells.size(); ++s) {
        for (std::size_t t = 0; t <= s; ++t) {
            const ReadShell& a = shells[s];
            const ReadShell& b = shells[t];
            const std::vector<Monomial>& ma = canonicalMonomials(a.l);
            const std::vector<Monomial>& mb = canonicalMonomials(b.l);
            std::vector<double> monomialOverlap(ma.size() * mb.size(), 0.0);
            double ab2 = 0.0;
            for (int axis = 0; axis < 3; ++axis)
                ab2 += (a.centre[axis] - b.centre[axis]) * (a.centre[axis] - b.centre[axis]);
            for (std::size_t i = 0; i < a.alphas.size(); ++i) {
                for (std::size_t j = 0; j < b.alphas.size(); ++j) {
                    const double p = a.alphas[i] + b.alphas[j];
                    const double prefactor =
                        a.weights[i] * b.weights[j] * std::exp(-a.alphas[i] * b.alphas[j] / p * ab2);
                    double pa[3];
                    double pb[3];
                    for (int axis = 0; axis < 3; ++axis) {
                        const double centre = (a.alphas[i] * a.centre[axis] + b.alphas[j] * b.centre[axis]) / p;
                        pa[axis] = centre - a.centre[axis];
                        pb[axis] = centre - b.centre[axis];
                    }
                    for (std::size_t x = 0; x < ma.size(); ++x)
                        for (std::size_t y = 0; y < mb.size(); ++y)
                            monomialOverlap[x * mb.size() + y] +=
                                prefactor * overlap1d(ma[x].a, mb[y].a, pa[0], pb[0], p) *
                                overlap1d(ma[x].b, mb[y].b, pa[1], pb[1], p) *
                                overlap1d(ma[x].c, mb[y].c, pa[2], pb[2], p);
                }
            }
            // S(f, g) = F_a M F_b^T, the middle product first.
            std::vector<double> half(a.functions.size() * mb.size(), 0.0);
            for (std::size_t f = 0; f < a.functions.size(); ++f)
                for (std::size_t x = 0; x < ma.size(); ++x)
                    if (const double weight = a.functions[f][x]; weight != 0.0)
                        for (std::size_t y = 0; y < mb.size(); ++y)
                            half[f * mb.size() + y] += weight * monomialOverlap[x * mb.size() + y];
            for (std::size_t f = 0; f < a.functions.size(); ++f) {
                for (std::size_t g = 0; g < b.functions.size(); ++g) {
                    double sum = 0.0;
                    for (std::size_t y = 0; y < mb.size(); ++y)
                        sum += half[f * mb.size() + y] * b.functions[g][y];
                    result[(offsets[s] + f) * n + offsets[t] + g] = sum;
                    result[(offsets[t] + g) * n + offsets[s] + f] = sum;
                }
            }
        }
    }
    return result;
}

namespace {

// How far the orbitals that count (the occupied ones, or the first few) are
// from unit norm under the overlap: the largest |c^T S c - 1|.
double normError(const GaussianOrbitals& orbitals, const std::vector<double>& overlap)
{
    const std::size_t n = static_cast<std::size_t>(orbitals.basisSize);
    if (overlap.size() != n * n)
        return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (const GaussianOrbitals::OrbitalSet* set : {&orbitals.alpha, &orbitals.beta}) {
        // The virtual orbitals are as orthonormal as the occupied ones and
        // carry more of the high shells, where the readings differ most.
        const std::size_t count = std::min<std::size_t>(set->orbitals.size(), 24);
        for (std::size_t k = 0; k < count; ++k) {
            const std::vector<double>& c = set->orbitals[k].coefficients;
            double norm = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (c[i] == 0.0)
                    continue;
                double row = 0.0;
                for (std::size_t j = 0; j < n; ++j)
                    row += overlap[i * n + j] * c[j];
                norm += c[i] * row;
            }
            worst = std::max(worst, std::fabs(norm - 1.0));
        }
    }
    return std::isnan(worst) ? std::numeric_limits<double>::infinity() : worst;
}

} // namespace

void settleNormalisation(GaussianOrbitals& orbitals)
{
    bool cartesianHigh = false;
    bool cartesianG = false;
    bool contracted = false;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        cartesianG = cartesianG || (!shell.spherical && shell.angularMomentum == 4);
        cartesianHigh = cartesianHigh || (!shell.spherical && shell.angularMomentum >= 2);
        contracted = contracted || shell.exponents.size() > 1;
    }
    if ((!cartesianHigh && !contracted) || orbitals.basisSize <= 0 || orbitals.basisSize > 2500)
        return;
    // The overlap costs one term per pair of primitives and of their
    // monomials: a few shells of hundreds of primitives cost more than a
    // whole large basis. Past this many terms (about a second for each
    // reading tried) the file's own reading stands.
    double weights = 0.0;
    double squares = 0.0;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        const double weight = static_cast<double>(shell.exponents.size()) * cartesianCount(shell.angularMomentum);
        weights += weight;
        squares += weight * weight;
    }
    if ((weights * weights + squares) / 2.0 > 2e7)
        return;
    const GaussianOrbitals original = orbitals;
    double best = normError(orbitals, basisOverlap(orbitals));
    // The file's own reading stands unless another makes the orbitals
    // orthonormal where it does not.
    if (best < 1e-6)
        return;
    GaussianOrbitals chosen = orbitals;
    const CartesianOrder other =
        orbitals.cartesianOrder == CartesianOrder::Molden ? CartesianOrder::Gaussian : CartesianOrder::Molden;
    std::vector<CartesianOrder> orders{orbitals.cartesianOrder};
    if (cartesianG)
        orders.push_back(other);
    for (const CartesianOrder order : orders) {
        for (int included = 0; included < 2; ++included) {
            for (int axial = 0; axial < 2; ++axial) {
                GaussianOrbitals candidate = original;
                candidate.cartesianOrder = order;
                candidate.primitiveNormsIncluded = included != 0;
                candidate.cartesianNormalisation =
                    axial != 0 ? CartesianNormalisation::Axial : CartesianNormalisation::EachFunction;
                const double error = normError(candidate, basisOverlap(candidate));
                if (error < best * 0.1 && error < 1e-3) {
                    best = error;
                    chosen = std::move(candidate);
                }
            }
        }
    }
    orbitals.cartesianOrder = chosen.cartesianOrder;
    orbitals.primitiveNormsIncluded = chosen.primitiveNormsIncluded;
    orbitals.cartesianNormalisation = chosen.cartesianNormalisation;
}

} // namespace orbiscribe
