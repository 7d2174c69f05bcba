/*
 * Settles how a file's coefficients are meant and supplies the basis functions and their overlap
 * under that reading. The reading lives in fields of GaussianOrbitals: Cartesian order and
 * normalisation, whether primitive norms are included, and two writers' departures.
 * settleNormalisation scores candidate readings by how close to orthonormal they leave the
 * orbitals, using basisOverlap for the matrix, and writes the winner back into the object.
 * functionsAsRead and basisOverlap go by whatever the fields say at the time, so a model built
 * before the reading is settled may differ from one built after.
 */
#include "inputs/GaussianOrbitals.h"

#include "inputs/WriterConventions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbiscribe {

int GaussianOrbitals::lastOrbital(Spin spin) const
{
    // A volume takes precedence over the orbital sets. Its numbers need not be listed in ascending
    // order, hence the search for the largest.
    if (volume) {
        if (volume->orbitalNumbers.empty())
            return 1;
        return *std::max_element(volume->orbitalNumbers.begin(), volume->orbitalNumbers.end());
    }
    return static_cast<int>(set(spin).orbitals.size());
}

std::string noBetaSetMessage(const GaussianOrbitals& file, const std::string& fileName)
{
    // The parenthesis stays open here so that the second explanation can be added inside it; the
    // return closes it.
    std::string message = "--spin beta: " + fileName + " has no separate spin sets (it is not an unrestricted run";
    // An unrestricted run's alpha orbitals hold one electron each; a
    // restricted run's filled ones hold two.
    const auto& orbitals = file.alpha.orbitals;
    // Some orbital must be clearly occupied and none may hold more than one electron: occupations
    // 1, 1, 0 pass, while 2, 2, 0 fail. Missing occupations do not count against the file, but a
    // file with none at all fails the first test.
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
    // Contraction coefficient times the shell's norm, and times the primitive's own norm where the
    // file leaves that out.
    std::vector<double> weights;
    // functions[f][m] is the weight of canonical monomial m in function f.
    std::vector<std::vector<double>> functions;
};

} // namespace

// Each row is one function in the file's order, and a departure scales its whole row. Callers that
// apply the departures to the orbital coefficients instead must clear both flags first, or they
// would count twice.
std::vector<std::vector<double>> functionsAsRead(const GaussianOrbitals& orbitals, const GaussianOrbitals::Shell& shell)
{
    std::vector<std::vector<double>> functions = shellFunctions(shell.angularMomentum, shell.spherical,
                                                                orbitals.cartesianOrder, orbitals.cartesianNormalisation);
    for (std::size_t f = 0; f < functions.size(); ++f) {
        const double factor = writerFactor(shell.angularMomentum, shell.spherical, static_cast<int>(f),
                                           orbitals.doubleFactorialScale, orbitals.flippedSphericalSigns);
        if (factor != 1.0)
            for (double& weight : functions[f])
                weight *= factor;
    }
    return functions;
}

namespace {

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
        // The same product of coefficient, shell norm and primitive norm as in buildGaussianModel,
        // here with lengths left in bohr. The two must change together, or the reading tested
        // would not be the one drawn.
        const double norm = contractionNorm(read.l, shell.exponents.data(), shell.coefficients.data(),
                                            shell.exponents.size(), withNorms);
        for (std::size_t k = 0; k < shell.exponents.size(); ++k)
            read.weights.push_back(shell.coefficients[k] * norm * (withNorms ? axialNorm(read.l, shell.exponents[k]) : 1.0));
        read.functions = functionsAsRead(orbitals, shell);
        shells.push_back(std::move(read));
    }
    return shells;
}

// int (x - A)^i (x - B)^j exp(-alpha (x - A)^2 - beta (x - B)^2) dx without
// the factor exp(-mu (A - B)^2), by the binomial expansion about the
// Gaussian product centre P.
// The powers are small whole numbers (up to the shells' l): multiplied out
// rather than through std::pow, which was most of a large file's reading time.
double wholePower(double base, int exponent)
{
    // Exponent 0 gives 1 even for base 0. overlap1d needs this when both centres share a
    // coordinate: the shifts are then 0 and only the terms with u = i and v = j survive.
    double result = 1.0;
    for (int k = 0; k < exponent; ++k)
        result *= base;
    return result;
}

// Writes x - A as (x - P) + pa and x - B as (x - P) + pb, expands both powers and integrates term
// by term. For i = j = 1, no shifts and p = 2, only u = v = 1 is left, giving 1 / 4 times sqrt(pi
// / 2), about 0.313. The term n = 0 relies on doubleFactorial(-1) being 1.
double overlap1d(int i, int j, double pa, double pb, double p)
{
    double sum = 0.0;
    for (int u = 0; u <= i; ++u) {
        for (int v = 0; v <= j; ++v) {
            const int n = u + v;
            // Odd powers of x - P integrate to zero by symmetry.
            if (n % 2 != 0)
                continue;
            double binomials = 1.0;
            // Builds i over u factor by factor, multiplying before dividing so that each step is a
            // whole number: 4 over 2 goes 1, 4, 6.
            for (int k = 0; k < u; ++k)
                binomials = binomials * (i - k) / (k + 1);
            for (int k = 0; k < v; ++k)
                binomials = binomials * (j - k) / (k + 1);
            sum += binomials * wholePower(pa, i - u) * wholePower(pb, j - v) * doubleFactorial(n - 1) /
                   wholePower(2.0 * p, n / 2);
        }
    }
    return sum * std::sqrt(std::numbers::pi / p);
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
    // The shells do not add up to basisSize, so the matrix would be misaligned with the
    // coefficients. For a non-empty basis orthonormalityError takes the empty result as an
    // infinite error.
    if (offset != n)
        return {};
    for (std::size_t s = 0; s < shells.size(); ++s) {
        // The matrix is symmetric, so each pair of shells is worked out once and written to both
        // halves.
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
                    // The product of two Gaussians is one Gaussian at P, damped by the distance
                    // between their centres. Exponents 1 and 3 at 0 and 2 bohr on one axis give
                    // exp(-3 / 4 * 4), about 0.05.
                    const double prefactor =
                        a.weights[i] * b.weights[j] * std::exp(-a.alphas[i] * b.alphas[j] / p * ab2);
                    double pa[3];
                    double pb[3];
                    for (int axis = 0; axis < 3; ++axis) {
                        // In the same example P lies at 6 / 4 = 1.5, so pa is 1.5 and pb is -0.5.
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
            // Two steps cost less than one sum over both monomials: for 5 functions of 6 monomials
            // on each side, 330 products at most instead of 900.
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

// How far the orbitals that count (the first few of each spin set) are from
// orthonormal under the overlap, each basis function's coefficient times
// `factors`: the largest |c_i^T S c_j - delta_ij|.
double orthonormalityError(const GaussianOrbitals& orbitals, const std::vector<double>& overlap,
                           const std::vector<double>& factors)
{
    const std::size_t n = static_cast<std::size_t>(orbitals.basisSize);
    if (overlap.size() != n * n || factors.size() != n)
        return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    // Each spin set is tested by itself, since alpha and beta orbitals need not be orthogonal to
    // one another. An empty set adds nothing.
    for (const GaussianOrbitals::OrbitalSet* set : {&orbitals.alpha, &orbitals.beta}) {
        // The virtual orbitals are as orthonormal as the occupied ones and
        // carry more of the high shells, where the readings differ most.
        const std::size_t count = std::min<std::size_t>(set->orbitals.size(), 24);
        std::vector<std::vector<double>> scaled(count, std::vector<double>(n, 0.0));
        std::vector<std::vector<double>> products(count, std::vector<double>(n, 0.0));
        for (std::size_t k = 0; k < count; ++k) {
            const std::vector<double>& c = set->orbitals[k].coefficients;
            // Scaling a coefficient has the same effect as scaling its basis function, which lets
            // one overlap matrix serve several departures.
            for (std::size_t i = 0; i < n; ++i)
                scaled[k][i] = c[i] * factors[i];
            for (std::size_t i = 0; i < n; ++i) {
                double row = 0.0;
                for (std::size_t j = 0; j < n; ++j)
                    if (scaled[k][j] != 0.0)
                        row += overlap[i * n + j] * scaled[k][j];
                products[k][i] = row;
            }
        }
        // products[k] already holds S c_k, so each pair needs only a dot product, and q <= k is
        // enough because S is symmetric. An orbital of norm 0.98 counts as 0.02 off.
        for (std::size_t k = 0; k < count; ++k) {
            for (std::size_t q = 0; q <= k; ++q) {
                double dot = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    dot += scaled[q][i] * products[k][i];
                worst = std::max(worst, std::fabs(dot - (q == k ? 1.0 : 0.0)));
            }
        }
    }
    return std::isnan(worst) ? std::numeric_limits<double>::infinity() : worst;
}

// Each basis function's writer factor under the departures given.
std::vector<double> writerFactors(const GaussianOrbitals& orbitals, bool scale, bool flip)
{
    // The factors must come in the order basisOverlap lays out its rows: shell by shell in file
    // order, then function by function.
    std::vector<double> factors;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        const int count = shell.spherical ? 2 * shell.angularMomentum + 1 : cartesianCount(shell.angularMomentum);
        for (int f = 0; f < count; ++f)
            factors.push_back(writerFactor(shell.angularMomentum, shell.spherical, f, scale, flip));
    }
    return factors;
}

} // namespace

double readingError(const GaussianOrbitals& orbitals)
{
    // The matrix holds basisSize squared doubles, 50 million bytes at 2500 functions.
    if (orbitals.basisSize <= 0 || orbitals.basisSize > 2500)
        return std::numeric_limits<double>::infinity();
    // The departures are cleared in the copy because writerFactors brings them in through the
    // coefficients.
    GaussianOrbitals plain = orbitals;
    plain.doubleFactorialScale = false;
    plain.flippedSphericalSigns = false;
    return orthonormalityError(orbitals, basisOverlap(plain),
                               writerFactors(orbitals, orbitals.doubleFactorialScale, orbitals.flippedSphericalSigns));
}

void settleNormalisation(GaussianOrbitals& orbitals)
{
    // The writer's own reading first: ORCA's signs and its contraction
    // coefficients with the primitives' factors in them.
    if (orbitals.writer == "orca") {
        // Set before any return below, so the writer's reading stands even where the numbers are
        // never tested, and it becomes `own` where they are.
        orbitals.flippedSphericalSigns = true;
        orbitals.primitiveNormsIncluded = true;
    }
    bool cartesianHigh = false;
    bool cartesianG = false;
    bool sphericalHigh = false;
    bool contracted = false;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        cartesianG = cartesianG || (!shell.spherical && shell.angularMomentum >= 4);
        cartesianHigh = cartesianHigh || (!shell.spherical && shell.angularMomentum >= 2);
        sphericalHigh = sphericalHigh || (shell.spherical && shell.angularMomentum >= 3);
        contracted = contracted || shell.exponents.size() > 1;
    }
    // With none of these shells there is nothing for the candidate readings to change, so the
    // overlap is not computed.
    if ((!cartesianHigh && !contracted && !sphericalHigh) || orbitals.basisSize <= 0 || orbitals.basisSize > 2500)
        return;
    // The overlap costs one term per pair of primitives and of their
    // monomials: a few shells of hundreds of primitives cost more than a
    // whole large basis. Past this many terms (about a second for each
    // reading tried) the file's own reading stands.
    double weights = 0.0;
    // Half of the squared sum plus the sum of squares counts each pair of shells once, a shell
    // with itself included. Weights 3 and 5 give (64 + 34) / 2 = 49, which is 9 + 15 + 25.
    double squares = 0.0;
    for (const GaussianOrbitals::Shell& shell : orbitals.shells) {
        const double weight = static_cast<double>(shell.exponents.size()) * cartesianCount(shell.angularMomentum);
        weights += weight;
        squares += weight * weight;
    }
    if ((weights * weights + squares) / 2.0 > 2e7)
        return;
    // One candidate reading. It is filled by position in braces, so the order of the fields
    // matters.
    struct Reading {
        CartesianOrder order;
        bool included;
        CartesianNormalisation normalisation;
        bool scale;
        bool flip;
    };
    const Reading own{orbitals.cartesianOrder, orbitals.primitiveNormsIncluded, orbitals.cartesianNormalisation,
                      orbitals.doubleFactorialScale, orbitals.flippedSphericalSigns};
    GaussianOrbitals plain = orbitals;
    plain.doubleFactorialScale = false;
    plain.flippedSphericalSigns = false;
    const double ownError =
        orthonormalityError(orbitals, basisOverlap(plain), writerFactors(orbitals, own.scale, own.flip));
    // The file's own reading stands unless another makes the orbitals
    // orthonormal where it does not.
    if (ownError < 1e-6)
        return;
    const CartesianOrder other =
        own.order == CartesianOrder::Molden ? CartesianOrder::Gaussian : CartesianOrder::Molden;
    std::vector<CartesianOrder> orders{own.order};
    // The other order is worth its extra overlaps only when the file has Cartesian shells of l = 4
    // or more.
    if (cartesianG)
        orders.push_back(other);
    // Each departure is tried only where the file has the shells it touches.
    std::vector<std::pair<bool, bool>> departures{{own.scale, own.flip}};
    // The file's own pair is already first in the list and is left out here. Starting from neither
    // departure, a file with Cartesian d shells but no spherical f shells adds only the scaled
    // pair.
    for (const bool scale : {false, true})
        for (const bool flip : {false, true})
            if ((scale == own.scale || cartesianHigh) && (flip == own.flip || sphericalHigh) &&
                !(scale == own.scale && flip == own.flip))
                departures.emplace_back(scale, flip);
    Reading chosen = own;
    // `best` is the error of the reading chosen so far, while `bestFound` is the lowest error
    // accepted among the candidates, chosen or not.
    double best = ownError;
    double bestFound = std::numeric_limits<double>::infinity();
    // Each loop starts with the file's own value, so the first candidate is its own reading.
    for (const CartesianOrder order : orders) {
        for (const bool included : {own.included, !own.included}) {
            for (const CartesianNormalisation normalisation :
                 {own.normalisation, own.normalisation == CartesianNormalisation::Axial
                                         ? CartesianNormalisation::EachFunction
                                         : CartesianNormalisation::Axial}) {
                GaussianOrbitals candidate = plain;
                candidate.cartesianOrder = order;
                candidate.primitiveNormsIncluded = included;
                candidate.cartesianNormalisation = normalisation;
                // The costly step runs at most 8 times, once per order, norm and normalisation;
                // the up to 4 departures share its result.
                const std::vector<double> overlap = basisOverlap(candidate);
                for (const auto& [scale, flip] : departures) {
                    const double error = orthonormalityError(candidate, overlap, writerFactors(candidate, scale, flip));
                    // Ties go to the reading closest to the file's own (tried first).
                    if (error < bestFound * 0.5) {
                        bestFound = error;
                        // From an own error of 0.3, a candidate at 2e-4 is chosen, being under
                        // both 0.03 and 1e-3. A later one at 1.5e-4 does not halve that and is
                        // passed over.
                        if (error < best * 0.1 && error < 1e-3) {
                            best = error;
                            chosen = {order, included, normalisation, scale, flip};
                        }
                    }
                }
            }
        }
    }
    // When no candidate qualified, `chosen` is still `own` and these lines change nothing.
    orbitals.cartesianOrder = chosen.order;
    orbitals.primitiveNormsIncluded = chosen.included;
    orbitals.cartesianNormalisation = chosen.normalisation;
    orbitals.doubleFactorialScale = chosen.scale;
    orbitals.flippedSphericalSigns = chosen.flip;
}

} // namespace orbiscribe
