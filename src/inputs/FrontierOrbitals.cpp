/*
 * Finds the number of filled levels that follows the word LEVELS in a file and derives the HOMO or
 * LUMO from it. The path versions read the file and hand its text to the stream version;
 * frontierFromFilledLevels then turns the count into an orbital number or a message.
 */
#include "inputs/FrontierOrbitals.h"

#include "inputs/InputFile.h"
#include "inputs/WordReading.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <sstream>

namespace orbiscribe {

std::optional<int> findFilledLevels(const std::string& path)
{
    const InputFileText file = readInputFile(path);
    if (!file.ok())
        return std::nullopt;
    std::istringstream in(file.text);
    return findFilledLevels(in);
}

std::optional<int> findFilledLevels(std::istream& in)
{
    in.imbue(std::locale::classic());

    const std::string keyword = "LEVELS";
    std::string word;
    while (word != keyword && in.good())
        readWord(in, word, keyword.size() + 1);
    if (!in.good())
        return std::nullopt;

    readWord(in, word, 0); // "="
    int levels = 0;
    // A word there that is not an integer means the layout is not the one
    // expected: better to say so than to guess an orbital.
    if (!(in >> levels))
        return std::nullopt;
    return levels;
}

FrontierLookup lookUpFrontierOrbital(const std::string& path, FrontierOrbital which)
{
    if (path.empty())
        return {std::nullopt, noInputFileMessage};
    const InputFileText file = readInputFile(path);
    // A file that cannot be opened gets the same message as one without a level count; other
    // problems keep their own text.
    if (file.problem == InputFileProblem::CannotOpen)
        return {std::nullopt, frontierNotFoundMessage};
    if (!file.ok())
        return {std::nullopt, file.error};
    std::istringstream in(file.text);
    return frontierFromFilledLevels(findFilledLevels(in), which);
}

FrontierLookup frontierFromFilledLevels(std::optional<int> levels, FrontierOrbital which)
{
    if (!levels)
        return {std::nullopt, frontierNotFoundMessage};
    // Counts below 1 are raised to 1, so 0 gives HOMO 1 and LUMO 2, while 15 gives 15 and 16. The
    // INT_MAX test keeps the increment from overflowing.
    int moNumber = std::max(*levels, 1);
    if (which == FrontierOrbital::Lumo && moNumber < INT_MAX)
        ++moNumber;
    return {moNumber, {}};
}

} // namespace orbiscribe
