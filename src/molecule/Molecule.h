#pragma once

#include "molecule/BasisParameters.h"
#include "molecule/Capacities.h"

#include <array>
#include <cstdint>
#include <string>

namespace orbiscribe {

// One molecule with the coefficients of one chosen molecular orbital.
//
// Life of one conversion: construct with the element table, fill it from a
// MOPAC output (the classic reader), setScale once, then setCutoff, then any
// number of valueAt calls.
// Lengths are Angstrom as read and grid units (Angstrom x scale) after setScale.
class Molecule {
public:
    // Takes the element table the atoms will refer to.
    explicit Molecule(const BasisParameters& table);
    Molecule(const Molecule&) = delete;
    Molecule& operator=(const Molecule&) = delete;

    void setScale(float scale);
    void setCutoff(float cutoffAngstrom);

    // The orbital's value in bohr^-3/2 at a point in grid units. Allocates nothing.
    float valueAt(float x, float y, float z) const;
    void atomPosition(std::int16_t index, float& x, float& y, float& z) const;

    float gridScale = 1.0f;
    float cutoffSquared = 12.0f;
    std::array<float, maxAtoms> coefS{};
    std::array<float, maxAtoms> coefPx{};
    std::array<float, maxAtoms> coefPy{};
    std::array<float, maxAtoms> coefPz{};
    std::array<float, maxAtoms> atomX{};
    std::array<float, maxAtoms> atomY{};
    std::array<float, maxAtoms> atomZ{};
    std::array<std::int16_t, maxAtoms> atomElement{};
    std::int16_t atomCount = 0;
    BasisParameters basis;
};

} // namespace orbiscribe
