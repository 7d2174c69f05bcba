/*
 * Supplies the angular and normalisation algebra of contracted Gaussian shells. Every polynomial
 * is a vector of coefficients indexed by canonicalIndex, which must number monomials in the order
 * makeMonomials generates them. shellFunctions builds on this: it expands each function of a shell
 * either through solidHarmonic or as one monomial taken from fileOrder and scaled by
 * componentRatio. The radial side is separate: axialNorm scales a primitive and contractionNorm a
 * whole contraction. The only shared state is the monomial table, built once and then read.
 */
#include "orbital/GaussianShells.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbiscribe {

namespace {

// Computed in double; for l up to largestGaussianL the largest argument solidHarmonic passes is 2l
// = 12, and 12! = 479001600 is exact.
double factorial(int n)
{
    double result = 1.0;
    for (int k = 2; k <= n; ++k)
        result *= k;
    return result;
}

double binomial(int n, int k)
{
    // Needed because factorial returns 1 for a negative n: binomial(2, 3) would otherwise give 2 /
    // 6 instead of 0.
    if (k < 0 || k > n)
        return 0.0;
    return factorial(n) / (factorial(k) * factorial(n - k));
}

std::vector<Monomial> makeMonomials(int l)
{
    std::vector<Monomial> monomials;
    for (int a = l; a >= 0; --a)
        for (int b = l - a; b >= 0; --b)
            monomials.push_back({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                 static_cast<std::uint8_t>(l - a - b)});
    return monomials;
}

// The Cartesian functions of a shell in a file's order, as powers of x, y, z.
std::vector<Monomial> fileOrder(int l, CartesianOrder order)
{
    // The casts are required: braces do not allow a narrowing from int to std::uint8_t.
    const auto m = [](int a, int b, int c) {
        return Monomial{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c)};
    };
    if (order == CartesianOrder::Canonical)
        return makeMonomials(l);
    // Up to l = 3 the Molden and Gaussian orders coincide, so `order` is looked at again only from
    // l = 4 on.
    switch (l) {
    case 0:
        return {m(0, 0, 0)};
    case 1:
        return {m(1, 0, 0), m(0, 1, 0), m(0, 0, 1)};
    case 2:
        return {m(2, 0, 0), m(0, 2, 0), m(0, 0, 2), m(1, 1, 0), m(1, 0, 1), m(0, 1, 1)};
    case 3:
        return {m(3, 0, 0), m(0, 3, 0), m(0, 0, 3), m(1, 2, 0), m(2, 1, 0),
                m(2, 0, 1), m(1, 0, 2), m(0, 1, 2), m(0, 2, 1), m(1, 1, 1)};
    case 4:
        if (order == CartesianOrder::Gaussian)
            return {m(0, 0, 4), m(0, 1, 3), m(0, 2, 2), m(0, 3, 1), m(0, 4, 0), m(1, 0, 3), m(1, 1, 2), m(1, 2, 1),
                    m(1, 3, 0), m(2, 0, 2), m(2, 1, 1), m(2, 2, 0), m(3, 0, 1), m(3, 1, 0), m(4, 0, 0)};
        return {m(4, 0, 0), m(0, 4, 0), m(0, 0, 4), m(3, 1, 0), m(3, 0, 1), m(1, 3, 0), m(0, 3, 1), m(1, 0, 3),
                m(0, 1, 3), m(2, 2, 0), m(2, 0, 2), m(0, 2, 2), m(2, 1, 1), m(1, 2, 1), m(1, 1, 2)};
    default: {
        std::vector<Monomial> canonical = makeMonomials(l);
        if (order == CartesianOrder::Gaussian)
            std::reverse(canonical.begin(), canonical.end());
        return canonical;
    }
    }
}

} // namespace

const std::vector<Monomial>& canonicalMonomials(int l)
{
    // Built on the first call, under the language's thread-safe initialisation of local statics,
    // so the returned reference stays valid. The index is not checked: l must lie in 0 to
    // largestGaussianL.
    static const std::vector<std::vector<Monomial>> all = [] {
        std::vector<std::vector<Monomial>> degrees;
        for (int l = 0; l <= largestGaussianL; ++l)
            degrees.push_back(makeMonomials(l));
        return degrees;
    }();
    return all[static_cast<std::size_t>(l)];
}

int canonicalIndex(int a, int b, int c)
{
    // Before x^a: the degrees of x above a, each with (l - a' + 1) monomials.
    const int l = a + b + c;
    int index = 0;
    for (int above = l; above > a; --above)
        index += l - above + 1;
    // Within one power of x, b falls from l - a, so the offset is the power of z. For yz (0, 1, 1)
    // the loop adds 1 and 2, and the offset 1 gives index 4 in xx xy xz yy yz zz.
    return index + (l - a - b);
}

double doubleFactorial(int n)
{
    double result = 1.0;
    for (int k = n; k > 1; k -= 2)
        result *= k;
    return result;
}

double axialNorm(int l, double alpha)
{
    return std::pow(2.0 * alpha / std::numbers::pi, 0.75) * std::pow(4.0 * alpha, 0.5 * l) /
           std::sqrt(doubleFactorial(2 * l - 1));
}

// For x^2 y this is sqrt(5!! / 3!!) = sqrt(15 / 3) = sqrt(5). A power of 0 gives (-1)!! = 1 and
// drops out.
double componentRatio(int a, int b, int c)
{
    return std::sqrt(doubleFactorial(2 * (a + b + c) - 1) /
                     (doubleFactorial(2 * a - 1) * doubleFactorial(2 * b - 1) * doubleFactorial(2 * c - 1)));
}

std::vector<double> solidHarmonic(int l, int m)
{
    std::vector<double> result(static_cast<std::size_t>(cartesianCount(l)), 0.0);
    const int am = m < 0 ? -m : m;
    const double norm =
        std::sqrt(2.0 * factorial(l + am) * factorial(l - am) / (m == 0 ? 2.0 : 1.0)) / (std::ldexp(1.0, am) * factorial(l));
    // v is held doubled so that the half-integers of m < 0 stay whole; twoV is then odd, and so is
    // every power of y.
    const int vFirst = m < 0 ? 1 : 0; // 2 v_m
    for (int t = 0; 2 * t <= l - am; ++t) {
        for (int u = 0; u <= t; ++u) {
            for (int twoV = vFirst; twoV <= am; twoV += 2) {
                const int signPower = t + (twoV - vFirst) / 2;
                const double c = (signPower % 2 == 0 ? 1.0 : -1.0) * std::pow(0.25, t) * binomial(l, t) *
                                 binomial(l - t, am + t) * binomial(t, u) * binomial(am, twoV);
                const int a = 2 * t + am - 2 * u - twoV;
                const int b = 2 * u + twoV;
                const int cz = l - 2 * t - am;
                // Added, not assigned: different (u, v) with the same u + v meet in one monomial.
                // For S(2, 0), t = 0 puts 1 on z^2, and t = 1 puts -1/2 on x^2 (u = 0) and on y^2
                // (u = 1).
                result[static_cast<std::size_t>(canonicalIndex(a, b, cz))] += norm * c;
            }
        }
    }
    return result;
}

double contractionNorm(int l, const double* alphas, const double* coefficients, std::size_t count,
                       bool withPrimitiveNorms)
{
    double overlap = 0.0;
    // Runs over ordered pairs, so each cross term counts twice, as the square of a sum requires.
    // One primitive with coefficient 2 and its axial norm gives overlap 4 and the factor 1/2.
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t k = 0; k < count; ++k) {
            const double p = alphas[j] + alphas[k];
            double term = coefficients[j] * coefficients[k] * std::pow(std::numbers::pi / p, 1.5) *
                          doubleFactorial(2 * l - 1) / std::pow(2.0 * p, l);
            if (withPrimitiveNorms)
                term *= axialNorm(l, alphas[j]) * axialNorm(l, alphas[k]);
            overlap += term;
        }
    }
    // Written as a negation so that a NaN overlap also returns 0, as does an empty contraction.
    if (!(overlap > 0.0) || !std::isfinite(overlap))
        return 0.0;
    return 1.0 / std::sqrt(overlap);
}

std::vector<std::vector<double>> shellFunctions(int l, bool spherical, CartesianOrder order,
                                                CartesianNormalisation normalisation)
{
    std::vector<std::vector<double>> functions;
    // Spherical s and p shells take the Cartesian path, so p comes out as x, y, z and not as m =
    // 0, +1, -1.
    if (spherical && l >= 2) {
        functions.push_back(solidHarmonic(l, 0));
        for (int m = 1; m <= l; ++m) {
            functions.push_back(solidHarmonic(l, m));
            functions.push_back(solidHarmonic(l, -m));
        }
        return functions;
    }
    for (const Monomial& monomial : fileOrder(l, order)) {
        std::vector<double> function(static_cast<std::size_t>(cartesianCount(l)), 0.0);
        function[static_cast<std::size_t>(canonicalIndex(monomial.a, monomial.b, monomial.c))] =
            normalisation == CartesianNormalisation::EachFunction ? componentRatio(monomial.a, monomial.b, monomial.c)
                                                                  : 1.0;
        functions.push_back(std::move(function));
    }
    return functions;
}

} // namespace orbiscribe
