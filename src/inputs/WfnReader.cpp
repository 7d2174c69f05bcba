/*
 * Reads an AIM wavefunction text into Gaussian orbitals in one forward pass. One cursor is handed
 * from section to section, so the order is fixed: title, counts, nuclei, centres, types,
 * exponents, then the orbitals with their coefficients. The counts on the second line say how much
 * each later section must hold, and the first line that does not fit ends the reading with a
 * message. The primitives are checked once their three lists are complete, beta orbitals are told
 * from the occupations and energies, and aimOrbitals turns the gathered data into the result.
 */
#include "inputs/WfnReader.h"

#include "inputs/AimWavefunction.h"
#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace orbiscribe {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The numbers of a stretch of text, where fixed columns may have run two
// numbers together ("0.12D+01-0.34D+01", "-1.5-2.5"): a sign after a digit
// starts the next number.
std::optional<std::vector<double>> numbersIn(std::string_view text)
{
    std::vector<double> numbers;
    bool ok = true;
    forEachWord(text, [&](std::string_view word) {
        std::size_t start = 0;
        for (std::size_t k = 1; k <= word.size(); ++k) {
            // Runs one step past the last character so that the final number is taken too. A sign
            // counts as a start only after a digit: in "0.12D+01-0.34D+01" the plus follows D and
            // stays in the exponent, the minus follows 1 and splits. A sign at the front of the
            // word is not looked at, as k begins at 1.
            if (k < word.size() && !((word[k] == '-' || word[k] == '+') && isDigit(word[k - 1])))
                continue;
            const auto value = parseFortranReal(word.substr(start, k - start));
            if (!value) {
                ok = false;
                return false;
            }
            numbers.push_back(*value);
            start = k;
        }
        return true;
    });
    if (!ok)
        return std::nullopt;
    return numbers;
}

// Integers in columns of three characters from `from` (which may run
// together past 99), or separated by blanks where a writer departs from
// the columns.
std::optional<std::vector<int>> integersIn(std::string_view line, std::size_t from)
{
    std::vector<int> values;
    std::string_view rest = from < line.size() ? line.substr(from) : std::string_view();
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t'))
        rest.remove_suffix(1);
    // Columns are tried first because they alone can split numbers that touch: "  1  2100" is nine
    // characters and gives 1, 2 and 100, where words would give 1 and 2100.
    bool columns = rest.size() % 3 == 0;
    for (std::size_t k = 0; columns && k < rest.size(); k += 3) {
        const auto value = parseFortranInteger(trimmed(rest.substr(k, 3)));
        columns = value.has_value();
        if (columns)
            values.push_back(static_cast<int>(*value));
    }
    if (columns)
        return values;
    // A group that was no integer may have left values from the groups before it; they are dropped
    // before the line is read again as words.
    values.clear();
    bool ok = true;
    forEachWord(rest, [&](std::string_view word) {
        const auto value = parseFortranInteger(word);
        // The bound keeps the cast to int within range.
        ok = value && *value >= -1000000 && *value <= 1000000;
        if (ok)
            values.push_back(static_cast<int>(*value));
        return ok;
    });
    if (!ok)
        return std::nullopt;
    return values;
}

// The number before `keyword` among the words of the line.
std::optional<std::int64_t> countBefore(std::string_view line, std::string_view keyword)
{
    // In "GAUSSIAN 5 MOL ORBITALS 20 PRIMITIVES 3 NUCLEI" the word before PRIMITIVES is 20. The
    // search starts at the second word, since the first has none before it.
    const std::vector<std::string_view> words = splitWords(line);
    for (std::size_t k = 1; k < words.size(); ++k)
        if (words[k] == keyword)
            return parseFortranInteger(words[k - 1]);
    return std::nullopt;
}

// The number after "key =" in the line.
std::optional<double> valueAfter(std::string_view line, std::string_view key)
{
    // The equals sign is searched only behind the key, so a line with several "key = value" pairs
    // gives the value of the one asked for, with or without blanks around the sign.
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(at + key.size());
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    rest = rest.substr(equals + 1);
    const std::string_view word = firstWord(rest);
    return parseFortranReal(word);
}

// Holds a view of the text and a reference to the file name, so both must outlive the parser.
class WfnParser {
public:
    WfnParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}
    std::variant<GaussianOrbitals, std::string> read();

private:
    std::string fault(const LineCursor& at, const std::string& expected) const
    {
        return unexpectedLine(fileName_, at, expected);
    }
    // Lines starting with `label`, their integers from column 20 on, until `count`.
    std::optional<std::string> readIntegers(LineCursor& line, std::string_view label, std::size_t count,
                                            std::vector<int>& values);

    std::string_view text_;
    const std::string& fileName_;
};

// Appends to `values` until it holds `count` numbers and leaves the cursor on the line after the
// last one used. Returns a message on failure and nothing on success.
std::optional<std::string> WfnParser::readIntegers(LineCursor& line, std::string_view label, std::size_t count,
                                                   std::vector<int>& values)
{
    while (values.size() < count) {
        if (line.atEnd() || line.line().substr(0, label.size()) != label)
            return fault(line, std::string(label) + " (" + std::to_string(count) + " in all, " +
                                   std::to_string(values.size()) + " so far)");
        // The groups of three in integersIn are counted from this position, so it has to be the
        // true start of the columns: 20 when the label and blanks fill the space before it, else
        // right behind the label.
        const std::size_t from = line.line().size() > 20 && trimmed(line.line().substr(0, 20)) == label ? 20 : label.size();
        const auto read = integersIn(line.line(), from);
        // An empty line of numbers is refused, which also keeps the loop from going on without
        // progress. With 20 wanted and 15 read, a line may bring at most 5.
        if (!read || read->empty() || values.size() + read->size() > count)
            return fault(line, std::string(label) + " followed by at most " + std::to_string(count - values.size()) +
                                   " whole numbers");
        values.insert(values.end(), read->begin(), read->end());
        ++line;
    }
    return std::nullopt;
}

std::variant<GaussianOrbitals, std::string> WfnParser::read()
{
    AimPrimitives file;
    LineCursor line(text_);
    if (line.atEnd())
        return fileName_ + " is empty.";
    const std::string title(trimmed(line.line()).substr(0, 200));
    ++line;
    const auto orbitalCount = line.atEnd() ? std::nullopt : countBefore(line.line(), "MOL");
    const auto primitiveCount = line.atEnd() ? std::nullopt : countBefore(line.line(), "PRIMITIVES");
    const auto nucleusCount = line.atEnd() ? std::nullopt : countBefore(line.line(), "NUCLEI");
    // These limits come before the counts are used as loop bounds and sizes below.
    if (!orbitalCount || !primitiveCount || !nucleusCount || *orbitalCount < 1 || *primitiveCount < 1 ||
        *nucleusCount < 1 || *orbitalCount > 100000 || *primitiveCount > 1000000 || *nucleusCount > 100000)
        return fault(line, "the counts: 'GAUSSIAN  n MOL ORBITALS  n PRIMITIVES  n NUCLEI'");
    // Counts that pass one by one can still be too much together: 100000 orbitals of 1000000
    // primitives would be 1e11 coefficients.
    if (static_cast<double>(*orbitalCount) * static_cast<double>(*primitiveCount) > 2e8)
        return fault(line, "fewer orbitals times primitives (at most 200 million coefficients)");
    // Each nucleus: letters and numbers, "(CENTRE n)", x y z, "CHARGE = q".
    for (std::int64_t n = 0; n < *nucleusCount; ++n) {
        // The cursor still stands on the line of counts, so the step comes first; after the loop
        // it stands on the last nucleus and is moved once more.
        ++line;
        const std::string_view text = line.atEnd() ? std::string_view() : line.line();
        const std::size_t close = text.find(')');
        const std::size_t chargeAt = text.find("CHARGE");
        const auto charge = valueAfter(text, "CHARGE");
        // Only the stretch between the bracket and CHARGE is read, which keeps the centre number
        // and the charge out of the coordinates.
        const auto position =
            close != std::string_view::npos && chargeAt != std::string_view::npos && close < chargeAt
                ? numbersIn(text.substr(close + 1, chargeAt - close - 1))
                : std::nullopt;
        if (!charge || !position || position->size() != 3 || *charge < 0.0 || *charge > 118.0)
            return fault(line, "nucleus " + std::to_string(n + 1) + ": name, number, (CENTRE n), x, y, z, CHARGE = q");
        GaussianOrbitals::Atom atom;
        std::string letters;
        // Takes at most two leading letters: "O1" gives "O", and "CL2" gives "CL", which becomes
        // "Cl" below.
        for (char c : firstWord(text)) {
            if (!std::isalpha(static_cast<unsigned char>(c)) || letters.size() == 2)
                break;
            letters += c;
        }
        // The name before the charge: with a pseudopotential the charge is the valence's alone.
        if (letters.size() == 2)
            letters[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(letters[1])));
        atom.atomicNumber = atomicNumber(letters);
        // Two letters that name no element are tried again as one, and if that fails too the
        // charge decides, rounded to a whole number.
        if (atom.atomicNumber == 0 && letters.size() == 2)
            atom.atomicNumber = atomicNumber(letters.substr(0, 1));
        if (atom.atomicNumber == 0)
            atom.atomicNumber = static_cast<int>(std::lround(*charge));
        // A charge of zero marks a ghost, though its name may still give it an element.
        atom.ghost = *charge == 0.0;
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        if (atom.symbol.empty())
            atom.symbol = "X";
        atom.x = (*position)[0];
        atom.y = (*position)[1];
        atom.z = (*position)[2];
        file.atoms.push_back(std::move(atom));
    }
    ++line;
    const std::size_t primitives = static_cast<std::size_t>(*primitiveCount);
    std::vector<int> centres;
    std::vector<int> types;
    // Centres, types and exponents are parallel lists: entry p of each describes primitive p, so
    // all three must reach the same length before they are joined.
    if (auto error = readIntegers(line, "CENTRE ASSIGNMENTS", primitives, centres))
        return *error;
    if (auto error = readIntegers(line, "TYPE ASSIGNMENTS", primitives, types))
        return *error;
    std::vector<double> exponents;
    while (exponents.size() < primitives) {
        if (line.atEnd() || line.line().substr(0, 9) != "EXPONENTS")
            return fault(line, "EXPONENTS (" + std::to_string(primitives) + " in all, " +
                                   std::to_string(exponents.size()) + " so far)");
        const auto read = numbersIn(line.line().substr(9));
        if (!read || read->empty() || exponents.size() + read->size() > primitives)
            return fault(line, "EXPONENTS followed by at most " + std::to_string(primitives - exponents.size()) +
                                   " numbers");
        exponents.insert(exponents.end(), read->begin(), read->end());
        ++line;
    }
    // Messages here name the primitive and not a line, as the cursor has already moved past these
    // sections.
    for (std::size_t p = 0; p < primitives; ++p) {
        if (centres[p] < 1 || centres[p] > static_cast<int>(file.atoms.size()))
            return fileName_ + ": primitive " + std::to_string(p + 1) + " has centre " + std::to_string(centres[p]) +
                   "; expected a centre from 1 to " + std::to_string(file.atoms.size()) + ".";
        if (types[p] < 1 || types[p] > largestAimType)
            return fileName_ + ": primitive " + std::to_string(p + 1) + " has type " + std::to_string(types[p]) +
                   "; expected a type from 1 to " + std::to_string(largestAimType) + " (s to h).";
        // Written as a negated comparison so that a NaN, for which each comparison is false, is
        // refused as well.
        if (!(exponents[p] > 0.0) || !std::isfinite(exponents[p]))
            return fileName_ + ": primitive " + std::to_string(p + 1) + " has exponent " +
                   std::to_string(exponents[p]) + "; expected a positive exponent.";
        // The file counts centres from 1 and the atoms are indexed from 0, so centre 1 becomes
        // atom 0.
        file.primitives.push_back({centres[p] - 1, types[p], exponents[p]});
    }
    for (std::int64_t k = 0; k < *orbitalCount; ++k) {
        while (!line.atEnd() && trimmed(line.line()).empty())
            ++line;
        const std::string_view heading = line.atEnd() ? std::string_view() : line.line();
        // "MO 1 OCC NO = 2.0 ORB. ENERGY = -20.5" gives 2.0 and -20.5. The occupation is required;
        // an orbital without an energy is kept, but then no orbital is marked beta below.
        const auto occupation = valueAfter(heading, "OCC NO");
        const auto energy = valueAfter(heading, "ENERGY");
        if (heading.substr(0, 2) != "MO" || !occupation || *occupation < 0.0)
            return fault(line, "orbital " + std::to_string(k + 1) + " of " + std::to_string(*orbitalCount) +
                                   ": 'MO n ... OCC NO = q  ORB. ENERGY = e'");
        AimPrimitives::Orbital orbital;
        orbital.occupation = *occupation;
        orbital.energyHartree = energy;
        orbital.coefficients.reserve(primitives);
        while (orbital.coefficients.size() < primitives) {
            // Stepping before reading leaves the heading at the start and rests on the last
            // coefficient line at the end, hence the further step after the loop. Coefficients
            // must end with a line of their own: one that would exceed the count is refused.
            ++line;
            const auto read = line.atEnd() ? std::nullopt : numbersIn(line.line());
            if (!read || read->empty() || orbital.coefficients.size() + read->size() > primitives)
                return fault(line, "the coefficients of orbital " + std::to_string(k + 1) + " (" +
                                       std::to_string(primitives) + " in all, " +
                                       std::to_string(orbital.coefficients.size()) + " so far)");
            orbital.coefficients.insert(orbital.coefficients.end(), read->begin(), read->end());
        }
        ++line;
        file.orbitals.push_back(std::move(orbital));
    }
    // An unrestricted run: every occupation at most 1 and the energies
    // falling back once, where the beta orbitals start.
    bool singles = true;
    for (const AimPrimitives::Orbital& orbital : file.orbitals)
        singles = singles && orbital.occupation <= 1.0 + 1e-6 && orbital.energyHartree.has_value();
    // Each energy is known to be present here, so they can be compared without a further check.
    if (singles) {
        for (std::size_t k = 1; k < file.orbitals.size(); ++k) {
            // With energies -20.5, -0.5, -20.4, -0.4 the third falls below the second, so the
            // third and fourth become beta. The margin of 1e-6 keeps rounding between equal levels
            // from counting as a fall, and without a fall no orbital is beta.
            if (*file.orbitals[k].energyHartree < *file.orbitals[k - 1].energyHartree - 1e-6) {
                for (std::size_t b = k; b < file.orbitals.size(); ++b)
                    file.orbitals[b].beta = true;
                break;
            }
        }
    }
    GaussianOrbitals result = aimOrbitals(file, GaussianOrbitals::Source::AimWavefunction);
    result.title = title;
    return result;
}

} // namespace

// Judges by the second line alone, so it stays quick on a large text. It does not check the
// numbers, and readWfn may still refuse a text that passes.
bool looksLikeWfn(std::string_view text)
{
    LineCursor line(text);
    if (line.atEnd())
        return false;
    ++line;
    if (line.atEnd())
        return false;
    const std::string_view second = line.line();
    return second.find("MOL ORBITALS") != std::string_view::npos &&
           second.find("PRIMITIVES") != std::string_view::npos;
}

// The parser lives only for this call, within the lifetime of both arguments; the result is either
// the orbitals or the message of the first fault.
std::variant<GaussianOrbitals, std::string> readWfn(std::string_view text, const std::string& fileName)
{
    WfnParser parser(text, fileName);
    return parser.read();
}

} // namespace orbiscribe
