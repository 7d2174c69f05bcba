#pragma once

#include <string_view>

namespace orbiscribe {

// The atomic number of an element symbol ("C", "Cl"; the case of the letters
// does not matter), or 0 for a symbol that names no element.
int atomicNumber(std::string_view symbol);

// The symbol of atomic number 1 to 118 ("C", "Cl"), or empty.
std::string_view elementSymbolOf(int atomicNumber);

} // namespace orbiscribe
