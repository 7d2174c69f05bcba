#include "molecule/BasisParameters.h"

#include "inputs/InputFile.h"
#include "molecule/WordReading.h"
#include "orbital/SlaterNormalisation.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace orbiscribe {

namespace {

bool defaultWarningFlag = false;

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

BasisParameters::BasisParameters(const std::string& path, WarningSink& warnings)
{
    load(path, warnings);
}

bool BasisParameters::defaultWarningShown()
{
    return defaultWarningFlag;
}

void BasisParameters::resetDefaultWarningFlag()
{
    defaultWarningFlag = false;
}

bool BasisParameters::loadFile(const std::string& path)
{
    return loadFile(path, nullptr);
}

bool BasisParameters::loadFile(const std::string& path, std::string* refusal)
{
    elementCount = 0;
    if (path.empty())
        return false;
    const InputFileText file = readInputFile(path);
    if (!file.ok()) {
        // A directory, a device, a huge or binary file: most likely a wrong
        // path, which the caller may want to name.
        if (refusal && file.problem != InputFileProblem::CannotOpen)
            *refusal = file.error;
        return false;
    }
    std::istringstream in(file.text);
    if (loadFrom(in))
        return true;
    elementCount = 0;
    return false;
}

bool BasisParameters::load(const std::string& path, WarningSink& warnings)
{
    // A file that opens but does not follow the format is refused as a
    // whole, exactly like a file that cannot be opened: a half-filled table
    // would only fail later, less clearly. One that is not a text file at
    // all is refused too, and the user learns why before the usual warning.
    std::string refusal;
    if (loadFile(path, &refusal)) {
        defaultWarningFlag = false;
        return true;
    }
    if (!refusal.empty())
        warnings.showWarning(refusal);
    if (!defaultWarningFlag) {
        warnings.showWarning(defaultParametersWarning);
        defaultWarningFlag = true;
    }
    loadDefaults();
    return false;
}

bool BasisParameters::loadFrom(std::istream& in)
{
    in.imbue(std::locale::classic());
    elementCount = 0;
    elementSymbol = {};
    zetaS = {};
    zetaP = {};
    normS = {};
    normP = {};
    shellCount = {};

    std::int16_t count = 0;
    if (!(in >> count) || count < 0 || count > maxElements)
        return false;
    std::string symbol;
    for (int entry = 0; entry < count; ++entry) {
        const std::size_t length = readWord(in, symbol, 2);
        if (length == 0 || length > 2)
            return false;
        std::memcpy(elementSymbol[entry].data(), symbol.c_str(), symbol.size() + 1);
        if (!(in >> zetaS[entry]))
            return false;
        if (!isHydrogen(elementSymbol[entry]) && !(in >> zetaP[entry]))
            return false;
        normalise(entry);
        if (!(in >> shellCount[entry]) || (shellCount[entry] != 1 && shellCount[entry] != 2))
            return false;
    }
    elementCount = count;
    return true;
}

void BasisParameters::loadDefaults()
{
    elementSymbol = {};
    zetaP = {};
    normP = {};
    shellCount = {};
    elementCount = 0;
    for (const DefaultEntry& entry : pm3Defaults) {
        std::strcpy(elementSymbol[elementCount].data(), entry.symbol);
        zetaS[elementCount] = entry.zetaS;
        zetaP[elementCount] = entry.zetaP;
        shellCount[elementCount] = entry.shellCount;
        normalise(elementCount);
        ++elementCount;
    }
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
