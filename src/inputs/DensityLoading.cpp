/*
 * Builds the model of an electron density as a weighted sum of squared orbitals. Where a Gaussian
 * file carries a density matrix, it is diagonalised, and its eigenvectors serve as orbitals with
 * the eigenvalues as weights; otherwise the occupied orbitals are listed with weights drawn from
 * their electrons. Either way each orbital becomes one part model, and the lists of parts and
 * weights run in parallel. Failures travel back as text in the returned variant, and the first one
 * ends the work.
 */
#include "inputs/DensityLoading.h"

#include "inputs/GaussianOrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace orbiscribe {

namespace {

// The electrons of each spin in one orbital of a restricted set holding
// `electrons`: alpha first, up to one, then beta.
double alphaShare(double electrons) { return std::clamp(electrons, 0.0, 1.0); }
// An orbital with 1.6 electrons splits into 1 alpha and 0.6 beta, so its spin weight is 0.4 and
// its total weight 1.6.
double betaShare(double electrons) { return std::clamp(electrons - 1.0, 0.0, 1.0); }

// Adds the terms of one spin set with the electrons of each orbital (index
// from 0), weighted for the kind asked for.
void addSet(std::vector<DensityTerm>& terms, DensityKind kind, bool unrestricted, Spin set,
            const std::vector<double>& electrons)
{
    for (std::size_t k = 0; k < electrons.size(); ++k) {
        const double n = electrons[k];
        // Written with a negation so that a NaN is skipped along with zero and negative
        // occupations.
        if (!(n > 0.0))
            continue;
        // Alpha and beta electrons of this orbital.
        const double alpha = unrestricted ? (set == Spin::Alpha ? n : 0.0) : alphaShare(n);
        // In an unrestricted file the set itself names the spin, so all its electrons go to that
        // side and the other side is 0.
        const double beta = unrestricted ? (set == Spin::Beta ? n : 0.0) : betaShare(n);
        double weight = 0.0;
        switch (kind) {
        case DensityKind::Total:
            weight = alpha + beta;
            break;
        case DensityKind::Spin:
            // Negative for the beta set of an unrestricted file: one beta electron gives -1, and
            // its orbital is subtracted from the density.
            weight = alpha - beta;
            break;
        case DensityKind::Alpha:
            weight = alpha;
            break;
        case DensityKind::Beta:
            weight = beta;
            break;
        case DensityKind::None:
            break;
        }
        // A doubly filled orbital has spin weight 1 - 1 = 0 and drops out here; a closed shell
        // therefore ends with no terms, which densityTerms reports.
        if (weight != 0.0)
            terms.push_back({set, static_cast<int>(k) + 1, weight});
    }
}

// The electrons of every orbital up to the HOMO: two in a restricted set, one in a spin set.
std::vector<double> filledUpTo(int homo, bool unrestricted)
{
    // A HOMO of 5 gives five entries, ten electrons in a restricted set; a HOMO of 0 or less gives
    // an empty list.
    return std::vector<double>(static_cast<std::size_t>(std::max(homo, 0)), unrestricted ? 1.0 : 2.0);
}

std::string noOccupations(const InputDocument& document)
{
    return "--density: " + document.path +
           " tells neither the orbitals' occupations nor the number of electrons, so its density is unknown.";
}

} // namespace

// Takes the electrons from the best source each kind of input has: printed occupations first, then
// the HOMO, else an error. A successful result holds at least one term, and loadDensityModel
// relies on that.
std::variant<std::vector<DensityTerm>, std::string> densityTerms(const InputDocument& document, DensityKind kind)
{
    std::vector<DensityTerm> terms;
    if (!document.readError.empty())
        return document.readError;
    const bool unrestricted = document.unrestricted();
    std::vector<Spin> sets{Spin::Alpha};
    if (unrestricted)
        sets.push_back(Spin::Beta);
    if (document.gaussian) {
        const GaussianOrbitals& file = *document.gaussian;
        if (file.volume)
            return "--density: " + document.path +
                   " is a cube file: it holds sampled values, not the orbitals and their occupations a density is "
                   "made of.";
        for (const Spin spin : sets) {
            const GaussianOrbitals::OrbitalSet& set = file.set(spin);
            std::vector<double> electrons;
            // One stated occupation is enough to trust the column; orbitals without one then count
            // as empty instead of being filled from the HOMO.
            const bool occupationsGiven = std::any_of(set.orbitals.begin(), set.orbitals.end(),
                                                      [](const auto& orbital) { return orbital.occupation.has_value(); });
            if (occupationsGiven) {
                for (const GaussianOrbitals::Orbital& orbital : set.orbitals)
                    electrons.push_back(orbital.occupation.value_or(0.0));
            } else if (set.homo) {
                electrons = filledUpTo(*set.homo, unrestricted);
            } else {
                return noOccupations(document);
            }
            addSet(terms, kind, unrestricted, spin, electrons);
        }
    } else if (document.modern) {
        const MopacOrbitals& file = *document.modern;
        for (const Spin spin : sets) {
            const MopacOrbitals::OrbitalSet& set = spin == Spin::Beta ? file.beta : file.alpha;
            std::vector<double> electrons;
            if (!set.occupancies.empty()) {
                // addSet numbers orbitals by their place in the list, so the places below the
                // first printed orbital must exist. With firstOrbital 4 and printed occupancies 2,
                // 2, 0 the list starts as 0 0 0 2 2 0 and, in a restricted file, becomes 2 2 2 2 2
                // 0.
                electrons.assign(static_cast<std::size_t>(std::max(set.firstOrbital - 1, 0)), 0.0);
                electrons.insert(electrons.end(), set.occupancies.begin(), set.occupancies.end());
                // Orbitals below the first printed one are filled.
                if (set.firstOrbital > 1 && set.occupancies.front() > 0.0)
                    std::fill(electrons.begin(), electrons.begin() + (set.firstOrbital - 1), unrestricted ? 1.0 : 2.0);
            } else if (set.homo) {
                electrons = filledUpTo(*set.homo, unrestricted);
            } else {
                return noOccupations(document);
            }
            // An occupied orbital without coefficients cannot be left out: the density would lack
            // its electrons. Empty orbitals may be absent, as they add nothing.
            for (std::size_t k = 0; k < electrons.size(); ++k)
                if (electrons[k] > 0.0 && !set.holds(static_cast<int>(k) + 1))
                    return "--density: " + document.path + " does not print occupied orbital " + std::to_string(k + 1) +
                           "; MOPAC prints every orbital with the keywords VECTORS ALLVEC (or the .aux file with "
                           "AUX).";
            addSet(terms, kind, unrestricted, spin, electrons);
        }
    } else if (document.layout == InputLayout::Classic) {
        // A classic file counts its filled levels, each with two electrons.
        const FrontierLookup homo = lookUpFrontierOrbital(document, FrontierOrbital::Homo, Spin::Alpha);
        // A failed lookup may carry its own reason, which then takes the place of the general
        // message.
        if (!homo.moNumber)
            return "--density: " + (homo.error.empty() ? noOccupations(document) : homo.error);
        addSet(terms, kind, false, Spin::Alpha, filledUpTo(*homo.moNumber, false));
    } else {
        return document.parseError;
    }
    // Tested only after both sets are through, since one set alone may rightly add nothing, such
    // as the alpha set when the beta density is asked for.
    if (terms.empty())
        return "--density: " + document.path + " has no " + densityName(kind) +
               (kind == DensityKind::Spin ? " (every occupied orbital holds both spins: a closed shell)."
                                          : " (no orbital holds electrons of that spin).");
    return terms;
}

// Diagonalises a symmetric matrix by Jacobi rotations. The lower triangle comes row by row, (0,0),
// (1,0), (1,1), (2,0) and so on, and must hold size * (size + 1) / 2 numbers: 6 for size 3. The
// eigenvalues come back in no particular order, each at the same index as its vector.
SymmetricEigen symmetricEigen(const std::vector<double>& lowerTriangle, int size)
{
    const auto n = static_cast<std::size_t>(size);
    std::vector<double> a(n * n);
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j, ++next)
            a[i * n + j] = a[j * n + i] = lowerTriangle[next];
    // Starts as the identity and gathers every rotation, so that its columns end as the
    // eigenvectors.
    std::vector<double> v(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        v[i * n + i] = 1.0;
    // Cyclic sweeps until the off-diagonal part is negligible against the whole.
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0;
        double all = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                all += a[i * n + j] * a[i * n + j];
                if (i != j)
                    off += a[i * n + j] * a[i * n + j];
            }
        // Both sums are of squares, so 1e-26 means an off-diagonal part of about 1e-13 of the
        // whole. A matrix of zeros stops here at once, because 0 > 0 is false.
        if (!(off > 1e-26 * all))
            break;
        for (std::size_t p = 0; p + 1 < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                const double apq = a[p * n + q];
                // The next step divides by this element; one that is practically zero needs no
                // rotation.
                if (std::fabs(apq) < 1e-300)
                    continue;
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                // The smaller root of t^2 + 2 theta t - 1 = 0, the tangent of a rotation by at
                // most 45 degrees that brings element (p, q) to zero. For the matrix 2 1 / 1 2,
                // theta is 0 and t is 1, so c = s = 0.7071 and the diagonal becomes 1 and 3.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns first, then rows: the second loop must work on the columns already
                // turned, as the two together form J^T A J, which keeps the matrix symmetric and
                // its eigenvalues unchanged. Both old values are saved before either is
                // overwritten.
                for (std::size_t k = 0; k < n; ++k) {
                    const double akp = a[k * n + p];
                    const double akq = a[k * n + q];
                    a[k * n + p] = c * akp - s * akq;
                    a[k * n + q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p * n + k];
                    const double aqk = a[q * n + k];
                    a[p * n + k] = c * apk - s * aqk;
                    a[q * n + k] = s * apk + c * aqk;
                }
                // The eigenvectors take only the column half of the rotation.
                for (std::size_t k = 0; k < n; ++k) {
                    const double vkp = v[k * n + p];
                    const double vkq = v[k * n + q];
                    v[k * n + p] = c * vkp - s * vkq;
                    v[k * n + q] = s * vkp + c * vkq;
                }
            }
    }
    SymmetricEigen result;
    for (std::size_t k = 0; k < n; ++k) {
        result.values.push_back(a[k * n + k]);
        std::vector<double> column(n);
        // Column k of `v` belongs to diagonal element k; component i is its coefficient on basis
        // function i.
        for (std::size_t i = 0; i < n; ++i)
            column[i] = v[i * n + k];
        result.vectors.push_back(std::move(column));
    }
    return result;
}

namespace {

// The density's outer model: the atoms of `first` (for the scenes) with no
// terms of their own, and the parts.
OrbitalModel densityShell(const OrbitalModel& first)
{
    OrbitalModel model;
    model.elementSymbols = first.elementSymbols;
    model.atoms = first.atoms;
    // The copied atoms keep their places but give up their shell ranges, which pointed into the
    // shells of `first`; this model has none.
    for (OrbitalModel::Atom& atom : model.atoms) {
        atom.kind = OrbitalModel::AtomKind::General;
        atom.firstShell = 0;
        atom.shellCount = 0;
    }
    model.cutoffSquared = first.cutoffSquared;
    return model;
}

// A formatted checkpoint's density matrix for the kind asked for, or empty.
std::vector<double> fchkDensityMatrix(const GaussianOrbitals& file, DensityKind kind)
{
    const std::vector<double>& total = file.totalDensity;
    if (total.empty())
        return {};
    // A restricted run writes no spin density: it is zero.
    std::vector<double> spin = file.spinDensity;
    // An unrestricted file without a spin matrix cannot be split into alpha and beta. The empty
    // result sends the caller to the occupied orbitals instead, whatever kind was asked for.
    if (spin.empty()) {
        if (file.unrestricted)
            return {};
        spin.assign(total.size(), 0.0);
    }
    // Total is alpha + beta and spin is alpha - beta, so half their sum is alpha and half their
    // difference beta: 1.6 and 0.4 give 1.0 and 0.6. The two matrices are walked by one index and
    // must be equally long and in the same order.
    std::vector<double> matrix(total.size());
    for (std::size_t k = 0; k < total.size(); ++k) {
        switch (kind) {
        case DensityKind::Total:
            matrix[k] = total[k];
            break;
        case DensityKind::Spin:
            matrix[k] = spin[k];
            break;
        case DensityKind::Alpha:
            matrix[k] = 0.5 * (total[k] + spin[k]);
            break;
        case DensityKind::Beta:
            matrix[k] = 0.5 * (total[k] - spin[k]);
            break;
        case DensityKind::None:
            break;
        }
    }
    return matrix;
}

} // namespace

// Tries the density matrix first and falls back on the occupied orbitals when there is none. The
// outer model then holds only the atoms, while the parts hold the orbitals.
std::variant<OrbitalModel, std::string> loadDensityModel(const InputDocument& document, DensityKind kind,
                                                         const ParameterChoice& parameters, WarningSink& warnings)
{
    // Each part repeats the warnings of the first (the built-in exponents, say): said once.
    class OnceSink : public WarningSink {
    public:
        explicit OnceSink(WarningSink& to) : to_(to) {}
        void showWarning(const std::string& message) override
        {
            // insert reports whether the text was new, so only its first appearance is passed on.
            if (said_.insert(message).second)
                to_.showWarning(message);
        }

    private:
        WarningSink& to_;
        std::set<std::string> said_;
    } once(warnings);

    std::vector<OrbitalModel> parts;
    std::vector<double> weights;
    if (document.gaussian && !document.gaussian->volume) {
        const std::vector<double> matrix = fchkDensityMatrix(*document.gaussian, kind);
        if (!matrix.empty()) {
            const SymmetricEigen eigen = symmetricEigen(matrix, document.gaussian->basisSize);
            double largest = 0.0;
            // Compared by size, because a spin density can have negative eigenvalues as large as
            // its positive ones.
            for (const double n : eigen.values)
                largest = std::max(largest, std::fabs(n));
            // A copy of the file whose orbitals are replaced by the eigenvectors, so that the
            // ordinary model builder can read them. It is marked as restricted because they form a
            // single set, stored as alpha.
            GaussianOrbitals vectors = *document.gaussian;
            vectors.unrestricted = false;
            vectors.alpha.orbitals.clear();
            vectors.beta.orbitals.clear();
            std::vector<double> kept;
            for (std::size_t k = 0; k < eigen.values.size(); ++k) {
                // With a largest eigenvalue of 2, those of size 2e-9 or less are dropped, which
                // saves a part model for each. If all are zero none passes, and the message below
                // says so.
                if (!(std::fabs(eigen.values[k]) > 1e-9 * largest))
                    continue;
                GaussianOrbitals::Orbital orbital;
                orbital.coefficients = eigen.vectors[k];
                vectors.alpha.orbitals.push_back(std::move(orbital));
                // Pushed together with its orbital, so that orbital k + 1 keeps belonging to
                // kept[k] after others were skipped.
                kept.push_back(eigen.values[k]);
            }
            if (kept.empty())
                return "--density: the " + std::string(densityName(kind)) + " of " + document.path + " is zero.";
            for (std::size_t k = 0; k < kept.size(); ++k) {
                auto part = buildGaussianModel(vectors, document.path, static_cast<int>(k) + 1, Spin::Alpha, true);
                if (const auto* error = std::get_if<std::string>(&part))
                    return *error;
                parts.push_back(std::get<OrbitalModel>(std::move(part)));
                weights.push_back(kept[k]);
            }
        }
    }
    // Reached with no parts only when there was no matrix to use; a matrix that gave no density
    // has already returned its message.
    if (parts.empty()) {
        auto terms = densityTerms(document, kind);
        if (const auto* error = std::get_if<std::string>(&terms))
            return *error;
        for (const DensityTerm& term : std::get<std::vector<DensityTerm>>(terms)) {
            // Gaussian input is built directly to pass the same last argument as above, which
            // keeps every shell; other inputs go through the general loader and the sink that says
            // each warning once.
            auto part = document.gaussian
                            ? buildGaussianModel(*document.gaussian, document.path, term.moNumber, term.spin, true)
                            : loadOrbitalModel(document, term.moNumber, term.spin, parameters, once);
            if (const auto* error = std::get_if<std::string>(&part))
                return *error;
            parts.push_back(std::get<OrbitalModel>(std::move(part)));
            weights.push_back(term.weight);
        }
    }
    // Reads the first part, so it has to come before `parts` is moved away. There is always one:
    // both routes return a message when they find nothing to add.
    OrbitalModel model = densityShell(parts.front());
    model.densityParts = std::move(parts);
    model.densityWeights = std::move(weights);
    // Built from one Gaussian file with every shell kept, the parts share their shells.
    model.densitySharedShells = document.gaussian && !document.gaussian->volume;
    return model;
}

} // namespace orbiscribe
