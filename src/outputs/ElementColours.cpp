#include "outputs/ElementColours.h"

#include <cctype>
#include <cstdint>

namespace orbiscribe {

namespace {

struct ElementColour {
    std::string_view symbol;
    std::uint32_t rgb;
};

// Jmol's CPK colours, elements 1 to 109 in order.
constexpr ElementColour jmolColours[] = {
    {"H", 0xFFFFFF}, {"He", 0xD9FFFF}, {"Li", 0xCC80FF}, {"Be", 0xC2FF00}, {"B", 0xFFB5B5}, {"C", 0x909090},
    {"N", 0x3050F8}, {"O", 0xFF0D0D}, {"F", 0x90E050}, {"Ne", 0xB3E3F5}, {"Na", 0xAB5CF2}, {"Mg", 0x8AFF00},
    {"Al", 0xBFA6A6}, {"Si", 0xF0C8A0}, {"P", 0xFF8000}, {"S", 0xFFFF30}, {"Cl", 0x1FF01F}, {"Ar", 0x80D1E3},
    {"K", 0x8F40D4}, {"Ca", 0x3DFF00}, {"Sc", 0xE6E6E6}, {"Ti", 0xBFC2C7}, {"V", 0xA6A6AB}, {"Cr", 0x8A99C7},
    {"Mn", 0x9C7AC7}, {"Fe", 0xE06633}, {"Co", 0xF090A0}, {"Ni", 0x50D050}, {"Cu", 0xC88033}, {"Zn", 0x7D80B0},
    {"Ga", 0xC28F8F}, {"Ge", 0x668F8F}, {"As", 0xBD80E3}, {"Se", 0xFFA100}, {"Br", 0xA62929}, {"Kr", 0x5CB8D1},
    {"Rb", 0x702EB0}, {"Sr", 0x00FF00}, {"Y", 0x94FFFF}, {"Zr", 0x94E0E0}, {"Nb", 0x73C2C9}, {"Mo", 0x54B5B5},
    {"Tc", 0x3B9E9E}, {"Ru", 0x248F8F}, {"Rh", 0x0A7D8C}, {"Pd", 0x006985}, {"Ag", 0xC0C0C0}, {"Cd", 0xFFD98F},
    {"In", 0xA67573}, {"Sn", 0x668080}, {"Sb", 0x9E63B5}, {"Te", 0xD47A00}, {"I", 0x940094}, {"Xe", 0x429EB0},
    {"Cs", 0x57178F}, {"Ba", 0x00C900}, {"La", 0x70D4FF}, {"Ce", 0xFFFFC7}, {"Pr", 0xD9FFC7}, {"Nd", 0xC7FFC7},
    {"Pm", 0xA3FFC7}, {"Sm", 0x8FFFC7}, {"Eu", 0x61FFC7}, {"Gd", 0x45FFC7}, {"Tb", 0x30FFC7}, {"Dy", 0x1FFFC7},
    {"Ho", 0x00FF9C}, {"Er", 0x00E675}, {"Tm", 0x00D452}, {"Yb", 0x00BF38}, {"Lu", 0x00AB24}, {"Hf", 0x4DC2FF},
    {"Ta", 0x4DA6FF}, {"W", 0x2194D6}, {"Re", 0x267DAB}, {"Os", 0x266696}, {"Ir", 0x175487}, {"Pt", 0xD0D0E0},
    {"Au", 0xFFD123}, {"Hg", 0xB8B8D0}, {"Tl", 0xA6544D}, {"Pb", 0x575961}, {"Bi", 0x9E4FB5}, {"Po", 0xAB5C00},
    {"At", 0x754F45}, {"Rn", 0x428296}, {"Fr", 0x420066}, {"Ra", 0x007D00}, {"Ac", 0x70ABFA}, {"Th", 0x00BAFF},
    {"Pa", 0x00A1FF}, {"U", 0x008FFF}, {"Np", 0x0080FF}, {"Pu", 0x006BFF}, {"Am", 0x545CF2}, {"Cm", 0x785CE3},
    {"Bk", 0x8A4FE3}, {"Cf", 0xA136D4}, {"Es", 0xB31FD4}, {"Fm", 0xB31FBA}, {"Md", 0xB30DA6}, {"No", 0xBD0D87},
    {"Lr", 0xC70066}, {"Rf", 0xCC0059}, {"Db", 0xD1004F}, {"Sg", 0xD90045}, {"Bh", 0xE00038}, {"Hs", 0xE6002E},
    {"Mt", 0xEB0026},
};

constexpr std::uint32_t unknownColour = 0xC8A0A0;

bool sameSymbol(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

std::array<float, 3> toFloats(std::uint32_t rgb)
{
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

} // namespace

std::array<float, 3> cpkColour(std::string_view symbol)
{
    for (const ElementColour& entry : jmolColours)
        if (sameSymbol(entry.symbol, symbol))
            return toFloats(entry.rgb);
    return toFloats(unknownColour);
}

} // namespace orbiscribe
