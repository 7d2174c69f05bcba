/*
 * Rebuilds shells and orbitals from the flat primitive list of an AIM wavefunction. Each
 * primitive's type number gives its degree and monomial, primitives are gathered into shells, and
 * every orbital's coefficients are rescaled and added into the matching functions. The alpha and
 * beta sets are then ordered and their highest occupied orbital found. Because the order of g and
 * h types can differ, the whole build may be repeated with other orders, and the readingError of
 * each result decides which is kept.
 */
#include "inputs/AimWavefunction.h"

#include "orbital/GaussianShells.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace orbiscribe {

namespace {

// The monomials of types 1 to 56, as (a, b, c); `reversedG` takes Gaussian's
// g order instead of the AIM table's.
Monomial aimMonomial(int type, bool reversedG, bool canonicalH)
{
    // Indexed by type - 1, so type 5 is x² and type 17 is xy². The tables are read unchecked: type
    // must lie in 1 to 56.
    static const std::array<std::array<int, 3>, 20> low = {{
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},                                  // s, p
        {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1},            // d
        {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}, // f
        {1, 0, 2}, {0, 1, 2}, {1, 1, 1},
    }};
    static const std::array<std::array<int, 3>, 15> g = {{
        {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {3, 1, 0}, {3, 0, 1}, {1, 3, 0}, {0, 3, 1}, {1, 0, 3},
        {0, 1, 3}, {2, 2, 0}, {2, 0, 2}, {0, 2, 2}, {2, 1, 1}, {1, 2, 1}, {1, 1, 2},
    }};
    const auto make = [](const std::array<int, 3>& p) {
        return Monomial{static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
                        static_cast<std::uint8_t>(p[2])};
    };
    if (type <= 20)
        return make(low[static_cast<std::size_t>(type - 1)]);
    if (type <= 35) {
        if (!reversedG)
            return make(g[static_cast<std::size_t>(type - 21)]);
        const std::vector<Monomial>& canonical = canonicalMonomials(4);
        // Walks the 15 canonical g monomials backwards: type 21 takes the last, type 35 the first.
        return canonical[canonical.size() - 1 - static_cast<std::size_t>(type - 21)];
    }
    const std::vector<Monomial>& canonical = canonicalMonomials(5);
    if (canonicalH)
        return canonical[static_cast<std::size_t>(type - 36)];
    // The usual h order is the backward one, type 36 taking the last of 21 monomials; canonicalH
    // runs forwards instead.
    return canonical[canonical.size() - 1 - static_cast<std::size_t>(type - 36)];
}

// Sorts a set by energy only when every orbital has one, since the comparison reads the energies
// unchecked. The stable sort keeps degenerate orbitals in file order.
void numberSet(GaussianOrbitals::OrbitalSet& set)
{
    auto& orbitals = set.orbitals;
    const bool energies = std::all_of(orbitals.begin(), orbitals.end(),
                                      [](const GaussianOrbitals::Orbital& o) { return o.energyHartree.has_value(); });
    if (energies)
        std::stable_sort(orbitals.begin(), orbitals.end(),
                         [](const auto& a, const auto& b) { return *a.energyHartree < *b.energyHartree; });
    // Each hit overwrites the one before, so homo is the last orbital at least half filled,
    // counted from 1: occupations 2, 2, 0 give 2. It is a position, so it must be set after
    // sorting. With no such orbital it is left as it was.
    for (std::size_t k = 0; k < orbitals.size(); ++k)
        if (orbitals[k].occupation && *orbitals[k].occupation >= 0.5)
            set.homo = static_cast<int>(k + 1);
}

GaussianOrbitals build(const AimPrimitives& file, GaussianOrbitals::Source source, bool reversedG, bool canonicalH)
{
    GaussianOrbitals result;
    result.source = source;
    result.atoms = file.atoms;
    result.cartesianOrder = CartesianOrder::Canonical;
    result.cartesianNormalisation = CartesianNormalisation::Axial;
    result.primitiveNormsIncluded = true;
    // One shell per centre, degree and exponent, in the order first met.
    std::map<std::tuple<int, int, double>, std::size_t> shellOf;
    // firstFunction runs parallel to result.shells, while functionOf and scaleOf run parallel to
    // the file's primitives.
    std::vector<std::size_t> firstFunction;
    std::vector<std::size_t> functionOf(file.primitives.size());
    std::vector<double> scaleOf(file.primitives.size());
    for (std::size_t p = 0; p < file.primitives.size(); ++p) {
        const AimPrimitives::Primitive& primitive = file.primitives[p];
        const int l = aimTypeMomentum(primitive.type);
        // The exponent is compared exactly, so values differing in the last digit make separate
        // shells.
        const auto key = std::make_tuple(primitive.centre, l, primitive.exponent);
        auto at = shellOf.find(key);
        if (at == shellOf.end()) {
            GaussianOrbitals::Shell shell;
            shell.atom = primitive.centre;
            shell.angularMomentum = l;
            shell.exponents = {primitive.exponent};
            shell.coefficients = {1.0};
            // The index is taken before the push, so it is the one the new shell gets. Likewise
            // firstFunction takes basisSize before it grows: an s shell followed by a d shell
            // start at 0 and 1, and the size ends at 7.
            at = shellOf.emplace(key, result.shells.size()).first;
            result.shells.push_back(std::move(shell));
            firstFunction.push_back(static_cast<std::size_t>(result.basisSize));
            result.basisSize += cartesianCount(l);
        }
        const Monomial m = aimMonomial(primitive.type, reversedG, canonicalH);
        functionOf[p] = firstFunction[at->second] + static_cast<std::size_t>(canonicalIndex(m.a, m.b, m.c));
        // The norm depends only on degree and exponent, so all components of a shell share one
        // factor.
        scaleOf[p] = 1.0 / axialNorm(l, primitive.exponent);
    }
    for (const AimPrimitives::Orbital& orbital : file.orbitals) {
        GaussianOrbitals::Orbital read;
        read.occupation = orbital.occupation;
        read.energyHartree = orbital.energyHartree;
        // A shell has all its components even when the file lists only some; the others stay 0.
        read.coefficients.assign(static_cast<std::size_t>(result.basisSize), 0.0);
        // Primitives listed twice (one per contracted function that holds them) add up.
        for (std::size_t p = 0; p < file.primitives.size(); ++p)
            read.coefficients[functionOf[p]] += orbital.coefficients[p] * scaleOf[p];
        result.unrestricted = result.unrestricted || orbital.beta;
        (orbital.beta ? result.beta : result.alpha).orbitals.push_back(std::move(read));
    }
    numberSet(result.alpha);
    numberSet(result.beta);
    return result;
}

} // namespace

// The bounds 1, 4, 10, 20 and 35 are running totals of the 1, 3, 6, 10 and 15 monomials of each
// degree.
int aimTypeMomentum(int type)
{
    return type <= 1 ? 0 : type <= 4 ? 1 : type <= 10 ? 2 : type <= 20 ? 3 : type <= 35 ? 4 : 5;
}

GaussianOrbitals aimOrbitals(const AimPrimitives& file, GaussianOrbitals::Source source)
{
    GaussianOrbitals result = build(file, source, false, false);
    const auto has = [&](int first, int last) {
        return std::any_of(file.primitives.begin(), file.primitives.end(),
                           [&](const AimPrimitives::Primitive& p) { return p.type >= first && p.type <= last; });
    };
    const bool hasG = has(21, 35);
    const bool hasH = has(36, 56);
    // Both order flags touch only types above 20, so without g or h another build would give the
    // same result.
    if (!hasG && !hasH)
        return result;
    double best = readingError(result);
    if (best < 1e-6)
        return result;
    // The other orders, kept only when ten times closer to orthonormal.
    for (const bool reversedG : {false, true}) {
        for (const bool canonicalH : {false, true}) {
            // Skips the order already built and flags that would change nothing: g alone leaves
            // one candidate, g and h together three.
            if ((!reversedG && !canonicalH) || (reversedG && !hasG) || (canonicalH && !hasH))
                continue;
            GaussianOrbitals candidate = build(file, source, reversedG, canonicalH);
            const double error = readingError(candidate);
            // The bar moves with each win: from an error of 0.2, a candidate at 0.03 is refused
            // and one at 0.01 is kept, after which the next must get below 0.001.
            if (error < best * 0.1) {
                best = error;
                result = std::move(candidate);
            }
        }
    }
    return result;
}

} // namespace orbiscribe
