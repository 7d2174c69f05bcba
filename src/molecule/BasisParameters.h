#pragma once

#include "molecule/Capacities.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace orbiscribe {

// The element table: Slater exponents and normalisation factors of the valence
// orbitals of every element, from a parameter file (inputs/ParameterFile.h)
// or the built-in PM3 values.
//
// Once normalised, exponents are per Angstrom and the factors turn lengths in
// Angstrom into orbital values in bohr^-3/2.
class BasisParameters {
public:
    // The built-in PM3 table: H, C, N and O.
    static BasisParameters builtInPm3();

    // Index of the first entry whose symbol equals `symbol`, or -1.
    int findElement(std::string_view symbol) const;

    // Turns entry `entry`'s exponents, read per bohr, into its normalisation
    // factors and its exponents per Angstrom.
    void normalise(int entry);

    std::int16_t elementCount = 0;
    std::array<std::array<char, 3>, maxElements> elementSymbol{};
    std::array<float, maxElements> zetaS{};
    std::array<float, maxElements> zetaP{};
    std::array<float, maxElements> normS{};
    std::array<float, maxElements> normP{};
    std::array<std::int16_t, maxElements> shellCount{};
};

} // namespace orbiscribe
