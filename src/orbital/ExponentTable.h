#pragma once

#include <optional>
#include <string_view>

namespace orbiscribe {

// One shell of Slater functions: r^(n-1) e^(-zeta r) times the angular part.
struct ShellExponent {
    int principalQuantumNumber = 0;
    double zetaPerBohr = 0.0;
};

// The valence shells of one element; p and d are absent where the method gives none.
struct ElementExponents {
    std::optional<ShellExponent> s, p, d;
};

// The built-in exponents of `element` ("C", "Cl") under `method` ("MNDO", "AM1", "PM3",
// "RM1", "PM6", "PM7"), or nothing when the table has no such entry. Both names are
// matched without regard to case, as MOPAC reads them.
//
// The table is data/exponents.tsv, compiled in: the exponents MOPAC 22 prints in the
// AO_ZETA and ATOM_PQN of its .aux file for each element it parametrises under each
// method (scripts/make-exponent-tables.py runs MOPAC to write it). Elements without
// basis functions (sparkles) are not in it.
std::optional<ElementExponents> builtInExponents(std::string_view method, std::string_view element);

// The smallest and the largest exponent of the whole table, per bohr, over
// every method, element and shell.
struct ExponentRange {
    double smallest = 0.0;
    double largest = 0.0;
};
ExponentRange builtInExponentRange();

// Whether the table has exponents for `method` (case-insensitive).
bool isBuiltInMethod(std::string_view method);

} // namespace orbiscribe
