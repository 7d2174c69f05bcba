/*
 * Parses a Molekel text into atoms, shells and one or two orbital sets. A dispatcher walks the
 * text with a single cursor and hands it to a section reader at each known heading; the reader
 * fills the shared result and leaves the cursor on the next heading or at the end. The order
 * matters in part: shells need the atoms, and coefficients need the basis size that the shells add
 * up to. Occupations are held apart until all sections are read, then joined to the orbitals.
 */
#include "inputs/MklReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace orbiscribe {

namespace {

// The position in the string is the angular momentum: "D" is lowered to 'd' and gives 2. Longer
// words such as "SP" and other letters give -1. The cast matters because tolower is undefined for
// negative char values.
int letterMomentum(std::string_view word)
{
    static constexpr std::string_view letters = "spdfghi";
    if (word.size() != 1)
        return -1;
    const std::size_t at = letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(word[0]))));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// "$$" is left out because it separates atoms inside $BASIS; counting it as a heading would end
// that section after the first atom.
bool isSection(std::string_view line)
{
    const std::string_view text = trimmed(line);
    return !text.empty() && text[0] == '$' && text != "$$";
}

// Serves one read: the section readers add to result_, and read() moves it out at the end. Each
// section reader returns nothing on success or the message to show. The file name is held by
// reference and must outlive the parser.
class MklParser {
public:
    MklParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}
    std::variant<GaussianOrbitals, std::string> read();

private:
    std::string fault(const LineCursor& at, const std::string& expected) const
    {
        return unexpectedLine(fileName_, at, expected);
    }
    std::optional<std::string> readCoordinates(LineCursor& line);
    std::optional<std::string> readBasis(LineCursor& line);
    std::optional<std::string> readCoefficients(LineCursor& line, GaussianOrbitals::OrbitalSet& set);
    std::optional<std::string> readOccupations(LineCursor& line, std::vector<double>& occupations);

    std::string_view text_;
    const std::string& fileName_;
    GaussianOrbitals result_;
};

// Enters on the heading, which the first step skips, and stops on the next heading without
// consuming it. Blank lines are ignored, but a section without atoms is an error.
std::optional<std::string> MklParser::readCoordinates(LineCursor& line)
{
    for (++line; !line.atEnd() && !isSection(line.line()); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        const std::vector<std::string_view> words = splitWords(line.line());
        // A line without exactly four words leaves all four values empty, so a single test below
        // covers both a wrong word count and an unreadable number.
        const auto number = words.size() == 4 ? parseFortranInteger(words[0]) : std::nullopt;
        const auto x = words.size() == 4 ? parseFortranReal(words[1]) : std::nullopt;
        const auto y = words.size() == 4 ? parseFortranReal(words[2]) : std::nullopt;
        const auto z = words.size() == 4 ? parseFortranReal(words[3]) : std::nullopt;
        if (!number || !x || !y || !z || *number < 0 || *number > 118)
            return fault(line, "an atom: atomic number (0 to 118), x, y, z in Angstrom");
        GaussianOrbitals::Atom atom;
        atom.atomicNumber = static_cast<int>(*number);
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        if (atom.symbol.empty())
            atom.symbol = "X";
        // Atomic number 0 is accepted as a ghost: a centre that can carry shells but is no
        // element.
        atom.ghost = atom.atomicNumber == 0;
        // The file gives Angstrom while the atoms are stored in Bohr, hence the division by the
        // length of one Bohr in Angstrom.
        atom.x = *x / gaussianBohrAngstrom;
        atom.y = *y / gaussianBohrAngstrom;
        atom.z = *z / gaussianBohrAngstrom;
        result_.atoms.push_back(std::move(atom));
    }
    if (result_.atoms.empty())
        return fault(line, "at least one atom under $COORD");
    return std::nullopt;
}

// Shells go to the atoms in the order of $COORD, with "$$" moving on to the next atom, so the
// atoms must be known first. The loop has no step of its own because the primitive loop already
// stops on the line to look at next.
std::optional<std::string> MklParser::readBasis(LineCursor& line)
{
    if (result_.atoms.empty())
        return fault(line, "$COORD before $BASIS");
    std::size_t atom = 0;
    for (++line; !line.atEnd() && !isSection(line.line());) {
        const std::string_view content = trimmed(line.line());
        if (content.empty()) {
            ++line;
            continue;
        }
        if (content == "$$") {
            // "$$" stands between atoms, not after the last. With two atoms the first one moves
            // the index to 1, and a second would make it 2 and is refused.
            if (++atom >= result_.atoms.size())
                return fault(line, "no more atoms' shells than the " + std::to_string(result_.atoms.size()) +
                                       " atoms under $COORD");
            ++line;
            continue;
        }
        const std::vector<std::string_view> words = splitWords(content);
        const auto count = words.size() == 3 ? parseFortranInteger(words[0]) : std::nullopt;
        const int l = words.size() == 3 ? letterMomentum(words[1]) : -1;
        const auto scale = words.size() == 3 ? parseFortranReal(words[2]) : std::nullopt;
        if (!count || l < 0 || !scale)
            return fault(line, "a shell: its number of functions, its letter (s to i) and a scale factor");
        GaussianOrbitals::Shell shell;
        shell.atom = static_cast<int>(atom);
        shell.angularMomentum = l;
        // The function count tells the kind of shell: a d shell with 5 functions matches 2 * 2 + 1
        // and is spherical, otherwise the count must be the Cartesian one. For s and p the two
        // counts are equal (1 and 3), so those shells are never marked spherical.
        if (*count == 2 * l + 1)
            shell.spherical = l >= 2;
        else if (*count != cartesianCount(l))
            return fault(line, "a " + std::string(words[1]) + " shell of " +
                                   (l < 2 ? std::string() : std::to_string(2 * l + 1) + " or ") +
                                   std::to_string(cartesianCount(l)) + " functions");
        // A scale factor acts on the exponents as its square: 1.2 multiplies each by 1.44. Zero or
        // a negative factor leaves them unchanged.
        const double factor = *scale > 0.0 ? *scale * *scale : 1.0;
        // Primitives are the lines of exactly two words. The first other line, such as a
        // three-word shell heading, "$$" or a blank, ends the shell and stays under the cursor for
        // the outer loop.
        for (++line; !line.atEnd(); ++line) {
            const std::vector<std::string_view> values = splitWords(line.line());
            if (values.size() != 2)
                break;
            const auto alpha = parseFortranReal(values[0]);
            const auto coefficient = parseFortranReal(values[1]);
            // Written as a negated comparison so that a NaN exponent would be refused as well.
            if (!alpha || !coefficient || !(*alpha > 0.0))
                return fault(line, "a primitive: a positive exponent and a coefficient");
            shell.exponents.push_back(*alpha * factor);
            shell.coefficients.push_back(*coefficient);
            if (shell.exponents.size() > 1000)
                return fault(line, "at most 1000 primitives in a shell");
        }
        if (shell.exponents.empty())
            return fault(line, "the primitives of the shell above");
        // The running sum fixes how many coefficient rows each orbital block must have: an s, a p
        // and a spherical d shell give 1 + 3 + 5 = 9.
        result_.basisSize += shell.spherical ? 2 * l + 1 : cartesianCount(l);
        result_.shells.push_back(std::move(shell));
    }
    if (result_.shells.empty())
        return fault(line, "shells under $BASIS");
    return std::nullopt;
}

// Reads blocks of up to five orbitals side by side and appends them to the given set, so the same
// code serves alpha and beta. Blank lines may stand between blocks but not inside one, where each
// line is expected at a fixed place.
std::optional<std::string> MklParser::readCoefficients(LineCursor& line, GaussianOrbitals::OrbitalSet& set)
{
    const std::size_t basis = static_cast<std::size_t>(result_.basisSize);
    if (basis == 0)
        return fault(line, "$BASIS before the orbitals");
    ++line;
    while (!line.atEnd() && !isSection(line.line())) {
        if (trimmed(line.line()).empty()) {
            ++line;
            continue;
        }
        // A block: symmetry labels, energies, then one line per basis function.
        const std::vector<std::string_view> labels = splitWords(line.line());
        if (labels.size() > 5 || labels.empty())
            return fault(line, "up to five symmetry labels heading a block of orbitals");
        // Index of the block's first orbital. After one full block it is 5, so the second column
        // of the next block fills orbital index 6.
        const std::size_t first = set.orbitals.size();
        if (first + labels.size() > 2 * basis + 5)
            return fault(line, "no more orbitals than basis functions");
        for (std::string_view label : labels) {
            GaussianOrbitals::Orbital orbital;
            orbital.symmetry = std::string(label.substr(0, 20));
            // Sized to the basis before any row is read, so that the rows below can store by
            // function index.
            orbital.coefficients.assign(basis, 0.0);
            set.orbitals.push_back(std::move(orbital));
        }
        ++line;
        // At the end of the text the word list is empty and cannot match the labels, so a file cut
        // off here is reported like a wrong line.
        const std::vector<std::string_view> energies = line.atEnd() ? std::vector<std::string_view>() : splitWords(line.line());
        if (energies.size() != labels.size())
            return fault(line, std::to_string(labels.size()) + " orbital energies");
        for (std::size_t k = 0; k < energies.size(); ++k) {
            const auto energy = parseFortranReal(energies[k]);
            if (!energy)
                return fault(line, std::to_string(labels.size()) + " orbital energies");
            set.orbitals[first + k].energyHartree = *energy;
        }
        // Rows are basis functions and columns are orbitals, so each row puts one value into every
        // orbital of the block. The basis size alone decides where the block ends.
        for (std::size_t function = 0; function < basis; ++function) {
            ++line;
            const std::vector<std::string_view> values =
                line.atEnd() ? std::vector<std::string_view>() : splitWords(line.line());
            if (values.size() != labels.size())
                return fault(line, std::to_string(labels.size()) + " coefficients of basis function " +
                                       std::to_string(function + 1) + " of " + std::to_string(basis));
            for (std::size_t k = 0; k < values.size(); ++k) {
                const auto value = parseFortranReal(values[k]);
                if (!value)
                    return fault(line, std::to_string(labels.size()) + " coefficients of basis function " +
                                           std::to_string(function + 1));
                set.orbitals[first + k].coefficients[function] = *value;
            }
        }
        ++line;
    }
    if (set.orbitals.empty())
        return fault(line, "orbitals in the section");
    return std::nullopt;
}

// The line breaks carry no meaning: the numbers form one running list, whose k-th entry belongs to
// the k-th orbital of the set.
std::optional<std::string> MklParser::readOccupations(LineCursor& line, std::vector<double>& occupations)
{
    for (++line; !line.atEnd() && !isSection(line.line()); ++line) {
        bool ok = true;
        forEachWord(line.line(), [&](std::string_view word) {
            const auto value = parseFortranReal(word);
            ok = value && *value >= 0.0;
            if (ok)
                occupations.push_back(*value);
            return ok;
        });
        if (!ok)
            return fault(line, "occupations of 0 or more");
    }
    return std::nullopt;
}

// Pairs the lists by position up to the shorter one; orbitals beyond the list keep their default
// occupation, and surplus numbers are ignored. The HOMO is the last orbital, counted from 1,
// holding at least 0.5 electrons: 2, 2, 0.3 gives 2. If none does, homo stays as it was.
void applyOccupations(GaussianOrbitals::OrbitalSet& set, const std::vector<double>& occupations)
{
    for (std::size_t k = 0; k < set.orbitals.size() && k < occupations.size(); ++k) {
        set.orbitals[k].occupation = occupations[k];
        if (occupations[k] >= 0.5)
            set.homo = static_cast<int>(k + 1);
    }
}

std::variant<GaussianOrbitals, std::string> MklParser::read()
{
    result_.source = GaussianOrbitals::Source::MolekelFile;
    result_.writer = "orca";
    LineCursor line(text_);
    while (!line.atEnd() && trimmed(line.line()).empty())
        ++line;
    if (line.atEnd() || trimmed(line.line()) != "$MKL")
        return fault(line, "$MKL on the first line");
    std::vector<double> alphaOccupations;
    std::vector<double> betaOccupations;
    bool sawBasis = false;
    bool sawAlpha = false;
    // No step in the loop header: a section reader already stands on the next heading, and another
    // step would skip that section. Only the branch for other lines advances by itself.
    for (++line; !line.atEnd();) {
        const std::string_view content = trimmed(line.line());
        std::optional<std::string> error;
        if (content == "$COORD") {
            // Atoms can stand in for a flag here, because readCoordinates fails when it finds
            // none.
            if (!result_.atoms.empty())
                return fault(line, "one $COORD section only");
            error = readCoordinates(line);
        } else if (content == "$BASIS") {
            if (sawBasis)
                return fault(line, "one $BASIS section only");
            sawBasis = true;
            error = readBasis(line);
        } else if (content == "$COEFF_ALPHA") {
            if (sawAlpha)
                return fault(line, "one $COEFF_ALPHA section only");
            sawAlpha = true;
            error = readCoefficients(line, result_.alpha);
        } else if (content == "$COEFF_BETA") {
            // The unrestricted flag doubles as the mark that a beta section was seen, so it is set
            // before the coefficients are read.
            if (result_.unrestricted)
                return fault(line, "one $COEFF_BETA section only");
            result_.unrestricted = true;
            error = readCoefficients(line, result_.beta);
        } else if (content == "$OCC_ALPHA") {
            error = readOccupations(line, alphaOccupations);
        } else if (content == "$OCC_BETA") {
            error = readOccupations(line, betaOccupations);
        } else {
            // Headings not listed above are passed over, and their contents follow line by line
            // through this same branch.
            ++line;
            continue;
        }
        if (error)
            return *error;
    }
    // A section reader runs only when its heading turns up, so sections that never appear have to
    // be caught here.
    if (result_.atoms.empty())
        return fileName_ + ": no $COORD section (expected the atoms).";
    if (result_.shells.empty())
        return fileName_ + ": no $BASIS section (expected the Gaussian basis set of every atom).";
    if (!sawAlpha)
        return fileName_ + ": no $COEFF_ALPHA section (expected the orbitals' coefficients).";
    for (const GaussianOrbitals::Shell& shell : result_.shells)
        if (shell.atom >= static_cast<int>(result_.atoms.size()))
            return fileName_ + ": $BASIS has shells for more atoms than $COORD lists.";
    // Done after the loop so that the occupation sections may come before or after the
    // coefficients. Without $COEFF_BETA the beta set has no orbitals, and beta occupations change
    // nothing.
    applyOccupations(result_.alpha, alphaOccupations);
    applyOccupations(result_.beta, betaOccupations);
    result_.title = "ORCA Molekel file";
    result_.cartesianOrder = CartesianOrder::Molden;
    result_.cartesianNormalisation = CartesianNormalisation::EachFunction;
    // Called last, when the shells, the coefficients and both Cartesian conventions are in place.
    settleNormalisation(result_);
    // result_ is a member, so returning it without the move would copy all coefficients.
    return std::move(result_);
}

} // namespace

// Judges by the first line with text alone, so a "$MKL" further down does not count; an empty or
// blank text gives false.
bool looksLikeMkl(std::string_view text)
{
    for (LineCursor line(text); !line.atEnd(); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        return trimmed(line.line()) == "$MKL";
    }
    return false;
}

std::variant<GaussianOrbitals, std::string> readMkl(std::string_view text, const std::string& fileName)
{
    MklParser parser(text, fileName);
    return parser.read();
}

} // namespace orbiscribe
