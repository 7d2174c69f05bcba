#include "inputs/ClassicMopacReader.h"

#include "inputs/WordReading.h"
#include "molecule/Molecule.h"

#include <cstring>
#include <fstream>
#include <locale>

// Reads the chosen orbital and the geometry from a MOPAC output in the
// classic layout: after the second word "EIGENVECTORS", blocks of six
// orbitals, each opened by a "ROOT NO." line and an eigenvalue line, then
// one row per atomic orbital ("S   C   1  c1 c2 ..."), blank lines and an
// optional page-break line "1" between atoms; later a "CARTESIAN
// COORDINATES" block with one row per atom.

namespace orbiscribe {

namespace {

constexpr std::size_t longestEndWord = 99;

// Reads the coefficient after skipping `skipCount` words of its row and
// then discards the rest of the row. The coefficient must stand on the row
// where the skip began: a short row never lends a number from the next one.
bool readCoefficient(std::istream& in, int skipCount, bool rowStartsHere, float& coefficient)
{
    if (!skipWordsOnRow(in, skipCount, rowStartsHere) || !wordFollowsOnRow(in))
        return false;
    in >> coefficient;
    if (!in.good() || !(coefficient >= -1.0f && coefficient <= 1.0f))
        return false;
    discardRestOfLine(in);
    return true;
}

} // namespace

bool skipToKeyword(std::istream& in, const char* keyword)
{
    const std::size_t keywordLength = std::strlen(keyword);
    std::string word;
    for (;;) {
        if (word == keyword)
            return true;
        readWord(in, word, keywordLength + 1);
        if (!in.good())
            return false;
    }
}

void skipWords(std::istream& in, std::int16_t count)
{
    std::string ignored;
    for (int i = 0; i < count; ++i)
        readWord(in, ignored, 0);
}

bool readClassicMopacOutput(Molecule& molecule, const std::string& path, std::int16_t moNumber)
{
    molecule.atomCount = 0;
    std::ifstream in;
    if (!path.empty())
        in.open(path);
    if (!in.is_open())
        return false;
    return readClassicMopacOutput(molecule, in, moNumber); // the file closes on every way out
}

bool readClassicMopacOutput(Molecule& molecule, std::istream& in, std::int16_t moNumber)
{
    molecule.atomCount = 0;
    if (moNumber < 1)
        return false;
    in.imbue(std::locale::classic());

    const int block = (moNumber - 1) / 6;
    const int column = (moNumber - 1) % 6;

    if (!skipToKeyword(in, "EIGENVECTORS") || !skipToKeyword(in, "EIGENVECTORS"))
        return false;
    skipWords(in, 1); // "ROOT" of block 0
    for (int b = 0; b < block; ++b)
        if (!skipToKeyword(in, "ROOT"))
            return false;
    discardRestOfLine(in); // the rest of the header line
    skipWords(in, 1);      // the first eigenvalue
    discardRestOfLine(in);
    skipWords(in, 1);      // the label "S" of the first row

    std::string word;
    for (;;) {
        if (molecule.atomCount >= maxAtoms)
            return false;
        const std::size_t symbolLength = readWord(in, word, 2);
        if (symbolLength == 0 || symbolLength > 2)
            return false;
        const int element = molecule.basis.findElement(word);
        if (element < 0)
            return false;
        molecule.atomElement[molecule.atomCount] = static_cast<std::int16_t>(element);

        if (!readCoefficient(in, column + 1, false, molecule.coefS[molecule.atomCount]))
            return false;
        if (word != "H") {
            // Each row by name, not through a list of the arrays' addresses:
            // GCC 12 can lose stores made through such a list.
            if (!readCoefficient(in, column + 3, true, molecule.coefPx[molecule.atomCount])
                || !readCoefficient(in, column + 3, true, molecule.coefPy[molecule.atomCount])
                || !readCoefficient(in, column + 3, true, molecule.coefPz[molecule.atomCount]))
                return false;
        }
        ++molecule.atomCount;

        if (readWord(in, word, longestEndWord + 1) > longestEndWord)
            return false;
        if (word == "1" && readWord(in, word, longestEndWord + 1) > longestEndWord)
            return false;
        if (word != "S")
            break;
    }

    if (!skipToKeyword(in, "CARTESIAN"))
        return false;
    skipWords(in, 6);
    for (int i = 0; i < molecule.atomCount; ++i) {
        skipWords(in, 2);
        in >> molecule.atomX[i] >> molecule.atomY[i] >> molecule.atomZ[i];
        if (!in.good())
            return false;
    }
    return true;
}

} // namespace orbiscribe
