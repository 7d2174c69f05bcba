#include "inputs/MopacOutReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace orbiscribe {

namespace {

constexpr std::size_t noLine = static_cast<std::size_t>(-1);

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isElementSymbol(std::string_view word)
{
    return (word.size() == 1 || word.size() == 2) && word[0] >= 'A' && word[0] <= 'Z' &&
           (word.size() == 1 || (word[1] >= 'a' && word[1] <= 'z'));
}

// The row labels of the .out, in MOPAC's order within an atom.
constexpr std::array<std::string_view, 9> aoLabels = {"S", "Px", "Py", "Pz", "x2", "xz", "z2", "yz", "xy"};

std::optional<AngularType> angularTypeOfLabel(std::string_view label)
{
    for (std::size_t i = 0; i < aoLabels.size(); ++i)
        if (aoLabels[i] == label)
            return static_cast<AngularType>(i);
    return std::nullopt;
}

bool startsWithAoLabel(std::string_view line)
{
    std::vector<std::string_view> words = splitWords(line);
    return !words.empty() && angularTypeOfLabel(words[0]).has_value();
}

bool holdsReals(std::string_view line, std::size_t count)
{
    std::vector<std::string_view> words = splitWords(line);
    if (words.size() != count)
        return false;
    for (std::string_view word : words)
        if (!parseFortranReal(word))
            return false;
    return true;
}

struct AoRow {
    AngularType type = AngularType::S;
    std::string element;
    int atom = 0; // as printed, from 1
    std::size_t line = 0;
};

struct CoordinateRow {
    std::string element;
    double x = 0.0, y = 0.0, z = 0.0;
};

class OutReader {
public:
    OutReader(std::string_view text, const std::string& fileName) : lines_(splitLines(text)), fileName_(fileName) {}

    std::variant<MopacOrbitals, std::string> read();

private:
    bool failAt(std::size_t line, const std::string& what)
    {
        error_ = fileName_ + ", line " + std::to_string(line + 1) + ": " + what;
        return false;
    }
    bool fail(const std::string& what)
    {
        error_ = fileName_ + ": " + what;
        return false;
    }

    std::size_t lastLineReading(std::string_view content, std::size_t before) const;
    bool hasKeyword(std::string_view keyword) const;
    std::size_t skipBlank(std::size_t i, std::size_t end) const;

    bool explainMissingVectors();
    bool readGeometry(std::size_t title);
    void readOccupation(std::size_t title);
    void readTitle(std::size_t title);
    bool readSet(std::size_t title, std::size_t end, MopacOrbitals::OrbitalSet& set);
    bool readRow(std::size_t line, std::size_t columns, AoRow& row, std::vector<double>& coefficients);
    bool checkRows(std::size_t title);

    std::vector<std::string_view> lines_;
    const std::string& fileName_;
    std::string error_;

    MopacOrbitals result_;
    std::vector<CoordinateRow> coordinates_;
    std::vector<AoRow> rows_; // the atomic orbitals of the first block read
    std::optional<int> filledLevels_, openLevels_, alphaElectrons_, betaElectrons_;
};

std::size_t OutReader::lastLineReading(std::string_view content, std::size_t before) const
{
    std::size_t found = noLine;
    for (std::size_t i = 0; i < before && i < lines_.size(); ++i)
        if (trimmed(lines_[i]) == content)
            found = i;
    return found;
}

// The keyword echo at the top: " *  MOZYME     - USE LOCALIZED M.O.s ...".
bool OutReader::hasKeyword(std::string_view keyword) const
{
    for (std::string_view line : lines_) {
        std::string_view content = trimmed(line);
        if (!startsWith(content, "*"))
            continue;
        std::vector<std::string_view> words = splitWords(content.substr(1));
        if (!words.empty() && words[0] == keyword)
            return true;
    }
    return false;
}

std::size_t OutReader::skipBlank(std::size_t i, std::size_t end) const
{
    while (i < end && trimmed(lines_[i]).empty())
        ++i;
    return i;
}

bool OutReader::explainMissingVectors()
{
    bool localized = hasKeyword("MOZYME");
    for (std::string_view line : lines_) {
        std::string_view content = trimmed(line);
        if (content == "Occupied Orbitals" || content == "LOCALIZED MOLECULAR ORBITALS")
            localized = true;
    }
    if (localized)
        return fail("this MOZYME run holds localized orbitals, not the eigenvectors this program draws; "
                    "rerun MOPAC without MOZYME, with the keywords VECTORS ALLVEC.");
    // The run asked for the eigenvectors: the file stops before them.
    if (hasKeyword("VECTORS")) {
        bool ended = false;
        for (std::string_view line : lines_)
            ended = ended || trimmed(line) == "* JOB ENDED NORMALLY *";
        if (!ended)
            return failAt(lines_.empty() ? 0 : lines_.size() - 1,
                          "the file ends here, before the eigenvectors its keyword VECTORS asked for; "
                          "it is cut or incomplete (a run still going, a full disk, a partial copy).");
        return fail("no eigenvectors in this file, though its keyword VECTORS asked for them; "
                    "look for the error MOPAC reports in it.");
    }
    return fail("no eigenvectors in this file; rerun MOPAC with the keywords VECTORS ALLVEC, "
                "or open the .aux file of a run with AUX(MOS=99999).");
}

bool OutReader::readGeometry(std::size_t title)
{
    const std::size_t header = lastLineReading("CARTESIAN COORDINATES", title);
    if (header == noLine) {
        if (hasKeyword("OUTPUT"))
            return fail("the keyword OUTPUT left the final geometry out of this file; "
                        "rerun MOPAC without OUTPUT.");
        return failAt(title, "no CARTESIAN COORDINATES before the eigenvectors.");
    }
    std::size_t i = skipBlank(header + 1, title);
    // The block at the top of the file has a column header.
    if (i < title && startsWith(trimmed(lines_[i]), "NO."))
        i = skipBlank(i + 1, title);
    for (; i < title; ++i) {
        std::vector<std::string_view> words = splitWords(lines_[i]);
        if (words.empty())
            break;
        std::optional<std::int64_t> number = parseFortranInteger(words[0]);
        if (words.size() != 5 || !number || !isElementSymbol(words[1]))
            break;
        if (*number != static_cast<std::int64_t>(coordinates_.size()) + 1)
            return failAt(i, "atom " + std::to_string(coordinates_.size() + 1) + " expected.");
        std::optional<double> x = parseFortranReal(words[2]);
        std::optional<double> y = parseFortranReal(words[3]);
        std::optional<double> z = parseFortranReal(words[4]);
        if (!x || !y || !z)
            return failAt(i, "an atom's coordinates are not numbers.");
        coordinates_.push_back({std::string(words[1]), *x, *y, *z});
    }
    if (coordinates_.empty())
        return failAt(header, "no atoms under CARTESIAN COORDINATES.");
    return true;
}

void OutReader::readOccupation(std::size_t title)
{
    for (std::size_t i = 0; i < title; ++i) {
        std::string_view content = trimmed(lines_[i]);
        std::optional<int>* target = nullptr;
        if (startsWith(content, "NO. OF FILLED LEVELS"))
            target = &filledLevels_;
        else if (startsWith(content, "AND NO. OF OPEN LEVELS"))
            target = &openLevels_;
        else if (startsWith(content, "NO. OF ALPHA ELECTRONS"))
            target = &alphaElectrons_;
        else if (startsWith(content, "NO. OF BETA  ELECTRONS"))
            target = &betaElectrons_;
        else if (result_.method.empty() && endsWith(content, " CALCULATION RESULTS"))
            result_.method = std::string(splitWords(content)[0]);
        if (!target)
            continue;
        // "NO. OF FILLED LEVELS    =         15": the count is the last word.
        std::vector<std::string_view> words = splitWords(content);
        std::optional<std::int64_t> count = parseFortranInteger(words.back());
        if (words.size() >= 2 && words[words.size() - 2] == "=" && count && *count >= 0 && *count <= 1000000)
            *target = static_cast<int>(*count);
    }
}

bool OutReader::readRow(std::size_t line, std::size_t columns, AoRow& row, std::vector<double>& coefficients)
{
    std::vector<std::string_view> words = splitWords(lines_[line]);
    row.type = *angularTypeOfLabel(words[0]);
    std::size_t first = 3;
    std::string_view element = words.size() > 1 ? words[1] : std::string_view{};
    std::string_view atom = words.size() > 2 ? words[2] : std::string_view{};
    // An atom number of five digits touches the symbol: "Cl10000".
    std::size_t letters = 0;
    while (letters < element.size() && isLetter(element[letters]))
        ++letters;
    if (letters > 0 && letters < element.size()) {
        atom = element.substr(letters);
        element = element.substr(0, letters);
        first = 2;
    }
    std::optional<std::int64_t> number = parseFortranInteger(atom);
    if (!isElementSymbol(element) || !number || *number < 1 || *number > 1000000)
        return failAt(line, "an orbital row must read label, element, atom number and coefficients.");
    if (words.size() != first + columns)
        return failAt(line, "this row has " + std::to_string(words.size() - std::min(words.size(), first)) +
                                " coefficients, its block " + std::to_string(columns) + " orbitals.");
    row.element = std::string(element);
    row.atom = static_cast<int>(*number);
    for (std::size_t c = 0; c < columns; ++c) {
        std::optional<double> value = parseFortranReal(words[first + c]);
        if (!value)
            return failAt(line, "the coefficient '" + std::string(words[first + c]) + "' is not a number.");
        coefficients.push_back(*value);
    }
    return true;
}

std::string describe(const AoRow& row)
{
    return std::string(aoLabels[static_cast<std::size_t>(row.type)]) + " " + row.element + " " +
           std::to_string(row.atom);
}

// Blocks of the set whose title is on line `title`, up to line `end`.
bool OutReader::readSet(std::size_t title, std::size_t end, MopacOrbitals::OrbitalSet& set)
{
    const bool firstSet = rows_.empty();
    struct Block {
        int first = 0;
        std::size_t columns = 0;
        std::vector<double> values; // row-major: values[row * columns + column]
    };
    std::vector<Block> blocks;
    int nextOrbital = 0;
    std::size_t i = title + 1;
    while (true) {
        i = skipBlank(i, end);
        if (i >= end || !startsWith(trimmed(lines_[i]), "Root No."))
            break;
        const std::size_t header = i;
        std::vector<std::string_view> words = splitWords(trimmed(lines_[i]).substr(8));
        if (words.empty())
            return failAt(i, "no orbital numbers after Root No.");
        Block block;
        block.columns = words.size();
        for (std::size_t c = 0; c < words.size(); ++c) {
            std::optional<std::int64_t> number = parseFortranInteger(words[c]);
            if (!number || *number < 1 || *number > 1000000)
                return failAt(i, "'" + std::string(words[c]) + "' is not an orbital number.");
            if (c == 0 && blocks.empty())
                nextOrbital = static_cast<int>(*number);
            if (*number != nextOrbital)
                return failAt(i, "orbital " + std::to_string(nextOrbital) + " expected, not " +
                                     std::string(words[c]) + ".");
            if (c == 0)
                block.first = nextOrbital;
            ++nextOrbital;
        }
        const std::string cut = "the file ends inside the eigenvectors; is it complete?";
        // The symmetry labels (which may read "????", "e'" or "a2\""), then the
        // eigenvalues. MOPAC 22 always writes the labels; should a version
        // leave them out, the eigenvalues come first and a row follows them.
        i = skipBlank(i + 1, end);
        if (i >= end)
            return failAt(header, cut);
        const std::size_t afterLabels = skipBlank(i + 1, end);
        if (!(afterLabels < end && startsWithAoLabel(lines_[afterLabels]) && holdsReals(lines_[i], block.columns)))
            i = afterLabels;
        if (i >= end)
            return failAt(header, cut);
        words = splitWords(lines_[i]);
        if (words.size() != block.columns)
            return failAt(i, std::to_string(block.columns) + " eigenvalues expected.");
        for (std::string_view word : words) {
            std::optional<double> energy = parseFortranReal(word);
            if (!energy)
                return failAt(i, "the eigenvalue '" + std::string(word) + "' is not a number.");
            set.energies.push_back(*energy);
        }
        i = skipBlank(i + 1, end);
        std::size_t rowCount = 0;
        for (; i < end; ++i) {
            // MOPAC 22 writes no blank line between atoms; take one in stride.
            if (trimmed(lines_[i]).empty()) {
                const std::size_t next = skipBlank(i, end);
                if (next >= end || !startsWithAoLabel(lines_[next]))
                    break;
                i = next;
            }
            if (!startsWithAoLabel(lines_[i]))
                break;
            AoRow row;
            if (!readRow(i, block.columns, row, block.values))
                return false;
            row.line = i;
            if (firstSet && blocks.empty()) {
                rows_.push_back(row);
            } else if (rowCount >= rows_.size()) {
                return failAt(i, "this block has more rows than the first one (" + std::to_string(rows_.size()) +
                                     ").");
            } else {
                const AoRow& expected = rows_[rowCount];
                if (row.type != expected.type || row.element != expected.element || row.atom != expected.atom)
                    return failAt(i, "row '" + describe(expected) + "' expected, as in the first block.");
            }
            ++rowCount;
        }
        if (i >= lines_.size())
            return failAt(lines_.size() - 1, cut);
        if (rowCount == 0)
            return failAt(i, "orbital rows expected.");
        if (rowCount != rows_.size())
            return failAt(i, "this block has " + std::to_string(rowCount) + " rows, the first one " +
                                 std::to_string(rows_.size()) + ".");
        blocks.push_back(std::move(block));
    }
    if (blocks.empty())
        return failAt(title, "no Root No. block follows this title.");
    // MOPAC always writes more after the eigenvectors (NET ATOMIC CHARGES,
    // the BETA set, the dipole): a file that ends here was cut short.
    if (skipBlank(i, lines_.size()) >= lines_.size())
        return failAt(lines_.size() - 1, "the file ends inside the eigenvectors; is it complete?");

    const std::size_t basisSize = rows_.size();
    set.firstOrbital = blocks.front().first;
    set.lastOrbital = nextOrbital - 1;
    if (static_cast<std::size_t>(set.lastOrbital) > basisSize)
        return failAt(title, "orbital " + std::to_string(set.lastOrbital) + " of only " +
                                 std::to_string(basisSize) + " atomic orbitals.");
    const std::size_t orbitals = static_cast<std::size_t>(set.lastOrbital - set.firstOrbital + 1);
    set.coefficients.assign(orbitals * basisSize, 0.0);
    for (const Block& block : blocks)
        for (std::size_t row = 0; row < basisSize; ++row)
            for (std::size_t c = 0; c < block.columns; ++c)
                set.coefficients[(static_cast<std::size_t>(block.first - set.firstOrbital) + c) * basisSize + row] =
                    block.values[row * block.columns + c];
    return true;
}

// The rows must cover the atoms of the geometry, one after the other, each
// with the shells s, sp or spd in MOPAC's order.
bool OutReader::checkRows(std::size_t title)
{
    std::size_t i = 0;
    int atom = 0;
    while (i < rows_.size()) {
        ++atom;
        const AoRow& first = rows_[i];
        if (first.atom != atom || first.type != AngularType::S)
            return failAt(first.line, "row 'S " + first.element + " " + std::to_string(atom) +
                                                 "' expected.");
        std::size_t count = 0;
        while (i + count < rows_.size() && rows_[i + count].atom == atom) {
            const AoRow& row = rows_[i + count];
            if (row.type != static_cast<AngularType>(count) || row.element != first.element)
                return failAt(rows_[i + count].line, "row '" + describe(row) + "' out of order.");
            ++count;
        }
        if (count != 1 && count != 4 && count != 9)
            return failAt(first.line, "atom " + std::to_string(atom) + " has " + std::to_string(count) +
                                                 " atomic orbitals; 1, 4 or 9 expected.");
        if (static_cast<std::size_t>(atom) > coordinates_.size())
            return failAt(first.line, "atom " + std::to_string(atom) + " is not in the geometry (" +
                                                 std::to_string(coordinates_.size()) + " atoms).");
        if (coordinates_[static_cast<std::size_t>(atom - 1)].element != first.element)
            return failAt(first.line, "atom " + std::to_string(atom) + " is " +
                                                 coordinates_[static_cast<std::size_t>(atom - 1)].element +
                                                 " in the geometry.");
        i += count;
    }
    if (static_cast<std::size_t>(atom) != coordinates_.size())
        return failAt(title, "the eigenvectors cover " + std::to_string(atom) + " atoms, the geometry " +
                                 std::to_string(coordinates_.size()) + ".");
    return true;
}

// The molecule's title: the line after the keywords, which follow the box
// of asterisks that lists them (a keyword line ending in '&' or '+' goes on
// on the next line). Left empty when the file has none.
void OutReader::readTitle(std::size_t title)
{
    const auto isBoxEdge = [](std::string_view line) {
        line = trimmed(line);
        return line.size() > 40 && line.find_first_not_of('*') == std::string_view::npos;
    };
    for (std::size_t i = 1; i + 1 < title; ++i) {
        // The keyword box's rows begin "*  "; the banner's begin "**".
        if (!isBoxEdge(lines_[i]) || !startsWith(trimmed(lines_[i - 1]), "* ") || trimmed(lines_[i + 1]).empty())
            continue;
        std::size_t keywords = i + 1;
        while (keywords + 1 < title && !trimmed(lines_[keywords]).empty() &&
               (trimmed(lines_[keywords]).back() == '&' || trimmed(lines_[keywords]).back() == '+'))
            ++keywords;
        if (keywords + 1 < title)
            result_.title = std::string(trimmed(lines_[keywords + 1]));
        return;
    }
}

std::variant<MopacOrbitals, std::string> OutReader::read()
{
    const std::size_t plain = lastLineReading("EIGENVECTORS", lines_.size());
    const std::size_t alpha = lastLineReading("ALPHA EIGENVECTORS", lines_.size());
    const std::size_t beta = lastLineReading("BETA EIGENVECTORS", lines_.size());
    const bool unrestricted = alpha != noLine && (plain == noLine || alpha > plain);
    const std::size_t title = unrestricted ? alpha : plain;

    if (title == noLine) {
        explainMissingVectors();
        return error_;
    }
    if (unrestricted && (beta == noLine || beta < alpha)) {
        failAt(alpha, "no BETA EIGENVECTORS follow; is the file complete?");
        return error_;
    }
    result_.layout = MopacOrbitals::Layout::Out;
    result_.unrestricted = unrestricted;
    if (!readGeometry(title))
        return error_;
    readOccupation(title);
    readTitle(title);
    if (!readSet(title, unrestricted ? beta : lines_.size(), result_.alpha))
        return error_;
    if (unrestricted && !readSet(beta, lines_.size(), result_.beta))
        return error_;
    if (!checkRows(title))
        return error_;

    for (const CoordinateRow& row : coordinates_)
        result_.atoms.push_back({row.element, row.x, row.y, row.z});
    for (const AoRow& row : rows_)
        result_.basis.push_back({row.atom - 1, row.type, 0, 0.0});
    result_.orbitalCount = static_cast<int>(rows_.size());
    if (unrestricted) {
        result_.alpha.homo = alphaElectrons_;
        result_.beta.homo = betaElectrons_;
    } else if (filledLevels_) {
        result_.alpha.homo = *filledLevels_ + openLevels_.value_or(0);
    }
    return std::move(result_);
}

} // namespace

std::variant<MopacOrbitals, std::string> readMopacOut(std::string_view text, const std::string& fileName)
{
    return OutReader(text, fileName).read();
}

} // namespace orbiscribe
