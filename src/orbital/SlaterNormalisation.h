#pragma once

#include <cstdint>

namespace orbiscribe {

// The program's constants for pi and the Bohr radius in Angstrom: these
// single-precision values, not more precise ones. Every length the model
// converts between bohr and Angstrom uses this Bohr radius.
inline constexpr float classicPi = 3.14159f;
inline constexpr float bohrRadiusAngstrom = 0.52918f;

// Normalisation of a Slater function  N r^(n-1) e^(-zeta r) Y(l, m)  with real
// spherical harmonics Y. In bohr, with zeta per bohr:
//
//   radial part:  R(r) = (2 zeta)^n sqrt(2 zeta / (2n)!) r^(n-1) e^(-zeta r),
//     since  int_0^inf r^(2n) e^(-2 zeta r) dr = (2n)! / (2 zeta)^(2n+1),
//     so that  int R^2 r^2 dr = 1;
//   angular part (each integrates to 1 in its square over the sphere):
//     s:  1 / sqrt(4 pi)
//     p:  sqrt(3 / (4 pi)) {x, y, z} / r
//     d:  sqrt(15 / (4 pi)) {xz, yz, xy} / r^2,
//         sqrt(15 / (16 pi)) (x^2 - y^2) / r^2,
//         sqrt(5 / (16 pi)) (3 z^2 - r^2) / r^2.
//
// One factor serves a whole shell: with c = sqrt(15 / (4 pi)), the d functions
// are c {xz, yz, xy}, c (x^2 - y^2) / 2 and c (3 z^2 - r^2) / (2 sqrt 3), all
// over r^2. The model multiplies the polynomial (x, xz, (x^2 - y^2) / 2, ...)
// by r^(n-1-l) e^(-zeta r), so the factor here is the radial constant times
// the shell's angular constant (1 / sqrt(4 pi), sqrt(3 / (4 pi)), c):
//
//   1s:  (2 zeta) sqrt(2 zeta / 2) / sqrt(4 pi)         = sqrt(zeta^3 / pi)
//   2s:  (2 zeta)^2 sqrt(2 zeta / 24) / sqrt(4 pi)      = sqrt(zeta^5 / (3 pi))
//   2p:  (2 zeta)^2 sqrt(2 zeta / 24) sqrt(3 / (4 pi))  = sqrt(zeta^5 / pi)
//
// These three are the classic model's, evaluated exactly as it always has
// (single-precision pi, the result stored as float; see classicNorm*). Every
// other (n, l) uses generalSlaterNorm, in double with the exact pi.

// The classic factors from an exponent per bohr, stored as float.
float classicNorm1s(double zetaPerBohr);
// The 2s and 2p factors also turn a length in Angstrom into bohr (they carry
// one length), which is why they are divided by the Bohr radius.
float classicNorm2sPerAngstrom(double zetaPerBohr);
float classicNorm2pPerAngstrom(double zetaPerBohr);
// An exponent per bohr as the classic model turns it into per Angstrom.
float classicZetaPerAngstrom(double zetaPerBohr);

// The factor of a shell (n, l), l = 0, 1 or 2, in bohr units: bohr^-3/2 per
// bohr^(n - 1).
double generalSlaterNorm(int principalQuantumNumber, int angularMomentum, double zetaPerBohr);

} // namespace orbiscribe
