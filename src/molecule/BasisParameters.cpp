#include "molecule/BasisParameters.h"

#include "inputs/InputFile.h"
#include "molecule/WordReading.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace orbiscribe {

namespace {

// The program's constants for pi and the Bohr radius in Angstrom: these
// single-precision values, not more precise ones.
constexpr float pi = 3.14159f;
constexpr float bohrRadius = 0.52918f;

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

void BasisParameters::load(const std::string& path, WarningSink& warnings)
{
    // A file that opens but does not follow the format is refused as a
    // whole, exactly like a file that cannot be opened: a half-filled table
    // would only fail later, less clearly.
    if (!path.empty()) {
        const InputFileText file = readInputFile(path);
        if (file.ok()) {
            std::istringstream in(file.text);
            if (loadFrom(in)) {
                defaultWarningFlag = false;
                return;
            }
        } else if (file.problem != InputFileProblem::CannotOpen) {
            // A directory, a device, a huge or binary file: most likely a
            // wrong path. The built-in table still serves, as for a missing
            // file, but the user learns why it was not read.
            warnings.showWarning(file.error);
        }
    }
    if (!defaultWarningFlag) {
        warnings.showWarning(defaultParametersWarning);
        defaultWarningFlag = true;
    }
    loadDefaults();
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
    const double a0 = bohrRadius;
    const double zs = zetaS[entry];
    if (isHydrogen(elementSymbol[entry])) {
        normS[entry] = static_cast<float>(std::sqrt(std::pow(zs, 3) / pi));
        zetaS[entry] = static_cast<float>(zs / a0);
        return;
    }
    const double zp = zetaP[entry];
    normS[entry] = static_cast<float>(std::sqrt(std::pow(zs, 5) / (3.0 * pi)) / a0);
    normP[entry] = static_cast<float>(std::sqrt(std::pow(zp, 5) / pi) / a0);
    zetaS[entry] = static_cast<float>(zs / a0);
    zetaP[entry] = static_cast<float>(zp / a0);
}

int BasisParameters::findElement(std::string_view symbol) const
{
    for (int entry = 0; entry < elementCount; ++entry)
        if (symbol == elementSymbol[entry].data())
            return entry;
    return -1;
}

} // namespace orbiscribe
