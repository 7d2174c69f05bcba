/*
 * Computes the constant that multiplies a shell's Slater functions: closed forms for the classic
 * 1s, 2s and 2p shells, narrowed to float, and a general double-precision product of radial and
 * angular parts for other shells.
 */
#include "orbital/SlaterNormalisation.h"

#include <cmath>

namespace orbiscribe {

float classicNorm1s(double zetaPerBohr)
{
    return static_cast<float>(std::sqrt(std::pow(zetaPerBohr, 3) / classicPi));
}

float classicNorm2sPerAngstrom(double zetaPerBohr)
{
    const double a0 = bohrRadiusAngstrom;
    return static_cast<float>(std::sqrt(std::pow(zetaPerBohr, 5) / (3.0 * classicPi)) / a0);
}

float classicNorm2pPerAngstrom(double zetaPerBohr)
{
    const double a0 = bohrRadiusAngstrom;
    return static_cast<float>(std::sqrt(std::pow(zetaPerBohr, 5) / classicPi) / a0);
}

float classicZetaPerAngstrom(double zetaPerBohr)
{
    const double a0 = bohrRadiusAngstrom;
    return static_cast<float>(zetaPerBohr / a0);
}

double generalSlaterNorm(int principalQuantumNumber, int angularMomentum, double zetaPerBohr)
{
    const double pi = 3.14159265358979323846;
    const int n = principalQuantumNumber;
    double factorial = 1.0;
    // Builds (2n)! in double, starting at 2 because a factor of 1 changes nothing: n = 2 gives 2 *
    // 3 * 4 = 24.
    for (int k = 2; k <= 2 * n; ++k)
        factorial *= k;
    const double radial = std::pow(2.0 * zetaPerBohr, n) * std::sqrt(2.0 * zetaPerBohr / factorial);
    // The index is l itself, so callers must keep it within 0 to 2.
    constexpr double angularSquared[] = {1.0, 3.0, 15.0};
    return radial * std::sqrt(angularSquared[angularMomentum] / (4.0 * pi));
}

} // namespace orbiscribe
