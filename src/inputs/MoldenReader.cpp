/*
 * Reads the text of a Molden file into Gaussian shells and orbitals, or returns an error text for
 * the first thing that does not fit. A first pass notes where the sections start and which shells
 * are spherical. Atoms, shells and orbitals are then read in that order, wherever they stand in
 * the file, because shells refer to atoms and coefficients to the finished basis size. Orbitals
 * are collected as listed, then split by spin and put in order of energy, and the normalisation is
 * settled last.
 */
#include "inputs/MoldenReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numeric>
#include <optional>

namespace orbiscribe {

namespace {

// Numbers a real file holds, with room to spare: exponents from diffuse
// functions to the tightest core ones, coefficients of normalised orbitals
// (even in a nearly dependent basis), energies down to the deepest core
// levels. Beyond these the products overflow or vanish in double.
constexpr double smallestExponent = 1e-8;
// The exponent limits apply after the shell's scale factor has been worked in.
constexpr double largestExponent = 1e11;
constexpr double largestCoefficient = 1e6;
// Applies to the size of the energy, so it holds for positive and negative levels alike.
constexpr double largestEnergy = 1e6; // hartree

// The cast to unsigned char matters: tolower is undefined for the negative values that non-ASCII
// bytes can have as plain char.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// "[GTO] (AU)" -> "gto"; empty when the line is no section title.
std::string sectionName(std::string_view line)
{
    const std::string_view text = trimmed(line);
    if (text.empty() || text[0] != '[')
        return {};
    const std::size_t close = text.find(']');
    // A bracket that is not closed makes an ordinary line, which the section's own reader then
    // judges.
    if (close == std::string_view::npos)
        return {};
    // In "[GTO] (AU)" the closing bracket is at position 4, so three characters are taken.
    return lowered(trimmed(text.substr(1, close - 1)));
}

// Serves for one read(), which moves the result out. It keeps a view of the text and a reference
// to the file name, so both must outlive it.
class MoldenParser {
public:
    MoldenParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

    std::variant<GaussianOrbitals, std::string> read();

private:
    std::string fault(const LineCursor& at, const std::string& expected) const
    {
        return unexpectedLine(fileName_, at, expected);
    }
    // The readers take the cursor by value: each starts on its section's title line and moves its
    // own copy, leaving the stored position alone.
    std::optional<std::string> readAtoms(LineCursor line, std::string_view title);
    std::optional<std::string> readShells(LineCursor line);
    std::optional<std::string> readOrbitals(LineCursor line);

    std::string_view text_;
    const std::string& fileName_;
    GaussianOrbitals result_;
    // False means Cartesian functions, which is what a file without any such flag gets.
    bool pureD_ = false;
    bool pureF_ = false;
    bool pureG_ = false;
    bool pureH_ = false; // h and i
    // Keeps the spin beside the orbital until all are read, since alpha and beta orbitals may
    // alternate in the file.
    struct RawOrbital {
        GaussianOrbitals::Orbital orbital;
        bool beta = false;
    };
    std::vector<RawOrbital> raw_;
};

std::optional<std::string> MoldenParser::readAtoms(LineCursor line, std::string_view title)
{
    // Takes what follows the bracket: " angs" from "[Atoms] Angs". The minimum keeps the start
    // within the title, as substr throws beyond its end.
    const std::string units = lowered(title.substr(std::min(title.find(']') + 1, title.size())));
    double toBohr = 0.0;
    // A title without a known unit is refused rather than given a default: mistaking one unit for
    // the other would scale the molecule by about 1.89.
    if (units.find("au") != std::string::npos || units.find("bohr") != std::string::npos)
        toBohr = 1.0;
    else if (units.find("ang") != std::string::npos)
        toBohr = 1.0 / gaussianBohrAngstrom;
    else
        return fault(line, "'[Atoms] Angs' or '[Atoms] AU'");
    for (++line; !line.atEnd() && sectionName(line.line()).empty(); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        const std::vector<std::string_view> words = splitWords(line.line());
        // Words after the sixth are ignored.
        if (words.size() < 6)
            return fault(line, "an atom: name, number, atomic number, x, y, z");
        // The atom's running number in the second word is not used: [GTO] refers to atoms by their
        // position in this list.
        const auto number = parseFortranInteger(words[2]);
        const auto x = parseFortranReal(words[3]);
        const auto y = parseFortranReal(words[4]);
        const auto z = parseFortranReal(words[5]);
        // Beyond 100,000 bohr no lattice holds an atom (as in cube files).
        const auto near = [toBohr](const std::optional<double>& c) { return std::fabs(*c * toBohr) <= 1e5; };
        // The distance tests read the coordinates unchecked, so they must stay behind the tests
        // that all three were parsed.
        if (!number || !x || !y || !z || *number < 0 || *number > 118 || !near(x) || !near(y) || !near(z))
            return fault(line, "an atom: name, number, atomic number (0 to 118), x, y, z (within 100000 bohr of the origin)");
        GaussianOrbitals::Atom atom;
        atom.atomicNumber = static_cast<int>(*number);
        if (atom.atomicNumber == 0) {
            // A ghost (a counterpoise run's basis without its nucleus), named by its letters alone.
            atom.ghost = true;
            // At most two letters are kept, digits and signs skipped: "Cl12" gives "Cl".
            std::string letters;
            for (char c : words[0])
                if (std::isalpha(static_cast<unsigned char>(c)) && letters.size() < 2)
                    letters += c;
            atom.atomicNumber = atomicNumber(letters);
            // Two letters that name no element are tried again with the first alone: "Hx" becomes
            // hydrogen.
            if (atom.atomicNumber == 0 && letters.size() == 2)
                atom.atomicNumber = atomicNumber(letters.substr(0, 1));
        }
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        // Covers a ghost whose name gives no element; the atom keeps its place, so later atom
        // numbers stay right.
        if (atom.symbol.empty())
            atom.symbol = "X";
        atom.x = *x * toBohr;
        atom.y = *y * toBohr;
        atom.z = *z * toBohr;
        result_.atoms.push_back(std::move(atom));
    }
    if (result_.atoms.empty())
        return fault(line, "at least one atom under [Atoms]");
    return std::nullopt;
}

// Gives the angular momentum, or one of two marks: -1 for a combined sp shell and -2 for a word
// that is no shell. Callers must sort out -2 before they take a negative value for sp.
int shellLetter(std::string_view word)
{
    const std::string name = lowered(word);
    if (name == "s")
        return 0;
    if (name == "p")
        return 1;
    if (name == "sp")
        return -1;
    if (name == "d")
        return 2;
    if (name == "f")
        return 3;
    if (name == "g")
        return 4;
    if (name == "h")
        return 5;
    if (name == "i")
        return 6;
    return -2;
}

// Needs the atoms to be read already. A line that starts with a number chooses the atom for the
// shells after it; a line that starts with a letter opens a shell and takes its primitives along.
std::optional<std::string> MoldenParser::readShells(LineCursor line)
{
    int atom = -1;
    std::vector<bool> seen(result_.atoms.size(), false);
    for (++line; !line.atEnd() && sectionName(line.line()).empty(); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        const std::vector<std::string_view> words = splitWords(line.line());
        // A leading number can safely mean an atom here, because the lines of primitives, which
        // start with numbers too, are consumed by the inner loop.
        if (const auto index = parseFortranInteger(words[0])) {
            if (words.size() > 2 || (words.size() == 2 && !parseFortranInteger(words[1])))
                return fault(line, "an atom's number and 0");
            if (*index < 1 || *index > static_cast<std::int64_t>(result_.atoms.size()))
                return fault(line, "an atom number from 1 to " + std::to_string(result_.atoms.size()));
            atom = static_cast<int>(*index - 1);
            // Reading an atom's block twice would double its functions and shift the numbers of
            // all that follow.
            if (seen[static_cast<std::size_t>(atom)])
                return fault(line, "each atom's shells once");
            seen[static_cast<std::size_t>(atom)] = true;
            continue;
        }
        const int l = shellLetter(words[0]);
        if (l == -2)
            return fault(line, "a shell (s, p, sp, d, f, g, h or i, the number of primitives, a scale factor)");
        if (atom < 0)
            return fault(line, "an atom's number before its shells");
        const auto count = words.size() >= 2 ? parseFortranInteger(words[1]) : std::nullopt;
        if (!count || *count < 1 || *count > 1000 || words.size() > 3)
            return fault(line, "the number of primitives (1 to 1000) after the shell letter");
        double scale = 1.0;
        // The factor scales the radius and an exponent goes with its square: 1.2 multiplies the
        // exponents by 1.44.
        if (words.size() == 3) {
            const auto factor = parseFortranReal(words[2]);
            if (!factor || *factor < 0.0)
                return fault(line, "a scale factor for the exponents");
            // Some writers put 0 where the factor goes: it cannot mean zero exponents.
            if (*factor != 0.0)
                scale = *factor * *factor;
            // Keeps the square between 1e-18 and 1e18. It returns before the scale is used on any
            // exponent.
            if (*factor != 0.0 && !(*factor >= 1e-9 && *factor <= 1e9))
                return fault(line, "a scale factor for the exponents from 1e-9 to 1e9");
        }
        GaussianOrbitals::Shell shell;
        shell.atom = atom;
        // An sp shell is split in two with the same exponents: the first coefficient goes to the s
        // part, the second to the p part.
        shell.angularMomentum = l < 0 ? 0 : l;
        GaussianOrbitals::Shell pShell = shell;
        pShell.angularMomentum = 1;
        // The loop leaves the cursor on the last primitive, and the outer loop's step then moves
        // to the line after it.
        for (std::int64_t k = 0; k < *count; ++k) {
            ++line;
            // At the end of the text the word list is empty, fails the count below and gives an
            // error that names the missing primitive.
            const std::vector<std::string_view> values = line.atEnd() ? std::vector<std::string_view>() : splitWords(line.line());
            const std::size_t wanted = l < 0 ? 3 : 2;
            double numbers[3] = {0.0, 0.0, 0.0};
            // The count must match exactly, two words or three for sp, so a surplus column is an
            // error too.
            bool ok = values.size() == wanted;
            for (std::size_t w = 0; ok && w < wanted; ++w) {
                const auto number = parseFortranReal(values[w]);
                ok = number.has_value();
                numbers[w] = number.value_or(0.0);
            }
            const double alpha = numbers[0] * scale;
            const std::string primitive = std::string("primitive ") + std::to_string(k + 1) + " of " +
                                          std::to_string(*count) + ": ";
            // Written as a negated comparison so that NaN, which fails every comparison, is
            // refused as well.
            if (!ok || !(alpha > 0.0) || !std::isfinite(alpha))
                return fault(line, primitive + "a positive exponent and " + (l < 0 ? "two coefficients" : "a coefficient"));
            if (!(alpha >= smallestExponent && alpha <= largestExponent))
                return unexpectedWord(fileName_, line, values[0],
                                      primitive + "an exponent from 1e-8 to 1e11" +
                                          (scale != 1.0 ? " once scaled by the shell's factor squared" : ""));
            for (std::size_t w = 1; w < wanted; ++w)
                if (!(std::fabs(numbers[w]) < 1e30))
                    return unexpectedWord(fileName_, line, values[w], primitive + "a contraction coefficient below 1e30");
            shell.exponents.push_back(alpha);
            shell.coefficients.push_back(numbers[1]);
            if (l < 0) {
                pShell.exponents.push_back(alpha);
                pShell.coefficients.push_back(numbers[2]);
            }
        }
        // The s part goes before the p part. The functions under [MO] are numbered in the order of
        // this list, so swapping them would mix up the coefficients.
        result_.shells.push_back(std::move(shell));
        if (l < 0)
            result_.shells.push_back(std::move(pShell));
    }
    if (result_.shells.empty())
        return fault(line, "shells under [GTO]");
    return std::nullopt;
}

// The largest basis function number under [MO], 0 when there is none.
std::int64_t largestFunctionNumber(LineCursor line)
{
    // Looks ahead without judging: lines that do not fit are skipped here and left for
    // readOrbitals to refuse.
    std::int64_t largest = 0;
    for (++line; !line.atEnd() && sectionName(line.line()).empty(); ++line) {
        const std::vector<std::string_view> words = splitWords(line.line());
        // A key line such as "Ene= -0.5" also has two words; the equals sign tells it apart.
        if (words.size() == 2 && words[0].find('=') == std::string_view::npos)
            if (const auto index = parseFortranInteger(words[0]))
                largest = std::max(largest, *index);
    }
    return largest;
}

// Needs the final basis size. Key lines and coefficient lines alternate, and a key that comes
// after coefficients starts the next orbital. What is open at the end of the section is handled
// after the loop.
std::optional<std::string> MoldenParser::readOrbitals(LineCursor line)
{
    const std::size_t basis = static_cast<std::size_t>(result_.basisSize);
    // Each orbital is kept as one coefficient per basis function, listed or
    // not. Sparse lists make that more than the file's bytes, but not
    // without end: a file may hold as many coefficients as it has bytes, or
    // 2^25 (256 MB), whichever is more; more is refused before it is taken.
    const std::uint64_t storable = std::max<std::uint64_t>(std::uint64_t{1} << 25, text_.size());
    RawOrbital current;
    bool inCoefficients = false;
    bool started = false;
    // Whether every orbital so far lists all basis functions in order, and
    // how far the current one has got in that order (0 once it leaves it).
    bool allListedInFull = true;
    std::size_t listedInOrder = 0;
    // Stores the orbital in progress, if there is one, and opens an empty one; false means that
    // the limit leaves no room for another.
    const auto finish = [&] {
        if (started) {
            // Has to be judged before the counter is reset below.
            allListedInFull = allListedInFull && listedInOrder == basis;
            raw_.push_back(std::move(current));
        }
        // Tested before the new coefficients are allocated. With 5000 functions and a file below
        // 2^25 bytes, 6710 orbitals fit (33,550,000 coefficients) and the next is refused.
        if (raw_.size() > 2 * basis || (raw_.size() + 1) * std::uint64_t{basis} > storable)
            return false;
        current = RawOrbital();
        // Functions the file does not list keep this 0.
        current.orbital.coefficients.assign(basis, 0.0);
        started = true;
        inCoefficients = false;
        listedInOrder = 0;
        return true;
    };
    const auto tooMany = [&] {
        return raw_.size() >= 2 * basis
                   ? "at most " + std::to_string(basis) + " orbitals of each spin (the basis functions)"
                   : "no more orbitals: " + std::to_string(raw_.size() + 1) + " orbitals of " + std::to_string(basis) +
                         " basis functions take more memory than a file of " + std::to_string(text_.size()) +
                         " bytes can ask for";
    };
    for (++line; !line.atEnd() && sectionName(line.line()).empty(); ++line) {
        const std::string_view content = trimmed(line.line());
        if (content.empty())
            continue;
        const std::size_t equals = content.find('=');
        if (equals != std::string_view::npos) {
            const std::string key = lowered(trimmed(content.substr(0, equals)));
            const std::string_view value = trimmed(content.substr(equals + 1));
            // Keys that follow one another belong to the same orbital in whatever order they come;
            // the first key after a coefficient opens a new one. Unknown keys do so too, though
            // their values are ignored.
            if ((!started || inCoefficients) && !finish())
                return fault(line, tooMany());
            if (key == "sym") {
                current.orbital.symmetry = std::string(value.substr(0, 20));
            } else if (key == "ene") {
                const auto energy = parseFortranReal(value);
                if (!energy || std::fabs(*energy) > largestEnergy)
                    return fault(line, "an energy in hartree (at most 1e6 in size) after Ene=");
                current.orbital.energyHartree = *energy;
            } else if (key == "spin") {
                const std::string spin = lowered(value);
                if (spin != "alpha" && spin != "beta")
                    return fault(line, "Spin= Alpha or Spin= Beta");
                // An orbital without a Spin key stays alpha.
                current.beta = spin == "beta";
            } else if (key == "occup") {
                const auto occupation = parseFortranReal(value);
                if (!occupation || *occupation < 0.0)
                    return fault(line, "an occupation of 0 or more after Occup=");
                current.orbital.occupation = *occupation;
            }
            continue;
        }
        // Tens of thousands of these lines: their two words without a vector.
        std::array<std::string_view, 2> words;
        const std::size_t found = leadingWords(content, words);
        const auto index = found == 2 ? parseFortranInteger(words[0]) : std::nullopt;
        const auto value = found == 2 ? parseFortranReal(words[1]) : std::nullopt;
        if (!index || !value)
            return fault(line, "a basis function's number and its coefficient, or a key such as Ene=");
        // The numbers run from 1 to the basis size; anything else would write outside the
        // coefficient list.
        if (*index < 1 || static_cast<std::uint64_t>(*index) > basis)
            return fault(line, "a basis function's number from 1 to " + std::to_string(basis));
        if (std::fabs(*value) > largestCoefficient)
            return unexpectedWord(fileName_, line, words[1], "a coefficient of at most 1e6 in size");
        // Lets a list that starts with coefficients and no key open the first orbital.
        if (!started && !finish())
            return fault(line, tooMany());
        current.orbital.coefficients[static_cast<std::size_t>(*index - 1)] = *value;
        // Functions 1, 2, 3 count up to 3, while 1, 2, 4 falls back to 0 and marks the list as
        // sparse.
        listedInOrder = static_cast<std::size_t>(*index) == listedInOrder + 1 ? listedInOrder + 1 : 0;
        inCoefficients = true;
    }
    // A section that stops inside an orbital listed in full order (as every
    // one before it was) is cut: drawn, it would be another orbital. Sparse
    // lists skip functions and are never taken for cut. A file's only
    // orbital has no others to judge by: it is taken for cut when it lists
    // two or more functions in order and the file ends there.
    const bool stopsEarly = listedInOrder > 0 && listedInOrder < basis;
    // With 10 functions and three full orbitals before it, a fourth that ends at function 7 is
    // taken for cut. The open orbital is not yet in raw_, so an empty raw_ means it is the first.
    const bool judged = raw_.empty() ? listedInOrder >= 2 && line.atEnd() : allListedInFull;
    if (started && inCoefficients && stopsEarly && judged)
        return fileName_ + " is cut inside orbital " + std::to_string(raw_.size() + 1) + " of its [MO] section (line " +
               std::to_string(line.number()) + "): its coefficients stop at basis function " +
               std::to_string(listedInOrder) + " of " + std::to_string(basis) +
               ". It is cut or incomplete (a run still going, a full disk, a partial copy); nothing is drawn from it.";
    // No key line follows the last orbital to store it, so that is done here. Keys without any
    // coefficients are an error instead.
    if (started && inCoefficients)
        raw_.push_back(std::move(current));
    else if (started)
        return fault(line, "the coefficients of the last orbital");
    if (raw_.empty())
        return fault(line, "orbitals under [MO]");
    return std::nullopt;
}

// Puts a spin set in its final order and finds its highest occupied orbital; an orbital's number
// is its position plus one.
void numberSet(GaussianOrbitals::OrbitalSet& set)
{
    auto& orbitals = set.orbitals;
    // One missing energy leaves the whole set in file order, because the comparison below reads
    // every energy unchecked.
    const bool energies = std::all_of(orbitals.begin(), orbitals.end(),
                                      [](const GaussianOrbitals::Orbital& o) { return o.energyHartree.has_value(); });
    // The stable sort keeps orbitals of equal energy in the order the file lists them.
    if (energies)
        std::stable_sort(orbitals.begin(), orbitals.end(), [](const auto& a, const auto& b) {
            return *a.energyHartree < *b.energyHartree;
        });
    // The last orbital that qualifies wins: occupations 2, 2, 0 give 2, and 1.9, 0.6, 0.4 give 2
    // as well. Without any such occupation homo is left as it was.
    for (std::size_t k = 0; k < orbitals.size(); ++k)
        if (orbitals[k].occupation && *orbitals[k].occupation >= 0.5)
            set.homo = static_cast<int>(k + 1);
}

std::variant<GaussianOrbitals, std::string> MoldenParser::read()
{
    result_.source = GaussianOrbitals::Source::Molden;
    std::optional<LineCursor> atoms;
    std::optional<LineCursor> gto;
    std::optional<LineCursor> mo;
    std::optional<LineCursor> title;
    LineCursor line(text_);
    while (!line.atEnd() && trimmed(line.line()).empty())
        ++line;
    if (line.atEnd() || sectionName(line.line()) != "molden format")
        return fault(line, "[Molden Format] on the first line");
    // Looks at section titles alone and passes over the lines between them, so the order of the
    // sections does not matter.
    for (; !line.atEnd(); ++line) {
        const std::string name = sectionName(line.line());
        if (name.empty())
            continue;
        if (name == "sto")
            return fileName_ + " line " + std::to_string(line.number() + 1) +
                   ": the orbitals are given in Slater functions ([STO]); only Gaussian ones ([GTO]) are read.";
        // Points at the position to fill for the sections that are read later, and is null for any
        // other title.
        std::optional<LineCursor>* slot = name == "atoms" ? &atoms : name == "gto" ? &gto : name == "mo" ? &mo
                                          : name == "title" ? &title : nullptr;
        if (slot) {
            // Just one position is kept per section, so a second one would silently replace the
            // first.
            if (*slot)
                return fault(line, "one [" + name + "] section only");
            *slot = line;
        }
        // The flags can only be switched on, so several titles add up. Plain 5D covers f shells as
        // well; 5D10F leaves them Cartesian.
        if (name == "5d" || name == "5d7f") {
            pureD_ = pureF_ = true;
        } else if (name == "5d10f") {
            pureD_ = true;
        } else if (name == "7f") {
            pureF_ = true;
        } else if (name == "9g") {
            pureG_ = true;
        } else if (name == "5d7f9g" || name == "5d9g") {
            pureD_ = pureF_ = pureG_ = true;
        } else if (name == "11h" || name == "13i") {
            pureH_ = true;
        }
        if (name == "title") {
            // A copy is moved to the title's text, so the scan itself does not skip a line.
            LineCursor next = line;
            ++next;
            if (!next.atEnd() && lowered(next.line()).find("orca_2mkl") != std::string::npos)
                result_.writer = "orca";
        }
        if (name == "program" && lowered(line.line()).find("orca") != std::string::npos)
            result_.writer = "orca";
    }
    if (!atoms)
        return fileName_ + ": no [Atoms] section (expected '[Atoms] Angs' or '[Atoms] AU' with the atoms).";
    if (!gto)
        return fileName_ + ": no [GTO] section (expected the Gaussian basis set of every atom).";
    if (!mo)
        return fileName_ + ": no [MO] section (expected the orbitals' coefficients).";
    if (title) {
        LineCursor next = *title;
        ++next;
        // An empty [Title] is followed directly by the next section, whose title line must not be
        // taken for the text.
        if (!next.atEnd() && sectionName(next.line()).empty())
            result_.title = std::string(trimmed(next.line()).substr(0, 200));
    }
    if (auto error = readAtoms(*atoms, trimmed(atoms->line())))
        return *error;
    if (auto error = readShells(*gto))
        return *error;
    // The format has no flag for h and i: the writers that give them (ORCA,
    // Molpro, Psi4 with puream) write them spherical along with their g
    // shells; the largest function number under [MO] settles the rest.
    if (pureG_ || (pureD_ && pureF_))
        pureH_ = true;
    // Does two things: it adds up the basis functions and marks every shell as spherical or
    // Cartesian. The last call therefore decides the marks.
    const auto basisSize = [&](bool pureH) {
        int basis = 0;
        for (GaussianOrbitals::Shell& shell : result_.shells) {
            const int l = shell.angularMomentum;
            shell.spherical = (l == 2 && pureD_) || (l == 3 && pureF_) || (l == 4 && pureG_) || (l >= 5 && pureH);
            // A d shell counts 5 functions or 6, an h shell 11 or 21.
            basis += shell.spherical ? 2 * l + 1 : cartesianCount(l);
        }
        return basis;
    };
    result_.basisSize = basisSize(pureH_);
    // The two sizes differ only when there are h or i shells. The trial call has left the shells
    // marked the other way, so the size is computed once more below whichever choice wins.
    if (const int other = basisSize(!pureH_); other != result_.basisSize) {
        if (largestFunctionNumber(*mo) == other)
            pureH_ = !pureH_;
        result_.basisSize = basisSize(pureH_);
    }
    if (auto error = readOrbitals(*mo))
        return *error;
    // A single beta orbital makes the file unrestricted; each orbital moves to its set in file
    // order.
    for (RawOrbital& orbital : raw_) {
        result_.unrestricted = result_.unrestricted || orbital.beta;
        (orbital.beta ? result_.beta : result_.alpha).orbitals.push_back(std::move(orbital.orbital));
    }
    if (result_.unrestricted && result_.alpha.orbitals.empty())
        return fileName_ + ": the [MO] section lists beta orbitals but no alpha ones.";
    // Numbering waits for the split, since each spin set counts its orbitals from 1.
    numberSet(result_.alpha);
    numberSet(result_.beta);
    result_.cartesianOrder = CartesianOrder::Molden;
    result_.cartesianNormalisation = CartesianNormalisation::EachFunction;
    // Runs when the shells, both orbital sets and the conventions above are in place.
    settleNormalisation(result_);
    // The explicit move is needed because a member, unlike a local variable, would be copied on
    // return.
    return std::move(result_);
}

} // namespace

// The first line with text decides, the same test that read() begins with; a text of blank lines
// is no Molden file.
bool looksLikeMolden(std::string_view text)
{
    for (LineCursor line(text); !line.atEnd(); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        return sectionName(line.line()) == "molden format";
    }
    return false;
}

std::variant<GaussianOrbitals, std::string> readMolden(std::string_view text, const std::string& fileName)
{
    MoldenParser parser(text, fileName);
    return parser.read();
}

} // namespace orbiscribe
