#pragma once

#include "molecule/Capacities.h"
#include "molecule/WarningSink.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace orbiscribe {

inline constexpr const char* defaultParametersWarning = "Using default PM3 parameters.";

// The element table: Slater exponents and normalisation factors of the valence
// orbitals of every element. Built from a parameter file, or from the built-in
// PM3 values (with a warning shown once until a file is read again).
//
// After loading, exponents are per Angstrom and the factors turn lengths in
// Angstrom into orbital values in bohr^-3/2.
class BasisParameters {
public:
    BasisParameters(const std::string& path, WarningSink& warnings);
    // An empty table, for loadFile.
    BasisParameters() = default;

    // Fills the table from the file at `path`; never fails. A file that cannot
    // be opened, or that does not follow the format, gives the built-in table
    // (and false). So does one that readInputFile refuses (a directory, a
    // device, a file too large or binary), with a warning that says why
    // before the usual one.
    bool load(const std::string& path, WarningSink& warnings);
    // Fills the table from the file at `path`, nothing else: no built-in
    // table, no warning. False (and an empty table) when it cannot; then
    // `refusal`, when given, receives readInputFile's message for a path
    // that is not a readable text file (a directory, a device, ...).
    bool loadFile(const std::string& path);
    bool loadFile(const std::string& path, std::string* refusal);

    // Index of the first entry whose symbol equals `symbol`, or -1.
    int findElement(std::string_view symbol) const;

    // The process-wide flag: true once the default warning has been shown and
    // no parameter file has been read since.
    static bool defaultWarningShown();
    static void resetDefaultWarningFlag();

    std::int16_t elementCount = 0;
    std::array<std::array<char, 3>, maxElements> elementSymbol{};
    std::array<float, maxElements> zetaS{};
    std::array<float, maxElements> zetaP{};
    std::array<float, maxElements> normS{};
    std::array<float, maxElements> normP{};
    std::array<std::int16_t, maxElements> shellCount{};

private:
    bool loadFrom(std::istream& in);
    void loadDefaults();
    void normalise(int entry);
};

} // namespace orbiscribe
