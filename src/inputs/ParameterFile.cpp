#include "inputs/ParameterFile.h"

#include "inputs/InputFile.h"
#include "inputs/WordReading.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace orbiscribe {

namespace {

bool defaultWarningFlag = false;

bool isHydrogen(const std::array<char, 3>& symbol)
{
    return std::strcmp(symbol.data(), "H") == 0;
}

// A count, then per element its symbol, its s exponent, its p exponent
// (not for hydrogen) and its shell count (1 or 2), all per bohr.
bool parseParameters(std::istream& in, BasisParameters& table)
{
    in.imbue(std::locale::classic());
    table = BasisParameters();

    std::int16_t count = 0;
    if (!(in >> count) || count < 0 || count > maxElements)
        return false;
    std::string symbol;
    for (int entry = 0; entry < count; ++entry) {
        const std::size_t length = readWord(in, symbol, 2);
        if (length == 0 || length > 2)
            return false;
        std::memcpy(table.elementSymbol[entry].data(), symbol.c_str(), symbol.size() + 1);
        if (!(in >> table.zetaS[entry]))
            return false;
        if (!isHydrogen(table.elementSymbol[entry]) && !(in >> table.zetaP[entry]))
            return false;
        table.normalise(entry);
        if (!(in >> table.shellCount[entry]) || (table.shellCount[entry] != 1 && table.shellCount[entry] != 2))
            return false;
    }
    table.elementCount = count;
    return true;
}

} // namespace

bool defaultParametersWarningShown()
{
    return defaultWarningFlag;
}

void resetDefaultParametersWarning()
{
    defaultWarningFlag = false;
}

bool readParameterFile(const std::string& path, BasisParameters& table, std::string* refusal)
{
    table.elementCount = 0;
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
    if (parseParameters(in, table))
        return true;
    table.elementCount = 0;
    return false;
}

BasisParameters readParameters(const std::string& path, WarningSink& warnings)
{
    // A file that opens but does not follow the format is refused as a
    // whole, exactly like a file that cannot be opened: a half-filled table
    // would only fail later, less clearly. One that is not a text file at
    // all is refused too, and the user learns why before the usual warning.
    BasisParameters table;
    std::string refusal;
    if (readParameterFile(path, table, &refusal)) {
        defaultWarningFlag = false;
        return table;
    }
    if (!refusal.empty())
        warnings.showWarning(refusal);
    if (!defaultWarningFlag) {
        warnings.showWarning(defaultParametersWarning);
        defaultWarningFlag = true;
    }
    return BasisParameters::builtInPm3();
}

} // namespace orbiscribe
