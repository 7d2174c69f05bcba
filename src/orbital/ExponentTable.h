#pragma once

#include <optional>
#include <string_view>

namespace orbiscribe {

struct ShellExponent {
    int principalQuantumNumber = 0;
    double zetaPerBohr = 0.0;
};

struct ElementExponents {
    std::optional<ShellExponent> s, p, d;
};

// The built-in exponents of `element` ("C", "Cl") under `method` ("PM3", ...;
// case-insensitive), or nothing when the table has no such entry.
std::optional<ElementExponents> builtInExponents(std::string_view method, std::string_view element);
bool isBuiltInMethod(std::string_view method);

} // namespace orbiscribe
