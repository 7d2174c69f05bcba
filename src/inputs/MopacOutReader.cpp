/*
 * Turns the text of a MOPAC .out listing into a MopacOrbitals, or into an error message for the
 * user. One walk over the text records where the last eigenvector titles stand and what had been
 * printed before them. The reader then jumps back to those places for the geometry, the title line
 * and the coefficient blocks. The first coefficient block fixes the list of atomic orbitals; later
 * blocks, including those of the beta set, must repeat it row for row. Geometry and sets must
 * therefore be read before the rows are checked against the atoms, and the basis is filled in
 * last. A step that fails returns false with its message in error_.
 */
#include "inputs/MopacOutReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/LineReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace orbiscribe {

namespace {

// A text shorter than the prefix needs no check of its own: substr stops at the end of the text,
// and the shorter piece compares unequal.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first: without it the subtraction would wrap around for a short text and
// substr would throw.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Judges the spelling alone, a capital and at most one small letter, not whether the element
// exists: "Cl" passes, "CL" does not. The size is tested before word[0] is read, so an empty word
// gives false.
bool isElementSymbol(std::string_view word)
{
    return (word.size() == 1 || word.size() == 2) && word[0] >= 'A' && word[0] <= 'Z' &&
           (word.size() == 1 || (word[1] >= 'a' && word[1] <= 'z'));
}

// The row labels of the .out, in MOPAC's order within an atom.
constexpr std::array<std::string_view, 9> aoLabels = {"S", "Px", "Py", "Pz", "x2", "xz", "z2", "yz", "xy"};

// The position in aoLabels becomes the enum value, so AngularType must list its values in the same
// order. describe() and checkRows() lean on the same match. The comparison respects case.
std::optional<AngularType> angularTypeOfLabel(std::string_view label)
{
    for (std::size_t i = 0; i < aoLabels.size(); ++i)
        if (aoLabels[i] == label)
            return static_cast<AngularType>(i);
    return std::nullopt;
}

// Tells orbital rows from other lines. readRow() dereferences the type of the first word
// unchecked, so a line must pass this test before it goes there.
bool startsWithAoLabel(std::string_view line)
{
    return angularTypeOfLabel(firstWord(line)).has_value();
}

// True for exactly count words that all parse as reals. The walk stops at the first word too many
// or the first that is no number; the final comparison catches a line with too few.
bool holdsReals(std::string_view line, std::size_t count)
{
    std::size_t seen = 0;
    return forEachWord(line, [&](std::string_view word) { return ++seen <= count && parseFortranReal(word); }) &&
           seen == count;
}

// A block's symmetry line, "1 a1      2 a1      1 b2", as one label per
// orbital ("1a1"): the counter and the irrep, as chemists write them. A
// line that does not pair up gives empty labels; they only ever caption.
void appendSymmetryLabels(std::string_view line, std::size_t columns, std::vector<std::string>& labels)
{
    // Collecting stops one word past 2 * columns, which is enough to make an overlong line count
    // as unpaired.
    std::vector<std::string_view> words;
    forEachWord(line, [&](std::string_view word) {
        words.push_back(word);
        return words.size() <= 2 * columns;
    });
    const bool paired = words.size() == 2 * columns;
    // Adds one label per column in either case, so the labels stay in step with the orbitals. With
    // 3 columns, the six words "1 a1 2 a1 1 b2" give "1a1", "2a1" and "1b2". The irrep is cut to 8
    // characters.
    for (std::size_t k = 0; k < columns; ++k)
        labels.push_back(paired ? std::string(words[2 * k]).append(words[2 * k + 1].substr(0, 8)) : std::string());
}

// May stop at end itself, so callers test before(end) again before they use the line.
void skipBlank(LineCursor& line, std::size_t end)
{
    while (line.before(end) && trimmed(line.line()).empty())
        ++line;
}

// The largest line number, passed as the limit where no later title bounds a set; then just the
// end of the file stops the reading.
constexpr std::size_t noEnd = static_cast<std::size_t>(-1);

// One printed row without its coefficients. The line number is kept so that checkRows() can still
// point at the row after the blocks have been read.
struct AoRow {
    std::string_view element; // a view into the text
    std::size_t line = 0;
    int atom = 0; // as printed, from 1
    AngularType type = AngularType::S;
};

// What the file says before an eigenvector title, as far as this reader
// needs it: the last CARTESIAN COORDINATES line, the last counts of levels
// and electrons, the first method named.
struct Preamble {
    std::optional<LineCursor> coordinates;
    std::optional<int> filledLevels, openLevels, alphaElectrons, betaElectrons;
    std::string_view method;
};

// What one walk over the whole file finds: the last title of each kind, with
// the preamble before it, and the signs of a run without eigenvectors.
struct Landmarks {
    // There is no preamble for beta: read() takes the electron counts of both spins from the one
    // before the alpha title.
    std::optional<LineCursor> plain, alpha, beta;
    Preamble beforePlain, beforeAlpha;
    bool mozyme = false;        // the keyword echo at the top: " *  MOZYME     - USE LOCALIZED M.O.s ..."
    bool outputKeyword = false;  // " *  OUTPUT ..."
    bool vectorsKeyword = false; // " *  VECTORS ..."
    bool localized = false;      // a section of localized orbitals
    bool jobEnded = false;       // "* JOB ENDED NORMALLY *"
    std::size_t lineCount = 0;
};

// "NO. OF FILLED LEVELS    =         15" and the like: the count is the last word.
void readCountLine(std::string_view content, Preamble& preamble)
{
    // Stays null for lines that hold no count. The phrases are matched literally, including the
    // two blanks in "BETA  ELECTRONS". The method is the first word of the first line ending in "
    // CALCULATION RESULTS", and later ones do not replace it.
    std::optional<int>* target = nullptr;
    if (startsWith(content, "NO. OF FILLED LEVELS"))
        target = &preamble.filledLevels;
    else if (startsWith(content, "AND NO. OF OPEN LEVELS"))
        target = &preamble.openLevels;
    else if (startsWith(content, "NO. OF ALPHA ELECTRONS"))
        target = &preamble.alphaElectrons;
    else if (startsWith(content, "NO. OF BETA  ELECTRONS"))
        target = &preamble.betaElectrons;
    else if (preamble.method.empty() && endsWith(content, " CALCULATION RESULTS"))
        preamble.method = firstWord(content);
    if (!target)
        return;
    // Keeps a sliding pair of words, so that after the walk the last word and the one before it
    // are at hand.
    std::string_view beforeLast, last;
    std::size_t count = 0;
    forEachWord(content, [&](std::string_view word) {
        beforeLast = last;
        last = word;
        ++count;
        return true;
    });
    std::optional<std::int64_t> value = parseFortranInteger(last);
    // The number must follow a separate "=": "LEVELS = 15" gives 15, while "=15" in one word is
    // ignored. A line that fails the test leaves the earlier count as it was. The upper limit
    // keeps the cast, and the later sum of filled and open levels, within int.
    if (count >= 2 && beforeLast == "=" && value && *value >= 0 && *value <= 1000000)
        *target = static_cast<int>(*value);
}

// Each title overwrites the previous one of its kind, so the last one in the file wins. The
// running preamble is copied at that moment, which keeps coordinates and counts printed further
// down out of it. It is not reset between titles, so a count that is not printed again carries
// over.
Landmarks findLandmarks(std::string_view text)
{
    Landmarks found;
    Preamble running;
    LineCursor line(text);
    for (; !line.atEnd(); ++line) {
        const std::string_view content = trimmed(line.line());
        if (content.empty())
            continue;
        if (startsWith(content, "*")) {
            // Dropping the asterisk leaves the keyword as first word: "*  VECTORS ..." gives
            // "VECTORS". Whole words are compared, so a longer keyword that merely contains one of
            // these does not set a flag.
            const std::string_view keyword = firstWord(content.substr(1));
            found.mozyme = found.mozyme || keyword == "MOZYME";
            found.outputKeyword = found.outputKeyword || keyword == "OUTPUT";
            found.vectorsKeyword = found.vectorsKeyword || keyword == "VECTORS";
            found.jobEnded = found.jobEnded || content == "* JOB ENDED NORMALLY *";
        }
        if (content == "EIGENVECTORS") {
            found.plain = line;
            found.beforePlain = running;
        } else if (content == "ALPHA EIGENVECTORS") {
            found.alpha = line;
            found.beforeAlpha = running;
        } else if (content == "BETA EIGENVECTORS") {
            found.beta = line;
        } else if (content == "CARTESIAN COORDINATES") {
            running.coordinates = line;
        } else if (content == "Occupied Orbitals" || content == "LOCALIZED MOLECULAR ORBITALS") {
            found.localized = true;
        } else {
            readCountLine(content, running);
        }
    }
    // The cursor stands past the last line here. Line numbers start at 0, so this is the number of
    // lines, and lineCount - 1 is the last line.
    found.lineCount = line.number();
    return found;
}

// Serves a single read(): result_ and rows_ grow while reading and are not cleared, and result_ is
// moved out at the end.
class OutReader : LineReader {
public:
    OutReader(std::string_view text, const std::string& fileName) : LineReader(text, fileName) {}

    std::variant<MopacOrbitals, std::string> read();

private:
    bool explainMissingVectors(const Landmarks& landmarks);
    bool readGeometry(const LineCursor& title, const Preamble& preamble, bool outputKeyword);
    void readTitle(std::size_t titleLine);
    bool readSet(const LineCursor& title, std::size_t end, MopacOrbitals::OrbitalSet& set);
    bool readRow(const LineCursor& line, std::size_t columns, AoRow& row, std::vector<double>& coefficients);
    bool checkRows(std::size_t title);

    MopacOrbitals result_;
    std::vector<AoRow> rows_; // the atomic orbitals of the first block read
};

// The causes go from the most specific to the most general, since a MOZYME run may carry the
// keyword VECTORS as well and would otherwise get the wrong advice. read() ignores the return
// value and hands on the message.
bool OutReader::explainMissingVectors(const Landmarks& landmarks)
{
    if (landmarks.mozyme || landmarks.localized)
        return fail("this MOZYME run holds localized orbitals, not the eigenvectors this program draws; "
                    "rerun MOPAC without MOZYME, with the keywords VECTORS ALLVEC.");
    // The run asked for the eigenvectors: the file stops before them.
    if (landmarks.vectorsKeyword) {
        // Without the normal end line the file is taken as cut, and the message points at its last
        // line. The test for 0 keeps the subtraction from wrapping on an empty file.
        if (!landmarks.jobEnded)
            return failAt(landmarks.lineCount == 0 ? 0 : landmarks.lineCount - 1,
                          "the file ends here, before the eigenvectors its keyword VECTORS asked for; "
                          "it is cut or incomplete (a run still going, a full disk, a partial copy).");
        return fail("no eigenvectors in this file, though its keyword VECTORS asked for them; "
                    "look for the error MOPAC reports in it.");
    }
    return fail("no eigenvectors in this file; rerun MOPAC with the keywords VECTORS ALLVEC, "
                "or open the .aux file of a run with AUX(MOS=99999).");
}

// Reads the atom table printed last before the chosen eigenvectors. The table has no end mark: the
// first line that is blank or not shaped like an atom closes it.
bool OutReader::readGeometry(const LineCursor& title, const Preamble& preamble, bool outputKeyword)
{
    if (!preamble.coordinates) {
        if (outputKeyword)
            return fail("the keyword OUTPUT left the final geometry out of this file; "
                        "rerun MOPAC without OUTPUT.");
        return failAt(title.number(), "no CARTESIAN COORDINATES before the eigenvectors.");
    }
    const std::size_t end = title.number();
    LineCursor line = *preamble.coordinates;
    ++line;
    skipBlank(line, end);
    // The block at the top of the file has a column header.
    if (line.before(end) && startsWith(trimmed(line.line()), "NO.")) {
        ++line;
        skipBlank(line, end);
    }
    for (; line.before(end); ++line) {
        std::array<std::string_view, 5> words;
        const std::size_t count = leadingWords(line.line(), words);
        if (count == 0)
            break;
        std::optional<std::int64_t> number = parseFortranInteger(words[0]);
        // leadingWords() counts all words of the line though it stores five, so a line with a
        // sixth word ends the table too. This quiet end has to come before the checks below, which
        // treat a line of the right shape with wrong contents as an error.
        if (count != 5 || !number || !isElementSymbol(words[1]))
            break;
        // Atom numbers must run 1, 2, 3 without gaps, because later code finds an atom by its
        // number minus one. After two atoms, the next line must say 3.
        if (*number != static_cast<std::int64_t>(result_.atoms.size()) + 1)
            return failAt(line.number(), "atom " + std::to_string(result_.atoms.size() + 1) + " expected.");
        std::optional<double> x = parseFortranReal(words[2]);
        std::optional<double> y = parseFortranReal(words[3]);
        std::optional<double> z = parseFortranReal(words[4]);
        if (!x || !y || !z)
            return failAt(line.number(), "an atom's coordinates are not numbers.");
        result_.atoms.push_back({std::string(words[1]), *x, *y, *z});
    }
    if (result_.atoms.empty())
        return failAt(preamble.coordinates->number(), "no atoms under CARTESIAN COORDINATES.");
    return true;
}

// Splits a row into label, element, atom number and coefficients, and appends the coefficients to
// the block's values. The caller must have checked the label with startsWithAoLabel().
bool OutReader::readRow(const LineCursor& line, std::size_t columns, AoRow& row, std::vector<double>& coefficients)
{
    std::array<std::string_view, 3> words;
    const std::size_t count = leadingWords(line.line(), words);
    row.type = *angularTypeOfLabel(words[0]);
    // Index of the first coefficient among the words: 3 for a row such as "Px C 1 ...", 2 when
    // symbol and atom number are one word.
    std::size_t first = 3;
    std::string_view element = count > 1 ? words[1] : std::string_view{};
    std::string_view atom = count > 2 ? words[2] : std::string_view{};
    // An atom number of five digits touches the symbol: "Cl10000".
    std::size_t letters = 0;
    while (letters < element.size() && isLetter(element[letters]))
        ++letters;
    // "Cl10000" has two letters, so the element becomes "Cl" and the atom "10000"; the third word
    // is then already a coefficient.
    if (letters > 0 && letters < element.size()) {
        atom = element.substr(letters);
        element = element.substr(0, letters);
        first = 2;
    }
    std::optional<std::int64_t> number = parseFortranInteger(atom);
    if (!isElementSymbol(element) || !number || *number < 1 || *number > 1000000)
        return failAt(line.number(), "an orbital row must read label, element, atom number and coefficients.");
    // A block of 6 orbitals needs 9 words per row, or 8 when symbol and number touch. std::min
    // keeps the unsigned difference in the message from wrapping when the row is shorter than
    // first.
    if (count != first + columns)
        return failAt(line.number(), "this row has " + std::to_string(count - std::min(count, first)) +
                                         " coefficients, its block " + std::to_string(columns) + " orbitals.");
    row.element = element;
    row.atom = static_cast<int>(*number);
    std::size_t index = 0;
    return forEachWord(line.line(), [&](std::string_view word) {
        if (index++ < first)
            return true;
        std::optional<double> value = parseFortranReal(word);
        if (!value)
            return failAt(line.number(), "the coefficient '" + std::string(word) + "' is not a number.");
        if (!checkCoefficient(*value, word, line.number()))
            return false;
        coefficients.push_back(*value);
        return true;
    });
}

// Builds the row's name as the file prints it, such as "Px C 1", for error messages.
std::string describe(const AoRow& row)
{
    return std::string(aoLabels[static_cast<std::size_t>(row.type)]) + " " + std::string(row.element) + " " +
           std::to_string(row.atom);
}

// Blocks of the set whose title is `title`, up to the line numbered `end`.
bool OutReader::readSet(const LineCursor& title, std::size_t end, MopacOrbitals::OrbitalSet& set)
{
    // True for the alpha set or the only set. For the beta set rows_ is already filled, so even
    // its first block is compared instead of stored.
    const bool firstSet = rows_.empty();
    const std::string cut = "the file ends inside the eigenvectors; is it complete?";
    bool anyBlock = false;
    int firstOrbital = 0;
    int nextOrbital = 0;
    // One block at a time, row-major (values[row * columns + column]), then
    // added to the set's coefficients orbital by orbital.
    std::vector<double> values;
    LineCursor line = title;
    ++line;
    while (true) {
        skipBlank(line, end);
        if (!line.before(end) || !startsWith(trimmed(line.line()), "Root No."))
            break;
        const std::size_t header = line.number();
        std::size_t columns = 0;
        // "Root No." is 8 characters long; what follows are the orbital numbers of the block's
        // columns.
        const bool numbered = forEachWord(trimmed(line.line()).substr(8), [&](std::string_view word) {
            std::optional<std::int64_t> number = parseFortranInteger(word);
            if (!number || *number < 1 || *number > 1000000)
                return failAt(header, "'" + std::string(word) + "' is not an orbital number.");
            // The set may begin at an orbital above 1; its first number sets the start and the
            // count goes on from there.
            if (columns == 0 && !anyBlock) {
                nextOrbital = static_cast<int>(*number);
                firstOrbital = nextOrbital;
            }
            // Numbers must continue across columns and blocks. After a block 1 to 6 the next has
            // to open with 7, so a repeated or missing orbital fails here. The coefficient layout
            // depends on this.
            if (*number != nextOrbital)
                return failAt(header, "orbital " + std::to_string(nextOrbital) + " expected, not " +
                                          std::string(word) + ".");
            ++nextOrbital;
            ++columns;
            return true;
        });
        if (!numbered)
            return false;
        if (columns == 0)
            return failAt(header, "no orbital numbers after Root No.");
        // The symmetry labels (which may read "????", "e'" or "a2\""), then the
        // eigenvalues. MOPAC 22 always writes the labels; should a version
        // leave them out, the eigenvalues come first and a row follows them.
        ++line;
        skipBlank(line, end);
        if (!line.before(end))
            return failAt(header, cut);
        LineCursor afterLabels = line;
        ++afterLabels;
        skipBlank(afterLabels, end);
        // The labels count as missing only if both signs agree: this line holds one real per
        // column, and the next non-blank line is already an orbital row. Otherwise this line is
        // taken as labels and the next one as eigenvalues.
        if (!(afterLabels.before(end) && startsWithAoLabel(afterLabels.line()) && holdsReals(line.line(), columns))) {
            appendSymmetryLabels(line.line(), columns, set.symmetries);
            line = afterLabels;
        } else {
            // Empty labels hold the places of these orbitals, so that labels of other blocks keep
            // their index.
            set.symmetries.resize(set.symmetries.size() + columns);
        }
        if (!line.before(end))
            return failAt(header, cut);
        // Counting the words first guarantees exactly one energy per column, in step with the
        // orbital numbers.
        if (wordCount(line.line()) != columns)
            return failAt(line.number(), std::to_string(columns) + " eigenvalues expected.");
        const bool energiesRead = forEachWord(line.line(), [&](std::string_view word) {
            std::optional<double> energy = parseFortranReal(word);
            if (!energy)
                return failAt(line.number(), "the eigenvalue '" + std::string(word) + "' is not a number.");
            set.energies.push_back(*energy);
            return true;
        });
        if (!energiesRead)
            return false;
        ++line;
        skipBlank(line, end);
        std::size_t rowCount = 0;
        values.clear();
        for (; line.before(end); ++line) {
            // MOPAC 22 writes no blank line between atoms; take one in stride.
            if (trimmed(line.line()).empty()) {
                LineCursor next = line;
                skipBlank(next, end);
                // A blank line followed by something other than an orbital row ends the block; the
                // cursor then stays on the blank line, and the outer loop skips it while looking
                // for the next "Root No.".
                if (!next.before(end) || !startsWithAoLabel(next.line()))
                    break;
                line = next;
            }
            if (!startsWithAoLabel(line.line()))
                break;
            AoRow row;
            if (!readRow(line, columns, row, values))
                return false;
            row.line = line.number();
            // Only the first block of the first set defines the rows. Later ones must match it in
            // type, element and atom, as a coefficient is stored by row position alone.
            if (firstSet && !anyBlock) {
                rows_.push_back(row);
            } else if (rowCount >= rows_.size()) {
                return failAt(line.number(), "this block has more rows than the first one (" +
                                                 std::to_string(rows_.size()) + ").");
            } else {
                const AoRow& expected = rows_[rowCount];
                if (row.type != expected.type || row.element != expected.element || row.atom != expected.atom)
                    return failAt(line.number(), "row '" + describe(expected) + "' expected, as in the first block.");
            }
            ++rowCount;
        }
        // Reaching the end of the text directly after a row means a cut file. Stopping at the beta
        // title does not trigger this, as text still follows there.
        if (line.atEnd())
            return failAt(line.number() - 1, cut);
        if (rowCount == 0)
            return failAt(line.number(), "orbital rows expected.");
        if (rowCount != rows_.size())
            return failAt(line.number(), "this block has " + std::to_string(rowCount) + " rows, the first one " +
                                             std::to_string(rows_.size()) + ".");
        // The blocks follow each other without a gap (checked above): each
        // one's orbitals come after the last one's.
        const std::size_t offset = set.coefficients.size();
        set.coefficients.resize(offset + columns * rowCount);
        // Transposes the block from rows to orbitals. With 2 rows and 3 columns, orbital c = 1
        // takes values[1] and values[4] and puts them at offset + 2 and offset + 3. As rowCount
        // equals the basis size, OrbitalSet::coefficient() finds them there.
        for (std::size_t row = 0; row < rowCount; ++row)
            for (std::size_t c = 0; c < columns; ++c)
                set.coefficients[offset + c * rowCount + row] = values[row * columns + c];
        anyBlock = true;
    }
    if (!anyBlock)
        return failAt(title.number(), "no Root No. block follows this title.");
    // MOPAC always writes more after the eigenvectors (NET ATOMIC CHARGES,
    // the BETA set, the dipole): a file that ends here was cut short.
    skipBlank(line, noEnd);
    if (line.atEnd())
        return failAt(line.number() - 1, cut);

    const std::size_t basisSize = rows_.size();
    // nextOrbital is one past the last number read: after a final header of 7 and 8 it is 9, and
    // lastOrbital becomes 8.
    set.firstOrbital = firstOrbital;
    set.lastOrbital = nextOrbital - 1;
    // A basis of n functions yields at most n orbitals, so a higher number means that rows or
    // headers were misread.
    if (static_cast<std::size_t>(set.lastOrbital) > basisSize)
        return failAt(title.number(), "orbital " + std::to_string(set.lastOrbital) + " of only " +
                                          std::to_string(basisSize) + " atomic orbitals.");
    return true;
}

// The rows must cover the atoms of the geometry, one after the other, each
// with the shells s, sp or spd in MOPAC's order.
bool OutReader::checkRows(std::size_t title)
{
    const std::vector<MopacOrbitals::Atom>& atoms = result_.atoms;
    std::size_t i = 0;
    int atom = 0;
    // Each pass takes the rows of one atom. The first row has matched the atom number by then, so
    // count is at least 1 and i moves on.
    while (i < rows_.size()) {
        ++atom;
        const AoRow& first = rows_[i];
        // Catches an atom that is skipped or out of turn, and one whose rows do not begin with S.
        if (first.atom != atom || first.type != AngularType::S)
            return failAt(first.line, "row 'S " + std::string(first.element) + " " + std::to_string(atom) +
                                          "' expected.");
        std::size_t count = 0;
        while (i + count < rows_.size() && rows_[i + count].atom == atom) {
            const AoRow& row = rows_[i + count];
            // The position within the atom is also the expected type: the third row, count 2, must
            // be Py. A tenth row fails too, since no label has index 9.
            if (row.type != static_cast<AngularType>(count) || row.element != first.element)
                return failAt(rows_[i + count].line, "row '" + describe(row) + "' out of order.");
            ++count;
        }
        // One row is s, four are sp, nine are spd. An atom with S, Px and Py but no Pz passes the
        // order test above and is stopped here.
        if (count != 1 && count != 4 && count != 9)
            return failAt(first.line, "atom " + std::to_string(atom) + " has " + std::to_string(count) +
                                          " atomic orbitals; 1, 4 or 9 expected.");
        // Has to stand before the symbol comparison, which indexes atoms with this number.
        if (static_cast<std::size_t>(atom) > atoms.size())
            return failAt(first.line, "atom " + std::to_string(atom) + " is not in the geometry (" +
                                          std::to_string(atoms.size()) + " atoms).");
        if (atoms[static_cast<std::size_t>(atom - 1)].symbol != first.element)
            return failAt(first.line, "atom " + std::to_string(atom) + " is " +
                                          atoms[static_cast<std::size_t>(atom - 1)].symbol + " in the geometry.");
        i += count;
    }
    // The loop has ruled out atoms beyond the geometry; this finds geometry atoms at the end that
    // have no rows.
    if (static_cast<std::size_t>(atom) != atoms.size())
        return failAt(title, "the eigenvectors cover " + std::to_string(atom) + " atoms, the geometry " +
                                 std::to_string(atoms.size()) + ".");
    return true;
}

// The molecule's title: the line after the keywords, which follow the box
// of asterisks that lists them (a keyword line ending in '&' or '+' goes on
// on the next line). Left empty when the file has none.
void OutReader::readTitle(std::size_t titleLine)
{
    // A box edge is a line of more than 40 characters, all of them asterisks.
    const auto isBoxEdge = [](std::string_view line) {
        return line.size() > 40 && line.find_first_not_of('*') == std::string_view::npos;
    };
    std::string_view previous;
    for (LineCursor line(text_); line.before(titleLine); ++line) {
        const std::string_view content = trimmed(line.line());
        // The keyword box's rows begin "*  "; the banner's begin "**".
        const bool edge = isBoxEdge(content) && startsWith(previous, "* ");
        // Updated after the edge test, so that the test sees the line above. The closing edge of
        // the keyword box follows a row beginning "* ", which the opening edge normally does not.
        previous = content;
        if (!edge)
            continue;
        LineCursor keywords = line;
        ++keywords;
        // Nothing usable under this edge: the search goes on for a later box.
        if (!keywords.before(titleLine) || trimmed(keywords.line()).empty())
            continue;
        // Keyword lines that end in '&' or '+' go on in the next line.
        for (LineCursor next = keywords; ++next, next.before(titleLine); keywords = next) {
            // next runs one line ahead of keywords. For "PM7 &" followed by "VECTORS", keywords
            // moves to the second line and stops there, and the title is taken from the third.
            const std::string_view words = trimmed(keywords.line());
            if (words.empty() || (words.back() != '&' && words.back() != '+'))
                break;
        }
        LineCursor afterKeywords = keywords;
        ++afterKeywords;
        if (afterKeywords.before(titleLine))
            result_.title = std::string(trimmed(afterKeywords.line()));
        // The first box with keywords under it decides, even if the line taken as title is blank.
        return;
    }
}

// Chooses the set of titles, then runs the steps in the order they depend on each other and
// returns at the first failure.
std::variant<MopacOrbitals, std::string> OutReader::read()
{
    const Landmarks landmarks = findLandmarks(text_);
    const bool unrestricted =
        landmarks.alpha && (!landmarks.plain || landmarks.alpha->number() > landmarks.plain->number());
    const std::optional<LineCursor>& title = unrestricted ? landmarks.alpha : landmarks.plain;
    const Preamble& preamble = unrestricted ? landmarks.beforeAlpha : landmarks.beforePlain;

    if (!title) {
        explainMissingVectors(landmarks);
        return error_;
    }
    // A beta title above the last alpha title belongs to earlier output and cannot complete this
    // pair.
    if (unrestricted && (!landmarks.beta || landmarks.beta->number() < landmarks.alpha->number())) {
        failAt(landmarks.alpha->number(), "no BETA EIGENVECTORS follow; is the file complete?");
        return error_;
    }
    result_.layout = MopacOrbitals::Layout::Out;
    result_.unrestricted = unrestricted;
    result_.method = std::string(preamble.method);
    if (!readGeometry(*title, preamble, landmarks.outputKeyword))
        return error_;
    readTitle(title->number());
    // The alpha set must stop at the beta title, and it must be read first because it fills the
    // rows that the beta set is compared with.
    if (!readSet(*title, unrestricted ? landmarks.beta->number() : noEnd, result_.alpha))
        return error_;
    if (unrestricted && !readSet(*landmarks.beta, noEnd, result_.beta))
        return error_;
    if (!checkRows(title->number()))
        return error_;

    // Atom numbers change from 1-based in the file to 0-based in the result. The two zeros mark
    // quantum number and exponent as not given.
    for (const AoRow& row : rows_)
        result_.basis.push_back({row.atom - 1, row.type, 0, 0.0});
    result_.orbitalCount = static_cast<int>(rows_.size());
    // In a UHF run each orbital holds one electron, so the electron count of a spin is the number
    // of its highest occupied orbital.
    if (unrestricted) {
        result_.alpha.homo = preamble.alphaElectrons;
        result_.beta.homo = preamble.betaElectrons;
    } else if (preamble.filledLevels) {
        // 15 filled and 1 open level give homo 16 with openLevels 1. A missing open count means 0;
        // without a filled count homo stays empty.
        result_.alpha.homo = *preamble.filledLevels + preamble.openLevels.value_or(0);
        result_.alpha.openLevels = preamble.openLevels.value_or(0);
    }
    return std::move(result_);
}

} // namespace

// The result owns its strings, so it may outlive text; the views into the text go away with the
// temporary reader.
std::variant<MopacOrbitals, std::string> readMopacOut(std::string_view text, const std::string& fileName)
{
    return OutReader(text, fileName).read();
}

} // namespace orbiscribe
