/*
 * Converts between element symbols and atomic numbers through one ordered table, where a symbol's
 * index plus one is its number. Both directions signal failure by value, an empty view or 0, and
 * never throw for an unknown element.
 */
#include "orbital/AtomicNumbers.h"

#include <array>
#include <cctype>
#include <string>

namespace orbiscribe {

namespace {

// Hydrogen to oganesson, in order of atomic number from 1.
constexpr std::array<std::string_view, 118> elementSymbols{
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs",
    "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

} // namespace

std::string_view elementSymbolOf(int number)
{
    return number >= 1 && number <= 118 ? elementSymbols[static_cast<std::size_t>(number - 1)] : std::string_view();
}

int atomicNumber(std::string_view symbol)
{
    // Rejecting empty text here also makes the access to the first letter below valid.
    if (symbol.empty() || symbol.size() > 2)
        return 0;
    std::string written(symbol);
    // The cast to unsigned char matters because toupper is undefined for negative char values.
    written[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(written[0])));
    if (written.size() == 2)
        written[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(written[1])));
    // The match is exact after the case is normalised: "cL" becomes "Cl", found at index 16,
    // giving 17.
    for (std::size_t i = 0; i < elementSymbols.size(); ++i) {
        if (elementSymbols[i] == written)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

} // namespace orbiscribe
