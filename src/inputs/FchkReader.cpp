/*
 * Turns the text of a formatted checkpoint into a GaussianOrbitals in two stages. FchkParser::read
 * first walks the lines once, with parseHeading telling headings from data, and files the entries
 * in a map by name; only then does it look up what it needs, so the order of entries in the text
 * does not matter. Atoms, shells, orbitals and density matrices follow in that order, because the
 * later checks use the atom count and basis size found before. The first mismatch ends the read
 * with a message in place of the orbitals. looksLikeFchk applies the same heading test to the
 * third line alone.
 */
#include "inputs/FchkReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace orbiscribe {

namespace {

// One entry's heading: "Shell types   I   N=   22" or "Charge   I   0".
struct Heading {
    std::string name;
    char type = 0;
    bool array = false;
    std::int64_t count = 0;
    // A view into the line that was parsed, so it must not outlive the text; it stays empty for
    // arrays.
    std::string_view value; // scalars
};

// Works from the end of the line, because names contain blanks: the last word is the value or the
// count, and the type stands just before it or before "N=". "Shell types   I   N=   22" has five
// words, so typeAt is 2 and the count 22; "Charge   I   0" has three, so typeAt is 1. An empty
// result means "not a heading", which read also uses to notice where an array breaks off.
std::optional<Heading> parseHeading(std::string_view line)
{
    // Headings start in the first column, so an indented line of numbers is turned away before it
    // is split.
    if (line.empty() || line[0] == ' ' || line[0] == '\t')
        return std::nullopt;
    // The words have to be views into this same line: the end of the name is found below by
    // subtracting line.data() from the type's pointer.
    const std::vector<std::string_view> words = splitWords(line);
    if (words.size() < 3)
        return std::nullopt;
    Heading heading;
    std::size_t typeAt = words.size() - 2;
    if (words[words.size() - 2] == "N=") {
        typeAt = words.size() - 3;
        heading.array = true;
        const auto count = parseFortranInteger(words.back());
        // With typeAt at 0 the line would be something like "I N= 5", a type and a count without a
        // name.
        if (!count || *count < 0 || typeAt == 0)
            return std::nullopt;
        heading.count = *count;
    } else {
        heading.value = words.back();
    }
    const std::string_view type = words[typeAt];
    if (type.size() != 1 || std::string_view("IRCHL").find(type[0]) == std::string_view::npos)
        return std::nullopt;
    heading.type = type[0];
    // The name is the text before the type, as written (inner blanks kept).
    const std::size_t end = static_cast<std::size_t>(type.data() - line.data());
    heading.name = std::string(trimmed(line.substr(0, end)));
    return heading;
}

// A number as a message shows it: "1e+308".
std::string numberWord(double value)
{
    // Enough for "%g", which prints six significant digits: a long case such as "-1.23457e+308"
    // takes 13 characters and the closing null.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Serves one read of one text. The text and the file name are referred to, not copied, so both
// must outlive the parser, and entries_ is not cleared, so a second read would report the names of
// the first as repeated.
class FchkParser {
public:
    FchkParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}
    std::variant<GaussianOrbitals, std::string> read();

private:
    std::string fault(const LineCursor& at, const std::string& expected) const
    {
        return unexpectedLine(fileName_, at, expected);
    }
    std::string missing(const std::string& name) const
    {
        return fileName_ + ": no entry '" + name + "' (a formatted checkpoint names its orbitals' basis and "
                                                   "coefficients in it).";
    }

    // What is kept of an entry once its lines have been passed. Text and logical entries are
    // stored too, with no values, so that a repeated name is noticed whatever its type.
    struct Entry {
        std::vector<double> values; // numbers, integers as doubles
        std::size_t line = 0;       // the heading's line, from 0
    };

    std::string_view text_;
    const std::string& fileName_;
    std::map<std::string, Entry> entries_;
};

std::variant<GaussianOrbitals, std::string> FchkParser::read()
{
    GaussianOrbitals result;
    result.source = GaussianOrbitals::Source::FormattedCheckpoint;
    LineCursor line(text_);
    if (line.atEnd())
        return fileName_ + " is empty.";
    result.title = std::string(trimmed(line.line()).substr(0, 200));
    ++line;
    // The second line must exist, but its content is neither checked nor kept.
    if (line.atEnd())
        return fault(line, "the line with the kind of run, the method and the basis set");
    ++line;
    for (; !line.atEnd(); ++line) {
        if (trimmed(line.line()).empty())
            continue;
        const std::optional<Heading> heading = parseHeading(line.line());
        if (!heading)
            return fault(line, "an entry: a name, a type (I, R, C, H or L) and a value or N= and a count");
        Entry entry;
        entry.line = line.number();
        // The loops below move the cursor on to the last line of the array; this copy stays on the
        // heading, for messages that should point there.
        const LineCursor start = line;
        if (!heading->array) {
            if (heading->type == 'I' || heading->type == 'R') {
                const auto value = parseFortranReal(heading->value);
                if (!value)
                    return fault(line, "a number as the value of '" + heading->name + "'");
                entry.values.push_back(*value);
            }
            // Scalars and arrays share one map, so a name used once for each kind is refused as
            // well.
            if (!entries_.emplace(heading->name, std::move(entry)).second)
                return fault(line, "each entry once ('" + heading->name + "' comes again)");
            continue;
        }
        if (heading->type == 'I' || heading->type == 'R') {
            // Reads whole lines until the count is reached: 7 numbers written five to a line bring
            // the size to 5, then to 7. A count of 0 consumes no line at all.
            while (static_cast<std::int64_t>(entry.values.size()) < heading->count) {
                ++line;
                // A heading before the count is reached means the array is too short. Without this
                // test its first word would be reported as a bad number, which hides the real
                // cause. A line of numbers cannot pass for a heading, since it has no single
                // letter as a type.
                if (line.atEnd() || parseHeading(line.line()))
                    return fault(line, std::to_string(heading->count) + " numbers of '" + heading->name + "' (" +
                                           std::to_string(entry.values.size()) + " found from line " +
                                           std::to_string(start.number() + 1) + ")");
                bool ok = true;
                forEachWord(line.line(), [&](std::string_view word) {
                    const auto value = parseFortranReal(word);
                    if (!value) {
                        ok = false;
                        return false;
                    }
                    entry.values.push_back(*value);
                    return true;
                });
                if (!ok)
                    return fault(line, "numbers of '" + heading->name + "'");
                // The size is compared after a full line, so surplus numbers on the last line are
                // caught here; surplus on a further line fails in the outer loop, where a heading
                // is expected.
                if (static_cast<std::int64_t>(entry.values.size()) > heading->count)
                    return fault(line, "no more than " + std::to_string(heading->count) + " numbers of '" +
                                           heading->name + "'");
            }
        } else {
            // Text and logical arrays: passed over, five texts or 72 logicals a line.
            const std::int64_t perLine = heading->type == 'L' ? 72 : heading->type == 'H' ? 9 : 5;
            // Rounds up to whole lines: 12 texts at five a line give (12 + 4) / 5 = 3 lines, and a
            // count of 0 gives none.
            const std::int64_t lines = (heading->count + perLine - 1) / perLine;
            // The lines are counted off without a look at their content, so a text that resembles
            // a heading is not taken for one.
            for (std::int64_t k = 0; k < lines; ++k) {
                ++line;
                if (line.atEnd())
                    return fault(line, "the values of '" + heading->name + "'");
            }
        }
        // A second entry of one name would silently replace the first.
        if (!entries_.emplace(heading->name, std::move(entry)).second)
            return fault(start, "each entry once ('" + heading->name + "' comes again)");
    }

    // The result points into the map. Nothing is added to entries_ from here on, so the pointers
    // and references taken below stay valid.
    const auto find = [this](const std::string& name) -> const Entry* {
        const auto at = entries_.find(name);
        return at == entries_.end() ? nullptr : &at->second;
    };
    // The counterpart of fault for the time after the cursor has passed: it names the line of the
    // entry's heading, kept from 0 and shown from 1.
    const auto faultAt = [this](const Entry& entry, const std::string& expected) {
        return fileName_ + " line " + std::to_string(entry.line + 1) + ": expected " + expected + ".";
    };
    // Whole numbers, tested without a cast that a huge value would overflow.
    const auto integral = [](double v) { return std::fabs(v) < 0x1p53 && v == std::trunc(v); };
    // These entries are dereferenced below without a further test, so a new use of *find needs its
    // name here or a check of its own. Only presence is settled; an entry may still have no
    // values.
    for (const char* name : {"Atomic numbers", "Current cartesian coordinates", "Shell types",
                             "Number of primitives per shell", "Shell to atom map", "Primitive exponents",
                             "Contraction coefficients", "Alpha MO coefficients", "Number of basis functions",
                             "Number of alpha electrons"})
        if (!find(name))
            return missing(name);
    const Entry& numbers = *find("Atomic numbers");
    const Entry& coordinates = *find("Current cartesian coordinates");
    const std::size_t atomCount = numbers.values.size();
    // Optional, and used only to recognise ghost atoms; a list whose length differs from the atom
    // count is ignored rather than refused.
    const Entry* charges = find("Nuclear charges");
    if (atomCount == 0)
        return faultAt(numbers, "at least one atom");
    if (coordinates.values.size() != 3 * atomCount)
        return faultAt(coordinates, "3 coordinates for each of the " + std::to_string(atomCount) + " atoms");
    // Beyond 100,000 bohr no lattice holds an atom (as in cube files).
    for (const double c : coordinates.values)
        if (!(std::fabs(c) <= 1e5))
            return faultAt(coordinates, "coordinates within 100000 bohr of the origin, not " + numberWord(c));
    for (std::size_t k = 0; k < atomCount; ++k) {
        const double z = numbers.values[k];
        if (!integral(z) || z < 0 || z > 118)
            return faultAt(numbers, "atomic numbers from 0 to 118");
        GaussianOrbitals::Atom atom;
        atom.atomicNumber = static_cast<int>(z);
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        // Stands in where the lookup gives no symbol, so that an atom always has a name to show.
        if (atom.symbol.empty())
            atom.symbol = "X";
        // Counterpoise runs keep the element and give the ghost a nuclear charge of 0.
        atom.ghost = atom.atomicNumber == 0 || (charges && charges->values.size() == atomCount && charges->values[k] == 0.0);
        // The coordinates lie in one flat list, three per atom: the atom with k = 2 takes numbers
        // 6, 7 and 8.
        atom.x = coordinates.values[3 * k];
        atom.y = coordinates.values[3 * k + 1];
        atom.z = coordinates.values[3 * k + 2];
        result.atoms.push_back(std::move(atom));
    }

    const Entry& types = *find("Shell types");
    const Entry& primitives = *find("Number of primitives per shell");
    const Entry& map = *find("Shell to atom map");
    const Entry& exponents = *find("Primitive exponents");
    const Entry& contraction = *find("Contraction coefficients");
    const Entry* contractionP = find("P(S=P) Contraction coefficients");
    const std::size_t shellCount = types.values.size();
    if (primitives.values.size() != shellCount)
        return faultAt(primitives, "one count for each of the " + std::to_string(shellCount) + " shells");
    if (map.values.size() != shellCount)
        return faultAt(map, "one atom for each of the " + std::to_string(shellCount) + " shells");
    // The primitives of all shells lie one after another in flat lists; next is the index of the
    // current shell's first one, and basis adds up the functions of the shells so far.
    std::size_t next = 0;
    int basis = 0;
    for (std::size_t s = 0; s < shellCount; ++s) {
        const double type = types.values[s];
        if (!integral(type) || type < -largestGaussianL || type > largestGaussianL)
            return faultAt(types, "shell types from -" + std::to_string(largestGaussianL) + " to " +
                                          std::to_string(largestGaussianL) + " (s to i; higher shells are not read)");
        const double count = primitives.values[s];
        // Compared with the primitives still left: with 10 exponents and next at 7, a count of 4
        // is refused. As an accepted count never exceeds the rest, next cannot pass the end and
        // the subtraction cannot wrap round.
        if (!integral(count) || count < 1 || count > static_cast<double>(exponents.values.size() - next))
            return faultAt(primitives, "primitive counts that add up to the exponents given");
        const double atom = map.values[s];
        if (!integral(atom) || atom < 1 || atom > static_cast<double>(atomCount))
            return faultAt(map, "atom numbers from 1 to " + std::to_string(atomCount));
        // Must come before the loop over k, which uses one index for both the exponents and the
        // coefficients.
        if (contraction.values.size() != exponents.values.size())
            return faultAt(contraction, "one coefficient for each of the " + std::to_string(exponents.values.size()) +
                                            " primitives");
        const int t = static_cast<int>(type);
        GaussianOrbitals::Shell shell;
        shell.atom = static_cast<int>(atom) - 1;
        // The sign of the type carries the form and its size the angular momentum: 2 is a
        // Cartesian d shell, -2 a spherical one. The exception is -1, a combined sp shell, whose s
        // part is set up here.
        shell.angularMomentum = t == -1 ? 0 : (t < 0 ? -t : t);
        shell.spherical = t < -1;
        const std::size_t n = static_cast<std::size_t>(count);
        for (std::size_t k = next; k < next + n; ++k) {
            if (!(exponents.values[k] >= 1e-8 && exponents.values[k] <= 1e11))
                return faultAt(exponents, "exponents from 1e-8 to 1e11 (number " + std::to_string(k + 1) + " is " +
                                              numberWord(exponents.values[k]) + ")");
            if (!(std::fabs(contraction.values[k]) < 1e30))
                return faultAt(contraction, "contraction coefficients below 1e30 (number " + std::to_string(k + 1) + ")");
            shell.exponents.push_back(exponents.values[k]);
            shell.coefficients.push_back(contraction.values[k]);
        }
        // An sp shell becomes two shells with the same exponents, s before p, because the orbital
        // coefficients list its functions in that order: one s and three p, hence 4 in basis.
        if (t == -1) {
            if (!contractionP)
                return missing("P(S=P) Contraction coefficients");
            if (contractionP->values.size() != exponents.values.size())
                return faultAt(*contractionP, "one coefficient for each primitive");
            // Copied before shell is moved into the result below; after the move its exponents
            // could no longer be relied on.
            GaussianOrbitals::Shell p = shell;
            p.angularMomentum = 1;
            p.coefficients.assign(contractionP->values.begin() + static_cast<std::ptrdiff_t>(next),
                                  contractionP->values.begin() + static_cast<std::ptrdiff_t>(next + n));
            result.shells.push_back(std::move(shell));
            result.shells.push_back(std::move(p));
            basis += 4;
        } else {
            // A spherical d shell adds 2 * 2 + 1 = 5 functions; a Cartesian one adds its full set
            // of 6.
            basis += shell.spherical ? 2 * shell.angularMomentum + 1 : cartesianCount(shell.angularMomentum);
            result.shells.push_back(std::move(shell));
        }
        next += n;
    }
    // The loop refuses counts that ask for too many primitives; this refuses those that leave some
    // unused.
    if (next != exponents.values.size())
        return faultAt(primitives, "primitive counts that add up to the " + std::to_string(exponents.values.size()) +
                                       " exponents");
    // The stated size must equal the sum over the shells, because basis is the stride by which the
    // orbital coefficients are cut up below.
    const Entry& basisEntry = *find("Number of basis functions");
    if (basisEntry.values.empty() || basisEntry.values[0] != basis)
        return faultAt(basisEntry, std::to_string(basis) + " basis functions, as the shells give");
    result.basisSize = basis;

    // Fills one spin's orbitals and returns a message only on failure. The coefficients entry must
    // be known to exist; energies and electron count may be absent. Coefficients run orbital after
    // orbital, so with 7 basis functions 35 numbers make 5 orbitals, and k = 2 takes numbers 14 to
    // 20.
    const auto readSet = [&](const char* energiesName, const char* coefficientsName, const char* electronsName,
                             GaussianOrbitals::OrbitalSet& set) -> std::optional<std::string> {
        const Entry& coefficients = *find(coefficientsName);
        const std::size_t total = coefficients.values.size();
        if (total == 0 || total % static_cast<std::size_t>(basis) != 0)
            return faultAt(coefficients, "a multiple of the " + std::to_string(basis) + " basis functions");
        const std::size_t orbitals = total / static_cast<std::size_t>(basis);
        const Entry* energies = find(energiesName);
        if (energies && energies->values.size() != orbitals)
            return faultAt(*energies, std::to_string(orbitals) + " orbital energies");
        for (const double value : coefficients.values)
            if (std::fabs(value) > 1e6)
                return faultAt(coefficients, "coefficients of at most 1e6 in size, not " + numberWord(value));
        if (energies)
            for (const double value : energies->values)
                if (std::fabs(value) > 1e6)
                    return faultAt(*energies, "energies of at most 1e6 hartree in size, not " + numberWord(value));
        for (std::size_t k = 0; k < orbitals; ++k) {
            GaussianOrbitals::Orbital orbital;
            if (energies)
                orbital.energyHartree = energies->values[k];
            orbital.coefficients.assign(coefficients.values.begin() + static_cast<std::ptrdiff_t>(k * basis),
                                        coefficients.values.begin() + static_cast<std::ptrdiff_t>((k + 1) * basis));
            set.orbitals.push_back(std::move(orbital));
        }
        // Each orbital of a set holds one electron of its spin, filled from the first, so the
        // electron count is also the HOMO's number, counted from 1: 5 electrons give orbital 5.
        // With no electrons, or no count, homo keeps its initial value.
        if (const Entry* electrons = find(electronsName); electrons && !electrons->values.empty()) {
            const double count = electrons->values[0];
            if (!integral(count) || count < 0)
                return faultAt(*electrons, "a whole number of electrons");
            // More electrons than orbitals to hold them is no file of a real run.
            if (count > static_cast<double>(orbitals))
                return faultAt(*electrons, "at most " + std::to_string(orbitals) + " electrons of this spin (one per orbital), not " +
                                               std::to_string(static_cast<std::int64_t>(count)));
            if (count > 0)
                set.homo = static_cast<int>(count);
        }
        return std::nullopt;
    };
    if (auto error = readSet("Alpha Orbital Energies", "Alpha MO coefficients", "Number of alpha electrons", result.alpha))
        return *error;
    // The presence of beta coefficients alone decides that the file is unrestricted; otherwise the
    // beta set is left as it was created.
    if (find("Beta MO coefficients")) {
        result.unrestricted = true;
        if (auto error = readSet("Beta Orbital Energies", "Beta MO coefficients", "Number of beta electrons", result.beta))
            return *error;
    }
    // The SCF density matrices, where written: one number per pair of basis functions.
    const std::size_t pairs = static_cast<std::size_t>(basis) * (static_cast<std::size_t>(basis) + 1) / 2;
    // Each by name, not through a braced list of addresses (GCC 12 can lose such stores).
    const auto readDensity = [&](const char* name, std::vector<double>& target) -> std::optional<std::string> {
        if (const Entry* matrix = find(name)) {
            // A symmetric matrix is stored as one triangle with its diagonal: 7 basis functions
            // give 7 * 8 / 2 = 28 numbers. An absent matrix is no error and leaves the target
            // untouched.
            if (matrix->values.size() != pairs)
                return faultAt(*matrix, std::to_string(pairs) + " numbers, one for each pair of the " +
                                            std::to_string(basis) + " basis functions");
            target = matrix->values;
        }
        return std::nullopt;
    };
    if (auto error = readDensity("Total SCF Density", result.totalDensity))
        return *error;
    if (auto error = readDensity("Spin SCF Density", result.spinDensity))
        return *error;
    // The conventions in which this format writes its coefficients. They belong on the result
    // before settleNormalisation is called with it, which therefore stays the last step.
    result.cartesianOrder = CartesianOrder::Gaussian;
    result.cartesianNormalisation = CartesianNormalisation::EachFunction;
    result.primitiveNormsIncluded = false;
    settleNormalisation(result);
    return result;
}

} // namespace

// Steps over two lines without reading them, and gives false for a text that ends before the
// third. An integer array there is accepted as well as a scalar.
bool looksLikeFchk(std::string_view text)
{
    LineCursor line(text);
    for (int k = 0; k < 2 && !line.atEnd(); ++k)
        ++line;
    if (line.atEnd())
        return false;
    const std::optional<Heading> heading = parseHeading(line.line());
    return heading && heading->type == 'I';
}

std::variant<GaussianOrbitals, std::string> readFchk(std::string_view text, const std::string& fileName)
{
    FchkParser parser(text, fileName);
    return parser.read();
}

} // namespace orbiscribe
