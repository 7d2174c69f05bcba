#include "molecule/BasisParameters.h"

#include "orbital/SlaterNormalisation.h"

#include <cstring>

namespace orbiscribe {

namespace {

struct DefaultEntry {
    const char* symbol;
    float zetaS;
    float zetaP;
    std::int16_t shellCount;
};

// PM3 exponents per bohr.
constexpr DefaultEntry pm3Defaults[] = {
    {"H", 0.967807f, 0.0f, 1},
    {"C", 1.565085f, 1.842345f, 2},
    {"N", 2.028094f, 2.313728f, 2},
    {"O", 3.796544f, 2.389402f, 2},
};

bool isHydrogen(const std::array<char, 3>& symbol)
{
    return std::strcmp(symbol.data(), "H") == 0;
}

} // namespace

BasisParameters BasisParameters::builtInPm3()
{
    BasisParameters table;
    for (const DefaultEntry& entry : pm3Defaults) {
        std::strcpy(table.elementSymbol[table.elementCount].data(), entry.symbol);
        table.zetaS[table.elementCount] = entry.zetaS;
        table.zetaP[table.elementCount] = entry.zetaP;
        table.shellCount[table.elementCount] = entry.shellCount;
        table.normalise(table.elementCount);
        ++table.elementCount;
    }
    return table;
}

// Normalisation factors from the exponents per bohr, then the exponents
// turned into per Angstrom. Factors of the 2s and 2p functions carry one
// length, which is why they are divided by the Bohr radius too.
void BasisParameters::normalise(int entry)
{
    const double zs = zetaS[entry];
    if (isHydrogen(elementSymbol[entry])) {
        normS[entry] = classicNorm1s(zs);
        zetaS[entry] = classicZetaPerAngstrom(zs);
        return;
    }
    const double zp = zetaP[entry];
    normS[entry] = classicNorm2sPerAngstrom(zs);
    normP[entry] = classicNorm2pPerAngstrom(zp);
    zetaS[entry] = classicZetaPerAngstrom(zs);
    zetaP[entry] = classicZetaPerAngstrom(zp);
}

int BasisParameters::findElement(std::string_view symbol) const
{
    for (int entry = 0; entry < elementCount; ++entry)
        if (symbol == elementSymbol[entry].data())
            return entry;
    return -1;
}

} // namespace orbiscribe
