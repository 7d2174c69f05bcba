#pragma once

#include "molecule/BasisParameters.h"
#include "molecule/Capacities.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>

namespace orbiscribe {

// One molecule with the coefficients of one chosen molecular orbital.
//
// Life of one conversion: construct (loads the element table), read a MOPAC
// output, setScale once, then setCutoff, then any number of valueAt calls.
// Lengths are Angstrom as read and grid units (Angstrom x scale) after setScale.
class Molecule {
public:
    Molecule(const std::string& parameterPath, WarningSink& warnings);
    Molecule(const Molecule&) = delete;
    Molecule& operator=(const Molecule&) = delete;

    // Reads atoms, the coefficients of orbital `moNumber` (from 1) and the
    // coordinates. False when the file is unreadable or does not fit.
    bool readMopacOutput(const std::string& path, std::int16_t moNumber);
    bool readMopacOutput(std::istream& in, std::int16_t moNumber);

    // Moves to just behind the next whole word equal to `keyword`. False when
    // the stream ends (or fails) first; a keyword that is the very last word,
    // with no white space behind it, counts as not found.
    static bool skipToKeyword(std::istream& in, const char* keyword);
    // Reads and discards `count` words; nothing for a count of 0 or less.
    static void skipWords(std::istream& in, std::int16_t count);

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
