/*
 * Turns .wfx text into GaussianOrbitals in two stages: the lines are first gathered by tag into a
 * map of sections, then the sections are interpreted, checked against each other and filled into
 * an AimPrimitives, which aimOrbitals converts. As the map is complete before any section is
 * interpreted, the sections may stand in any order in the file. Whole-number sections are read as
 * doubles too and are narrowed to int only after a range and whole-number check. The first failure
 * ends the reading and is returned as a message.
 */
#include "inputs/WfxReader.h"

#include "inputs/AimWavefunction.h"
#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>

namespace orbiscribe {

namespace {

std::string lowered(std::string_view text)
{
    // Goes through unsigned char because tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// "<Number of Nuclei>" -> "number of nuclei"; "</Title>" -> "/title"; empty
// when the line is no tag.
std::string tagOf(std::string_view line)
{
    const std::string_view text = trimmed(line);
    // At least one character must stand between the brackets. A line "< >" passes this test but
    // trims to an empty name, which callers take for no tag as well.
    if (text.size() < 3 || text.front() != '<' || text.back() != '>')
        return {};
    return lowered(trimmed(text.substr(1, text.size() - 2)));
}

// Serves one read() only: sections_ is filled by it and not cleared, so a second call would report
// the first section as a duplicate. The text and the file name are held by view and reference and
// must outlive the parser.
class WfxParser {
public:
    WfxParser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}
    std::variant<GaussianOrbitals, std::string> read();

private:
    struct Section {
        std::vector<std::string_view> lines; // between the tags
        LineCursor start;                    // the opening tag
    };
    std::string fault(const LineCursor& at, const std::string& expected) const
    {
        return unexpectedLine(fileName_, at, expected);
    }
    std::string missing(const std::string& tag) const
    {
        return fileName_ + ": no <" + tag + "> section (a .wfx file gives its orbitals' primitives in it).";
    }
    // The numbers of a section, or a message.
    std::variant<std::vector<double>, std::string> numbers(const std::string& tag) const;

    std::string_view text_;
    const std::string& fileName_;
    std::map<std::string, Section> sections_;
};

// Takes the section word by word, so the values may be spread over its lines in any way. The count
// is left to the caller: an empty section gives an empty vector, not a message.
std::variant<std::vector<double>, std::string> WfxParser::numbers(const std::string& tag) const
{
    const auto at = sections_.find(tag);
    if (at == sections_.end())
        return missing(tag);
    std::vector<double> values;
    LineCursor line = at->second.start;
    for (std::string_view text : at->second.lines) {
        ++line;
        bool ok = true;
        forEachWord(text, [&](std::string_view word) {
            const auto value = parseFortranReal(word);
            // Holds the outcome of the latest word only, so the test after the loop relies on the
            // false returned here ending the walk. A line without words leaves it true.
            ok = value.has_value();
            if (ok)
                values.push_back(*value);
            return ok;
        });
        if (!ok)
            return fault(line, "numbers in <" + tag + ">");
    }
    return values;
}

// The order of the steps matters: the number of atoms bounds the centres, the number of centres
// sets how many types, exponents and coefficients are due, and the number of occupations sets how
// many orbitals there are. These counts come from the lengths of the lists themselves.
std::variant<GaussianOrbitals, std::string> WfxParser::read()
{
    // The sections, each between <name> and </name>; nested tags (the MO
    // numbers among the coefficients) stay among their section's lines.
    LineCursor line(text_);
    std::optional<std::string> open;
    Section current{{}, line};
    for (; !line.atEnd(); ++line) {
        const std::string tag = tagOf(line.line());
        if (!trimmed(line.line()).empty() && trimmed(line.line())[0] == '#')
            continue; // a comment
        if (!open) {
            if (tag.empty()) {
                if (!trimmed(line.line()).empty())
                    return fault(line, "a tag such as <Number of Nuclei> opening a section");
                continue;
            }
            if (tag[0] == '/')
                return fault(line, "a tag opening a section, not closing one");
            // Refusing a repeated name at its opening tag means the emplace at the closing tag
            // always inserts.
            if (sections_.count(tag))
                return fault(line, "one <" + tag + "> section only");
            open = tag;
            current = Section{{}, line};
            continue;
        }
        if (tag == "/" + *open) {
            sections_.emplace(*open, std::move(current));
            open.reset();
            continue;
        }
        current.lines.push_back(line.line());
    }
    // A section without its closing tag takes in everything to the end of the text, so the message
    // points back to where it was opened.
    if (open)
        return fault(line, "</" + *open + "> closing the section opened on line " +
                               std::to_string(current.start.number() + 1));

    AimPrimitives file;
    // Turns the variant into an optional message, where nullopt means success. The target vector
    // is replaced, not appended to, and stays untouched on failure.
    const auto get = [this](const std::string& tag, std::vector<double>& into) -> std::optional<std::string> {
        auto values = numbers(tag);
        if (auto* message = std::get_if<std::string>(&values))
            return *message;
        into = std::move(std::get<std::vector<double>>(values));
        return std::nullopt;
    };
    // Call this only for a section known to exist, since at() throws for an absent tag. Here each
    // call follows a successful get() of the same tag or a check that its values are not empty.
    const auto sectionFault = [this](const std::string& tag, const std::string& expected) {
        return fileName_ + " line " + std::to_string(sections_.at(tag).start.number() + 1) + ": expected " + expected +
               " in <" + tag + ">.";
    };
    std::vector<double> coordinates;
    std::vector<double> numbersOfAtoms;
    std::vector<double> charges;
    if (auto error = get("nuclear cartesian coordinates", coordinates))
        return *error;
    if (auto error = get("atomic numbers", numbersOfAtoms))
        return *error;
    // Charges are optional. An empty vector stands for no charges given, and then only atomic
    // number 0 marks a ghost.
    if (sections_.count("nuclear charges"))
        if (auto error = get("nuclear charges", charges))
            return *error;
    const std::size_t atomCount = numbersOfAtoms.size();
    if (atomCount == 0 || coordinates.size() != 3 * atomCount)
        return sectionFault("nuclear cartesian coordinates",
                            "x, y, z for each of the " + std::to_string(atomCount) + " atoms");
    if (!charges.empty() && charges.size() != atomCount)
        return sectionFault("nuclear charges", "one charge for each of the " + std::to_string(atomCount) + " atoms");
    for (std::size_t k = 0; k < atomCount; ++k) {
        const double z = numbersOfAtoms[k];
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        // The floor test refuses values such as 6.5, so the cast below is exact.
        if (!(z >= 0.0 && z <= 118.0) || z != std::floor(z))
            return sectionFault("atomic numbers", "atomic numbers from 0 to 118");
        GaussianOrbitals::Atom atom;
        atom.atomicNumber = static_cast<int>(z);
        // An atom with atomic number 6 and charge 0 becomes a ghost but keeps its atomic number. A
        // charge other than 0 changes nothing here.
        atom.ghost = atom.atomicNumber == 0 || (!charges.empty() && charges[k] == 0.0);
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        if (atom.symbol.empty())
            atom.symbol = "X";
        // The coordinates are one flat list: the second atom, k = 1, takes entries 3, 4 and 5.
        atom.x = coordinates[3 * k];
        atom.y = coordinates[3 * k + 1];
        atom.z = coordinates[3 * k + 2];
        file.atoms.push_back(std::move(atom));
    }

    std::vector<double> centres;
    std::vector<double> types;
    std::vector<double> exponents;
    // The first pair is spelled out because the element type of the list is deduced from it; the
    // others can then be plain braces.
    for (const auto& [tag, into] : {std::pair<const char*, std::vector<double>*>{"primitive centers", &centres},
                                    {"primitive types", &types},
                                    {"primitive exponents", &exponents}})
        if (auto error = get(tag, *into))
            return *error;
    const std::size_t primitives = centres.size();
    if (primitives == 0)
        return sectionFault("primitive centers", "at least one primitive");
    if (types.size() != primitives)
        return sectionFault("primitive types", std::to_string(primitives) + " types, one per primitive");
    if (exponents.size() != primitives)
        return sectionFault("primitive exponents", std::to_string(primitives) + " exponents, one per primitive");
    for (std::size_t p = 0; p < primitives; ++p) {
        // The upper bound keeps the index stored below inside file.atoms. The file counts centres
        // from 1 and the program from 0, so centre 1 is stored as 0, while the type number is kept
        // as it is.
        if (!(centres[p] >= 1 && centres[p] <= static_cast<double>(atomCount)) || centres[p] != std::floor(centres[p]))
            return sectionFault("primitive centers", "centres from 1 to " + std::to_string(atomCount));
        if (!(types[p] >= 1 && types[p] <= largestAimType) || types[p] != std::floor(types[p]))
            return sectionFault("primitive types", "types from 1 to " + std::to_string(largestAimType) + " (s to h)");
        if (!(exponents[p] > 0.0))
            return sectionFault("primitive exponents", "positive exponents");
        file.primitives.push_back({static_cast<int>(centres[p]) - 1, static_cast<int>(types[p]), exponents[p]});
    }

    std::vector<double> occupations;
    if (auto error = get("molecular orbital occupation numbers", occupations))
        return *error;
    std::vector<double> energies;
    if (sections_.count("molecular orbital energies"))
        if (auto error = get("molecular orbital energies", energies))
            return *error;
    const std::size_t orbitalCount = occupations.size();
    if (orbitalCount == 0)
        return sectionFault("molecular orbital occupation numbers", "at least one orbital");
    if (!energies.empty() && energies.size() != orbitalCount)
        return sectionFault("molecular orbital energies", std::to_string(orbitalCount) + " energies, one per orbital");
    // Bounds the coefficient table before room for it is reserved. The product is taken in double
    // so that it cannot wrap around; 20000 orbitals over 10000 primitives give exactly 2e8 and
    // still pass.
    if (static_cast<double>(orbitalCount) * static_cast<double>(primitives) > 2e8)
        return sectionFault("molecular orbital occupation numbers", "fewer orbitals times primitives");
    // Without a spin section no orbital is beta. "Alpha and Beta" also leaves the entry false, so
    // such orbitals stay in the first set.
    std::vector<bool> beta(orbitalCount, false);
    if (const auto spins = sections_.find("molecular orbital spin types"); spins != sections_.end()) {
        std::size_t k = 0;
        LineCursor at = spins->second.start;
        // Read by whole lines, not words, because "Alpha and Beta" is one value with blanks in it.
        // Blank lines do not advance k.
        for (std::string_view text : spins->second.lines) {
            ++at;
            const std::string spin = lowered(trimmed(text));
            if (spin.empty())
                continue;
            if (k >= orbitalCount || (spin != "alpha" && spin != "beta" && spin != "alpha and beta"))
                return fault(at, "a spin type (Alpha, Beta or Alpha and Beta) for each of the " +
                                     std::to_string(orbitalCount) + " orbitals");
            beta[k++] = spin == "beta";
        }
    }

    const auto coefficientsAt = sections_.find("molecular orbital primitive coefficients");
    if (coefficientsAt == sections_.end())
        return missing("molecular orbital primitive coefficients");
    LineCursor at = coefficientsAt->second.start;
    std::optional<std::size_t> orbital;
    bool inNumber = false;
    // All orbitals are created first, in the order of the occupations, so that the coefficient
    // blocks can be assigned by their number and may come in any order.
    for (std::size_t k = 0; k < orbitalCount; ++k) {
        AimPrimitives::Orbital read;
        read.occupation = occupations[k];
        if (!energies.empty())
            read.energyHartree = energies[k];
        read.beta = beta[k];
        file.orbitals.push_back(std::move(read));
    }
    // Lines between the number tags select an orbital; the lines after them add to that orbital
    // until another number is read.
    for (std::string_view text : coefficientsAt->second.lines) {
        ++at;
        const std::string tag = tagOf(text);
        if (tag == "mo number") {
            inNumber = true;
            continue;
        }
        if (tag == "/mo number") {
            inNumber = false;
            continue;
        }
        if (inNumber) {
            const auto number = parseFortranInteger(trimmed(text));
            if (!number || *number < 1 || *number > static_cast<std::int64_t>(orbitalCount))
                return fault(at, "an orbital number from 1 to " + std::to_string(orbitalCount));
            orbital = static_cast<std::size_t>(*number - 1);
            // A block for an orbital that already has coefficients would otherwise be appended to
            // the earlier one.
            if (!file.orbitals[*orbital].coefficients.empty())
                return fault(at, "each orbital's coefficients once");
            file.orbitals[*orbital].coefficients.reserve(primitives);
            continue;
        }
        if (trimmed(text).empty())
            continue;
        if (!orbital)
            return fault(at, "<MO Number> before the coefficients");
        std::vector<double>& into = file.orbitals[*orbital].coefficients;
        bool ok = true;
        forEachWord(text, [&](std::string_view word) {
            const auto value = parseFortranReal(word);
            // The size is tested before storing, so with 10 primitives the 11th value is refused
            // on the line where it stands.
            ok = value && into.size() < primitives;
            if (ok)
                into.push_back(*value);
            return ok;
        });
        if (!ok)
            return fault(at, "at most " + std::to_string(primitives) + " coefficients of orbital " +
                                 std::to_string(*orbital + 1));
    }
    // The loop above refuses surplus values; this one catches short blocks and orbitals that were
    // never numbered, which have 0 coefficients.
    for (std::size_t k = 0; k < orbitalCount; ++k)
        if (file.orbitals[k].coefficients.size() != primitives)
            return fileName_ + ": orbital " + std::to_string(k + 1) + " has " +
                   std::to_string(file.orbitals[k].coefficients.size()) + " coefficients; expected " +
                   std::to_string(primitives) + ", one per primitive.";

    GaussianOrbitals result = aimOrbitals(file, GaussianOrbitals::Source::AimWavefunction);
    // Only the first line of the section is used, cut to 200 bytes; front() needs the check for an
    // empty section.
    if (const auto title = sections_.find("title"); title != sections_.end() && !title->second.lines.empty())
        result.title = std::string(trimmed(title->second.lines.front()).substr(0, 200));
    return result;
}

} // namespace

bool looksLikeWfx(std::string_view text)
{
    bool first = true;
    for (LineCursor line(text); !line.atEnd(); ++line) {
        // Text that does not open with a tag is rejected at once, without scanning the rest. The
        // opening tag itself falls through to the test below, so it may already be the one sought.
        if (first) {
            if (trimmed(line.line()).empty())
                continue;
            if (tagOf(line.line()).empty())
                return false;
            first = false;
        }
        if (tagOf(line.line()) == "number of primitives")
            return true;
    }
    return false;
}

std::variant<GaussianOrbitals, std::string> readWfx(std::string_view text, const std::string& fileName)
{
    WfxParser parser(text, fileName);
    return parser.read();
}

} // namespace orbiscribe
