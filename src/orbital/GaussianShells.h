#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orbiscribe {

// Contracted Gaussian shells: their normalisation, the order of their
// functions in the files that carry them, and the real solid harmonics that
// the spherical ("pure") functions are, written out in Cartesian monomials.
//
// The Bohr radius of the Gaussian inputs (CODATA 2018), in Angstrom. The
// quantum chemistry programs work in bohr; this value turns their lengths
// into the program's Angstrom and back without a visible difference. (The
// classic Slater model keeps its own constant, SlaterNormalisation.h.)
inline constexpr double gaussianBohrAngstrom = 0.529177210903;
// Hartree in eV (CODATA 2018), for the energies the captions show.
inline constexpr double hartreeEv = 27.211386245988;
// The highest angular momentum read: i (h and i shells come with the large
// correlation-consistent sets, cc-pV5Z and cc-pV6Z, and on metals).
inline constexpr int largestGaussianL = 6;

// ---------------------------------------------------------------------------
// Primitives. In bohr, with alpha per bohr^2, a Cartesian primitive is
//     x^a y^b z^c exp(-alpha r^2),  l = a + b + c.
// Its square integrates to a product of three one-dimensional integrals,
//     int x^(2a) exp(-2 alpha x^2) dx = (2a - 1)!! / (4 alpha)^a sqrt(pi / (2 alpha)),
// so the factor that normalises it is
//     N(alpha; a, b, c) = (2 alpha / pi)^(3/4) (4 alpha)^(l/2)
//                         / sqrt((2a - 1)!! (2b - 1)!! (2c - 1)!!).
// The axial factor N(alpha; l, 0, 0) (the one of x^l) is `axialNorm`: every
// shell here is held with it, and a function normalised on its own differs
// from it by the angular ratio
//     sqrt((2l - 1)!! / ((2a - 1)!! (2b - 1)!! (2c - 1)!!))  (`componentRatio`),
// which is 1 for x^l, y^l, z^l and sqrt(3) for xy, sqrt(15) for xyz,
// sqrt(105)/3 for x^2 y^2 (the values the tests check).
//
// Spherical functions. A normalised spherical Gaussian is
//     R(r) Y(l, m) exp(-alpha r^2),  R = n r^l,
// with Y a real spherical harmonic normalised on the unit sphere. Since
//     int_0^inf r^(2l+2) exp(-2 alpha r^2) dr = (2l + 1)!! sqrt(pi / (2 alpha)) / (2^(l+2) (2 alpha)^(l+1)),
// n^2 = 2^(l+2) (2 alpha)^(l+1) sqrt(2 alpha / pi) / (2l + 1)!!. Written with
// the solid harmonic in Racah's normalisation, S(l, m) = sqrt(4 pi / (2l + 1))
// r^l Y(l, m) (a polynomial whose z^l coefficient in S(l, 0) is 1), the
// function is n sqrt((2l + 1) / (4 pi)) S(l, m) exp(-alpha r^2), and
//     n^2 (2l + 1) / (4 pi) = (2 alpha / pi)^(3/2) (4 alpha)^l / (2l - 1)!!,
// which is the axial factor squared. So a spherical function is the axial
// factor times S(l, m), and Cartesian and spherical shells share their
// radial part; only the angular polynomials differ.
//
// S(l, m) in monomials (the real solid harmonics without the Condon-Shortley
// phase, m > 0 the cosine-like, m < 0 the sine-like one):
//     S(l, m) = N(l, m) sum_t sum_u sum_v C(t, u, v) x^(2t + |m| - 2(u + v)) y^(2(u + v)) z^(l - 2t - |m|),
//     C(t, u, v) = (-1)^(t + v - v_m) 4^-t binom(l, t) binom(l - t, |m| + t) binom(t, u) binom(|m|, 2v),
//     N(l, m) = sqrt(2 (l + |m|)! (l - |m|)! / 2^[m = 0]) / (2^|m| l!),
// t from 0 to (l - |m|)/2, u from 0 to t, v from v_m in steps of 1 up to
// |m|/2, v_m = 0 for m >= 0 and 1/2 for m < 0. For example S(2, 0) =
// z^2 - (x^2 + y^2)/2, S(2, 2) = sqrt(3)/2 (x^2 - y^2), S(2, -2) = sqrt(3) xy,
// S(2, 1) = sqrt(3) xz, S(3, 3) = sqrt(10)/4 (x^3 - 3 x y^2).
//
// Contractions. A shell is sum_k d_k N_k P(x, y, z) exp(-alpha_k r^2) with P
// the angular polynomial. It is normalised when (for P = x^l)
//     sum_jk d_j d_k N_j N_k (pi / p)^(3/2) (2l - 1)!! / (2p)^l = 1,  p = alpha_j + alpha_k;
// `contractionNorm` gives the factor that makes it so. Files differ in what
// their d_k hold: the basis set's raw values (to be multiplied by N_k and
// then normalised), or d_k N_k already (used as they are); the readers tell
// which (GaussianOrbitals.h).
//
// Orders of the functions within a shell:
//   Molden Cartesian (and the formatted checkpoint's d and f):
//     p  x y z
//     d  xx yy zz xy xz yz
//     f  xxx yyy zzz xyy xxy xxz xzz yzz yyz xyz
//     g  xxxx yyyy zzzz xxxy xxxz xyyy yyyz xzzz yzzz xxyy xxzz yyzz xxyz xyyz xyzz
//   The formatted checkpoint's Cartesian g (Gaussian's own order):
//     zzzz yzzz yyzz yyyz yyyy xzzz xyzz xyyz xyyy xxzz xxyz xxyy xxxz xxxy xxxx
//   h and i, Cartesian: the format sets no order; the writers that give
//   them use the canonical order below in Molden files, and Gaussian's
//   formatted checkpoint runs it backwards as for g (z^l first, x^l last).
//   Spherical (both formats): m = 0, +1, -1, +2, -2, ..., +l, -l.
// The model itself keeps every shell as Cartesian monomials in one canonical
// order: for a from l down to 0, b from l - a down to 0 (x^a y^b z^c):
// xx xy xz yy yz zz for d.

struct Monomial {
    std::uint8_t a = 0; // power of x
    std::uint8_t b = 0; // power of y
    std::uint8_t c = 0; // power of z
};

// (l + 1)(l + 2)/2
constexpr int cartesianCount(int l)
{
    return (l + 1) * (l + 2) / 2;
}

// The canonical monomials of degree l.
const std::vector<Monomial>& canonicalMonomials(int l);
// Index of x^a y^b z^c among the canonical monomials of its degree.
int canonicalIndex(int a, int b, int c);

double doubleFactorial(int n); // n!!, 1 for n <= 0
double axialNorm(int l, double alpha);
double componentRatio(int a, int b, int c);
// S(l, m) as coefficients of the canonical monomials.
std::vector<double> solidHarmonic(int l, int m);
// The factor that normalises sum_k d_k N_k x^l exp(-alpha_k r^2) (N_k the
// axial factors when `withPrimitiveNorms`, else 1); 0 when it cannot.
double contractionNorm(int l, const double* alphas, const double* coefficients, std::size_t count,
                       bool withPrimitiveNorms);

// How a file orders and normalises its functions.
// Canonical: the model's own order below (the AIM readers fill their
// functions in it).
enum class CartesianOrder { Molden, Gaussian, Canonical };
enum class CartesianNormalisation {
    EachFunction, // every Cartesian function normalised on its own (the Molden format)
    Axial,        // every function with the factor of x^l
};

// For each function of a shell, in the file's order: its expansion in the
// canonical monomials (times the axial factor of the primitives).
std::vector<std::vector<double>> shellFunctions(int l, bool spherical, CartesianOrder order,
                                                CartesianNormalisation normalisation);

} // namespace orbiscribe
