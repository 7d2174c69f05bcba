#pragma once

namespace orbiscribe {

// How some writers' Gaussian-basis files depart from the formats, as factors
// on the functions of a shell (in the file's order). A file that departs is
// told by its orbitals: read with the wrong factors they are no longer
// orthonormal under the basis overlap (settleNormalisation, GaussianOrbitals.h).
//
// Sqrt((2l - 1)!!) on Cartesian functions (`doubleFactorialScale`).
// The Molden format normalises every Cartesian function on its own:
//     N(alpha; a, b, c) x^a y^b z^c exp(-alpha r^2)
//       = N(alpha; l, 0, 0) r(a, b, c) x^a y^b z^c exp(-alpha r^2),
//     r(a, b, c) = sqrt((2l - 1)!! / ((2a - 1)!! (2b - 1)!! (2c - 1)!!))
// (GaussianShells.h, `componentRatio`). Two writers multiply further:
//  - Turbomole's Molden files (tm2molden): every Cartesian d, f, g
//    coefficient is smaller by sqrt(3), sqrt(15), sqrt(105), i.e. by
//    sqrt((2l - 1)!!): the function meant is sqrt((2l - 1)!!) times the
//    format's, on top of the per-function normalisation above.
//  - CFOUR's (up to 2.1): the coefficient of x^a y^b z^c wants the factor
//    sqrt((2a - 1)!! (2b - 1)!! (2c - 1)!!). With the function normalised
//    on its own that gives
//        sqrt((2a - 1)!! (2b - 1)!! (2c - 1)!!) r(a, b, c) N(alpha; l, 0, 0)
//          = sqrt((2l - 1)!!) N(alpha; l, 0, 0),
//    the same factor for every component: the axial normalisation (the one
//    Psi4 uses) times sqrt((2l - 1)!!).
// So both are one reading each, sqrt((2l - 1)!!) on every Cartesian function
// of degree l (1 for s and p), with the per-function or the axial
// normalisation; d 1.73, f 3.87, g 10.2, h 31.5, i 117.
//
// Negated |m| = 3 and 4 (`flippedSphericalSigns`). ORCA's real solid
// harmonics differ in sign from the usual ones (GaussianShells.h,
// `solidHarmonic`) for |m| = 3 and |m| = 4, both the cosine-like and the
// sine-like one: f(+3), f(-3); g(+3), g(-3), g(+4), g(-4); the same four
// of h and i. It keeps them in its Molden files (orca_2mkl -molden) and in
// its .mkl files. Within one atom the functions of a shell are orthogonal, so
// a molecule of one atom cannot show the signs; there the file's words
// ("orca_2mkl", "[Program] ORCA") decide.
//
// Spherical function f of a shell (the order m = 0, +1, -1, ..., +l, -l) has
// |m| = (f + 1) / 2.
double writerFactor(int l, bool spherical, int function, bool doubleFactorialScale, bool flippedSphericalSigns);

} // namespace orbiscribe
