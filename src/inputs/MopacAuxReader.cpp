/*
 * Turns the text of a MOPAC .aux file into a MopacOrbitals, or into an error message. A single
 * walk over the lines notes where the last copy of each wanted key stands, and the arrays are then
 * read from those noted places, so a long run with many repeated arrays costs only one parse of
 * the final ones. Atoms come first, then the atomic orbitals, which are checked against the atoms,
 * then the orbital sets, whose sizes follow from the number of atomic orbitals. Helpers return
 * false after a failure has been noted, and the caller then hands back the stored error. The noted
 * keys are views into the text, which must outlive the reading.
 */
#include "inputs/MopacAuxReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/LineReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orbiscribe {

namespace {

// The dot is needed for names such as M.O.SYMMETRY_LABELS. A lowercase letter ends the name.
bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// One key line: " ATOM_X_OPT:ANGSTROMS[036]=", " SET_OF_MOS=       6      25".
struct AuxKey {
    std::string_view name;
    std::string_view head;             // as written before '=': "EIGENVECTORS[0900]"
    // Empty when the key has no brackets, -1 when the brackets hold something that is not an
    // integer. Code that reads an array must turn both away.
    std::optional<std::int64_t> count; // arrays only
    std::string_view value;            // the text after '='
    // Kept so that walkWords can go on from here to the lines below the key without searching the
    // text again.
    LineCursor at;                     // the key's line
    std::size_t line() const { return at.number(); }
};

// Splits a key line at its punctuation, or gives nothing for any other line. "
// ATOM_X_OPT:ANGSTROMS[036]=" yields the name ATOM_X_OPT, the head ATOM_X_OPT:ANGSTROMS[036], the
// count 36 and an empty value. walkWords also relies on it to notice where an array ends, so
// loosening the test could cut arrays short and tightening it could run one array into the next.
std::optional<AuxKey> parseKeyLine(const LineCursor& at)
{
    const std::string_view line = at.line();
    // The shortest key line is a blank, one letter and '=', hence three characters. The blank must
    // be there and the letter must follow at once, so callers have to pass the line untrimmed.
    if (line.size() < 3 || line[0] != ' ' || !(line[1] >= 'A' && line[1] <= 'Z'))
        return std::nullopt;
    std::size_t i = 1;
    while (i < line.size() && isKeyCharacter(line[i]))
        ++i;
    AuxKey key{line.substr(1, i - 1), {}, std::nullopt, {}, at};
    // The units stay out of the name, so a key is found whatever its units, but they remain in the
    // head that messages quote.
    if (i < line.size() && line[i] == ':') { // units, which may hold blanks
        while (i < line.size() && line[i] != '[' && line[i] != '=')
            ++i;
    }
    if (i < line.size() && line[i] == '[') {
        std::size_t close = line.find(']', i);
        if (close == std::string_view::npos)
            return std::nullopt;
        key.count = parseFortranInteger(line.substr(i + 1, close - i - 1));
        // The line still counts as a key, so it ends the array before it and replaces an earlier
        // copy; the bad count is reported only if the array is wanted.
        if (!key.count)
            key.count = -1; // checked where the array is read
        i = close + 1;
    }
    // Without '=' right after the name, units or brackets, the line is data, for example a row of
    // element symbols that starts with one blank.
    if (i >= line.size() || line[i] != '=')
        return std::nullopt;
    key.head = line.substr(1, i - 1);
    key.value = line.substr(i + 1);
    return key;
}

// The position in this list is cast straight to AngularType in readBasis, so the order must stay
// in step with that enumeration.
constexpr std::array<std::string_view, 9> symTypes = {"S", "PX", "PY", "PZ", "X2", "XZ", "Z2", "YZ", "XY"};

// The keys this reader looks at; of each only the last one written counts.
constexpr std::array<std::string_view, 27> keyNames = {
    "METHOD", "TITLE", "ATOM_EL", "ATOM_X_OPT", "AO_ATOMINDEX", "ATOM_SYMTYPE", "AO_ZETA", "ATOM_PQN",
    "MO_COEFFICIENTS", "MO_INDICES", "NUM_ALPHA_ELECTRONS", "NUM_BETA_ELECTRONS",
    "EIGENVECTORS", "SET_OF_MOS", "EIGENVALUES", "MOLECULAR_ORBITAL_OCCUPANCIES",
    "ALPHA_EIGENVECTORS", "SET_OF_ALPHA_MOS", "ALPHA_EIGENVALUES", "ALPHA_MOLECULAR_ORBITAL_OCCUPANCIES",
    "BETA_EIGENVECTORS", "SET_OF_BETA_MOS", "BETA_EIGENVALUES", "BETA_MOLECULAR_ORBITAL_OCCUPANCIES",
    "M.O.SYMMETRY_LABELS", "ALPHA_M.O.SYMMETRY_LABELS", "BETA_M.O.SYMMETRY_LABELS",
};

// The keys of each orbital set: RHF, alpha, beta.
struct SetKeys {
    std::string_view vectors, window, energies, occupancies, symmetries;
};
// The rows must stay in the order of rhfSet, alphaSet and betaSet, and each name here must also
// stand in keyNames, or it would never be recorded.
constexpr std::array<SetKeys, 3> setKeys = {{
    {"EIGENVECTORS", "SET_OF_MOS", "EIGENVALUES", "MOLECULAR_ORBITAL_OCCUPANCIES", "M.O.SYMMETRY_LABELS"},
    {"ALPHA_EIGENVECTORS", "SET_OF_ALPHA_MOS", "ALPHA_EIGENVALUES", "ALPHA_MOLECULAR_ORBITAL_OCCUPANCIES",
     "ALPHA_M.O.SYMMETRY_LABELS"},
    {"BETA_EIGENVECTORS", "SET_OF_BETA_MOS", "BETA_EIGENVALUES", "BETA_MOLECULAR_ORBITAL_OCCUPANCIES",
     "BETA_M.O.SYMMETRY_LABELS"},
}};
constexpr std::size_t rhfSet = 0, alphaSet = 1, betaSet = 2;

// Gives keyNames.size() for a name that is not listed; callers must test for that before using the
// result as an index.
constexpr std::size_t keyIndex(std::string_view name)
{
    std::size_t i = 0;
    while (i < keyNames.size() && keyNames[i] != name)
        ++i;
    return i;
}

// Good for one call of read(), which moves the result out at the end.
class AuxReader : LineReader {
public:
    AuxReader(std::string_view text, const std::string& fileName) : LineReader(text, fileName) {}

    std::variant<MopacOrbitals, std::string> read();

private:
    void record(const AuxKey& key);
    const AuxKey* last(std::string_view name) const;

    template <typename Visit>
    bool walkWords(const AuxKey& key, std::size_t count, Visit&& visit) const;
    template <typename Take>
    bool readWords(const AuxKey& key, Take&& take);
    bool readReals(const AuxKey& key, std::vector<double>& values, bool coefficients = false);
    bool readIntegers(const AuxKey& key, std::vector<std::int64_t>& values);
    bool readCount(std::string_view name, std::optional<int>& count);

    bool readAtoms();
    bool readBasis();
    bool readSet(std::size_t setIndex, MopacOrbitals::OrbitalSet& set);

    // Slot i belongs to keyNames[i]; it is empty while that key has not been met.
    std::array<std::optional<AuxKey>, keyNames.size()> keys_;
    // The window (SET_OF_..._MOS) of each set as it stood at the set's last vectors.
    std::array<std::optional<AuxKey>, setKeys.size()> windows_;
    // Set after the first walk and before any array is read, because readWords uses it to tell a
    // cut file from a wrong count.
    bool complete_ = false; // the file reaches END OF MOPAC FILE
    MopacOrbitals result_;
};

// Overwriting the slot is what makes the last copy win. When a vectors key arrives, the window
// known at that moment is copied beside it. If a file has a window, its vectors and then another
// window with no vectors after it, the first window stays paired with those vectors, while keys_
// holds the second.
void AuxReader::record(const AuxKey& key)
{
    const std::size_t index = keyIndex(key.name);
    if (index == keyNames.size())
        return;
    keys_[index] = key;
    for (std::size_t set = 0; set < setKeys.size(); ++set)
        if (key.name == setKeys[set].vectors)
            windows_[set] = keys_[keyIndex(setKeys[set].window)];
}

// The pointer leads into keys_, so it holds until the key is recorded again; recording is over
// before read() makes its first lookup.
const AuxKey* AuxReader::last(std::string_view name) const
{
    const std::size_t index = keyIndex(name);
    return index < keys_.size() && keys_[index] ? &*keys_[index] : nullptr;
}

// Calls `visit(word, line)` for the words of an array: after '=' on the key
// line, then on the lines that follow, leaving out comment lines, a line at
// a time until `count` words are seen, a key line or the end. False when
// `visit` stopped the walk.
template <typename Visit>
bool AuxReader::walkWords(const AuxKey& key, std::size_t count, Visit&& visit) const
{
    // Counts every word visited, including one at which the visitor stops.
    std::size_t seen = 0;
    const auto visitWords = [&](std::string_view text, std::size_t line) {
        return forEachWord(text, [&](std::string_view word) {
            ++seen;
            return visit(word, line);
        });
    };
    if (!visitWords(key.value, key.line()))
        return false;
    // A copy of the cursor, so the same array can be walked more than once.
    LineCursor line = key.at;
    // The count is tested only between lines, so the rest of a line is still visited. With a count
    // of 4 and three words to a line, six words are seen, which is how readWords notices a
    // surplus. Whole lines after the count is reached are not looked at.
    for (++line; !line.atEnd() && seen < count; ++line) {
        std::string_view content = trimmed(line.line());
        if (content.substr(0, 1) == "#")
            continue;
        // The key test gets the raw line because it needs the leading blank that trimming removes.
        if (parseKeyLine(line) || content == "END OF MOPAC FILE" || content == "END OF MOPAC PROGRAM")
            break;
        if (!visitWords(content, line.number()))
            return false;
    }
    return true;
}

// Hands `take(word, line)` the words of an array, once the array is known to
// hold exactly the count in its brackets. Nothing is stored on the way.
template <typename Take>
bool AuxReader::readWords(const AuxKey& key, Take&& take)
{
    const std::string label(key.head);
    // Every word takes at least two characters of the text; a count beyond
    // that is a claim the file cannot keep.
    if (!key.count || *key.count < 0 || static_cast<std::uint64_t>(*key.count) > text_.size() / 2 + 1)
        return failAt(key.line(), label + " claims more values than this file can hold.");
    // The cast cannot wrap, since negative and oversized counts were refused just above.
    const std::size_t count = static_cast<std::size_t>(*key.count);
    std::size_t seen = 0;
    std::size_t lineBeyond = 0;
    // First pass: it only counts, so a wrong length is reported before the taker sees a single
    // word.
    walkWords(key, count, [&](std::string_view, std::size_t line) {
        // True exactly once, at the first surplus word. With a count of 4 that is the fifth word,
        // and its line is the one to name in the message.
        if (seen++ == count)
            lineBeyond = line;
        return true;
    });
    // Short of its count in a file that never reaches its closing line:
    // the array runs into the file's end, which is what the user must hear.
    if (seen < count && !complete_)
        return failWhole(fileName_ + " ends early, inside " + label + " (line " + std::to_string(key.line() + 1) +
                         "): it holds " + std::to_string(seen) + " of its " + std::to_string(count) + " values." +
                         cutFileAdvice);
    // Reached only when the closing line was found, so the shortage is a fault of this array and
    // not of a cut file.
    if (seen < count)
        return failAt(key.line(), label + " holds " + std::to_string(seen) + " of its " + std::to_string(count) +
                                      " values.");
    if (seen > count)
        return failAt(lineBeyond, label + " holds more values than its count.");
    // Second pass, over the same words. The count is now known to match, so the taker gets exactly
    // that many unless it stops early by returning false.
    return walkWords(key, count, take);
}

// Replaces the contents of `values`. After a failure the vector may hold the numbers read before
// the bad word, so use it only when the result is true. With `coefficients` set, each number must
// also pass checkCoefficient.
bool AuxReader::readReals(const AuxKey& key, std::vector<double>& values, bool coefficients)
{
    values.clear();
    return readWords(key, [&](std::string_view word, std::size_t line) {
        std::optional<double> value = parseFortranReal(word);
        if (!value)
            return failAt(line, "'" + std::string(word) + "' in " + std::string(key.name) + " is not a number.");
        if (coefficients && !checkCoefficient(*value, word, line))
            return false;
        values.push_back(*value);
        return true;
    });
}

// The counterpart of readReals for whole numbers, with the same rule that a failed read may leave
// part of the array behind.
bool AuxReader::readIntegers(const AuxKey& key, std::vector<std::int64_t>& values)
{
    values.clear();
    return readWords(key, [&](std::string_view word, std::size_t line) {
        std::optional<std::int64_t> value = parseFortranInteger(word);
        if (!value)
            return failAt(line, "'" + std::string(word) + "' in " + std::string(key.name) +
                                    " is not a whole number.");
        values.push_back(*value);
        return true;
    });
}

// A scalar count such as " NUM_ALPHA_ELECTRONS=18"; absent leaves it empty.
bool AuxReader::readCount(std::string_view name, std::optional<int>& count)
{
    const AuxKey* key = last(name);
    // A missing key is no failure: `count` stays as it was and the caller falls back on the
    // occupancies.
    if (!key)
        return true;
    std::array<std::string_view, 1> words;
    std::optional<std::int64_t> value =
        leadingWords(key->value, words) == 1 ? parseFortranInteger(words[0]) : std::nullopt;
    // The upper limit also keeps the value within the range of int for the cast below.
    if (!value || *value < 0 || *value > 10000000)
        return failAt(key->line(), std::string(name) + " is not a count.");
    count = static_cast<int>(*value);
    return true;
}

// Checks the shape only: "C" and "Cl" pass, "CL" and "c" do not, and no table of elements is
// consulted. The word must not be empty, as its first character is read at once.
bool isAuxElementSymbol(std::string_view s)
{
    return s.size() <= 2 && s[0] >= 'A' && s[0] <= 'Z' && (s.size() == 1 || (s[1] >= 'a' && s[1] <= 'z'));
}

// Fills result_.atoms by walking ATOM_EL twice, with the geometry read in between. It must run
// before readBasis, which checks its atom numbers against this list.
bool AuxReader::readAtoms()
{
    const AuxKey* elements = last("ATOM_EL");
    if (!elements)
        return fail("no ATOM_EL (the atoms) in this file.");
    // The symbols are checked first and kept only once the geometry holds
    // their coordinates, so that a long list alone takes no memory.
    std::size_t atomCount = 0;
    const bool symbolsRead = readWords(*elements, [&](std::string_view symbol, std::size_t line) {
        ++atomCount;
        return isAuxElementSymbol(symbol) ||
               failAt(line, "'" + std::string(symbol) + "' in ATOM_EL is not an element symbol.");
    });
    if (!symbolsRead)
        return false;
    if (atomCount == 0)
        return failAt(elements->line(), "ATOM_EL lists no atoms.");
    const AuxKey* geometry = last("ATOM_X_OPT");
    if (!geometry)
        return fail("no final geometry (ATOM_X_OPT) in this file; is it complete?");
    std::vector<double> xyz;
    if (!readReals(*geometry, xyz))
        return false;
    // Three coordinates to an atom: 12 symbols need ATOM_X_OPT to hold 36 numbers.
    if (xyz.size() != 3 * atomCount)
        return failAt(geometry->line(), "ATOM_X_OPT holds " + std::to_string(xyz.size()) + " coordinates for " +
                                            std::to_string(atomCount) + " atoms.");
    result_.atoms.reserve(atomCount);
    // The number of atoms already stored tells which coordinates come next: the third symbol finds
    // two atoms and takes xyz[6], xyz[7] and xyz[8].
    walkWords(*elements, atomCount, [&](std::string_view symbol, std::size_t) {
        const std::size_t a = result_.atoms.size();
        result_.atoms.push_back({std::string(symbol), xyz[3 * a], xyz[3 * a + 1], xyz[3 * a + 2]});
        return true;
    });
    return true;
}

// Reads the parallel arrays that describe the atomic orbitals, insists that they have equal
// length, then joins them entry by entry into result_.basis. Exponents and principal quantum
// numbers may be missing; their fields then keep their defaults. Needs the atoms from readAtoms.
bool AuxReader::readBasis()
{
    const AuxKey* atomIndex = last("AO_ATOMINDEX");
    const AuxKey* symType = last("ATOM_SYMTYPE");
    if (!atomIndex || !symType)
        return fail("no AO_ATOMINDEX and ATOM_SYMTYPE (the atomic orbitals) in this file.");
    std::vector<std::int64_t> atoms;
    if (!readIntegers(*atomIndex, atoms))
        return false;
    // Each type as its index in symTypes; symTypes.size() for a word that
    // names none, looked up again for the message if it is reached.
    std::vector<std::uint8_t> types;
    // An unknown word does not stop this pass; it is stored as 9, one past the last valid index,
    // which fits the byte.
    const bool typesRead = readWords(*symType, [&](std::string_view word, std::size_t) {
        std::size_t type = 0;
        while (type < symTypes.size() && symTypes[type] != word)
            ++type;
        types.push_back(static_cast<std::uint8_t>(type));
        return true;
    });
    if (!typesRead)
        return false;
    // Once this holds, the list is not empty and one index serves both arrays.
    if (atoms.empty() || types.size() != atoms.size())
        return failAt(symType->line(), "ATOM_SYMTYPE and AO_ATOMINDEX differ in length.");
    const std::size_t basisSize = atoms.size();

    std::vector<double> zetas;
    if (const AuxKey* key = last("AO_ZETA")) {
        if (!readReals(*key, zetas))
            return false;
        if (zetas.size() != basisSize)
            return failAt(key->line(), "AO_ZETA does not hold one exponent per atomic orbital.");
    }
    std::vector<std::int64_t> pqns;
    if (const AuxKey* key = last("ATOM_PQN")) {
        if (!readIntegers(*key, pqns))
            return false;
        if (pqns.size() != basisSize)
            return failAt(key->line(), "ATOM_PQN does not hold one number per atomic orbital.");
    }

    result_.basis.reserve(basisSize);
    // Starting at 1 also refuses 0 and negative numbers. Atom numbers may repeat or skip but not
    // fall back: 1, 1, 2 passes, while 1, 2, 1 fails at the third entry. The functions of one atom
    // therefore stand together in the basis.
    std::int64_t previousAtom = 1;
    for (std::size_t ao = 0; ao < basisSize; ++ao) {
        MopacOrbitals::BasisFunction function;
        if (atoms[ao] < previousAtom || atoms[ao] > static_cast<std::int64_t>(result_.atoms.size()))
            return failAt(atomIndex->line(), "AO_ATOMINDEX names atom " + std::to_string(atoms[ao]) +
                                                 " out of order.");
        previousAtom = atoms[ao];
        // The file counts atoms from 1, the basis from 0.
        function.atom = static_cast<int>(atoms[ao] - 1);
        // Only the index was stored, so the array is walked again up to this entry to recover the
        // word and its line for the message.
        if (types[ao] == symTypes.size()) {
            std::size_t index = 0;
            walkWords(*symType, basisSize, [&](std::string_view word, std::size_t line) {
                // Words before the wanted one are skipped; at the wanted one failAt gives false,
                // which ends the walk.
                if (index++ != ao)
                    return true;
                return failAt(line, "'" + std::string(word) + "' in ATOM_SYMTYPE is not an atomic orbital MOPAC uses.");
            });
            return false;
        }
        function.type = static_cast<AngularType>(types[ao]);
        if (!pqns.empty()) {
            if (pqns[ao] < 1 || pqns[ao] > 7)
                return failAt(last("ATOM_PQN")->line(), "ATOM_PQN holds " + std::to_string(pqns[ao]) +
                                                            ", not a principal quantum number.");
            function.principalQuantumNumber = static_cast<int>(pqns[ao]);
        }
        if (!zetas.empty())
            function.zetaPerBohr = zetas[ao];
        result_.basis.push_back(function);
    }
    // readSet takes this as the number of coefficients in each orbital.
    result_.orbitalCount = static_cast<int>(basisSize);
    return true;
}

// The orbitals of one set: rhfSet, alphaSet or betaSet.
bool AuxReader::readSet(std::size_t setIndex, MopacOrbitals::OrbitalSet& set)
{
    // Works out which orbitals the file holds, checks the vectors' count against that, and only
    // then reads the numbers. Needs orbitalCount from readBasis.
    const SetKeys& names = setKeys[setIndex];
    const std::string vectorsName(names.vectors);
    const AuxKey* vectors = last(vectorsName);
    if (!vectors)
        return fail("no " + vectorsName + " in this file; is it complete?");
    const std::int64_t basisSize = result_.orbitalCount;

    std::int64_t lo = 1;
    std::int64_t hi = 0;
    const std::string windowName(names.window);
    // Uses the window noted with the vectors and not the last one in the file, which may belong to
    // vectors that were never written.
    if (const std::optional<AuxKey>& window = windows_[setIndex]) {
        std::array<std::string_view, 2> words;
        const bool two = leadingWords(window->value, words) == 2;
        std::optional<std::int64_t> first = two ? parseFortranInteger(words[0]) : std::nullopt;
        std::optional<std::int64_t> lastOne = two ? parseFortranInteger(words[1]) : std::nullopt;
        // The window must lie within 1 to basisSize and may not run backwards, so at least one
        // orbital is left and both ends fit an int.
        if (!first || !lastOne || *first < 1 || *first > *lastOne || *lastOne > basisSize)
            return failAt(window->line(), windowName + " must name two orbitals from 1 to " +
                                              std::to_string(basisSize) + ".");
        lo = *first;
        hi = *lastOne;
    } else {
        hi = basisSize; // written without a window: every orbital
    }
    // Both ends are included: a window of 6 to 25 is 20 orbitals.
    const std::int64_t orbitals = hi - lo + 1;
    // With 20 orbitals and 45 atomic orbitals the brackets must say 900. This also refuses a
    // missing count and the -1 of an unreadable one.
    if (!vectors->count || *vectors->count != orbitals * basisSize)
        return failAt(vectors->line(), vectorsName + " should hold " + std::to_string(orbitals * basisSize) +
                                           " coefficients: " + std::to_string(orbitals) + " orbitals of " +
                                           std::to_string(basisSize) + " atomic orbitals.");
    if (!readReals(*vectors, set.coefficients, true))
        return false;
    set.firstOrbital = static_cast<int>(lo);
    set.lastOrbital = static_cast<int>(hi);

    // One value per orbital, where the file gives them.
    const auto readPerOrbital = [&](std::string_view name, std::vector<double>& values) {
        const AuxKey* key = last(name);
        if (!key)
            return true;
        if (!readReals(*key, values))
            return false;
        if (static_cast<std::int64_t>(values.size()) != orbitals)
            return failAt(key->line(), std::string(name) + " does not hold one value per orbital of " + windowName +
                                           ".");
        return true;
    };
    if (!readPerOrbital(names.energies, set.energies) || !readPerOrbital(names.occupancies, set.occupancies))
        return false;
    // The labels only caption: a list that does not hold one per orbital is
    // passed over rather than refusing the orbitals.
    if (const AuxKey* labels = last(names.symmetries)) {
        std::vector<std::string> words;
        // Asks for one word more than needed, so that a list that is too long ends up with the
        // wrong size and is dropped below. Each label is cut to 12 characters.
        walkWords(*labels, static_cast<std::size_t>(orbitals) + 1, [&](std::string_view word, std::size_t) {
            words.emplace_back(word.substr(0, 12));
            return words.size() <= static_cast<std::size_t>(orbitals);
        });
        if (static_cast<std::int64_t>(words.size()) == orbitals)
            set.symmetries = std::move(words);
    }
    return true;
}

// The highest orbital that holds at least one electron.
std::optional<int> highestOccupied(const MopacOrbitals::OrbitalSet& set)
{
    std::optional<int> homo;
    // The walk goes on to the end, so the last match wins even above emptier orbitals. The small
    // allowance lets a rounded 0.9999995 count as one electron. Index 2 in a set that starts at
    // orbital 6 gives 8. Without occupancies the result stays empty.
    for (std::size_t i = 0; i < set.occupancies.size(); ++i)
        if (set.occupancies[i] >= 1.0 - 1e-6)
            homo = set.firstOrbital + static_cast<int>(i);
    return homo;
}

std::variant<MopacOrbitals, std::string> AuxReader::read()
{
    // One walk over the file: the last of each key this reader needs, and
    // the line MOPAC closes the .aux with at the end of the run. A file cut
    // short may still hold every key this reader needs, the last number of
    // an array cut in two.
    bool complete = false;
    for (LineCursor line = firstLine(); !line.atEnd(); ++line) {
        if (std::optional<AuxKey> key = parseKeyLine(line))
            record(*key);
        // Once seen, the closing line stays seen, whatever follows it.
        complete = complete || trimmed(line.line()) == "END OF MOPAC FILE";
    }
    complete_ = complete;
    const std::string cut = "the file ends before END OF MOPAC FILE; is it complete?";

    result_.layout = MopacOrbitals::Layout::Aux;
    if (const AuxKey* method = last("METHOD"))
        result_.method = std::string(trimmed(method->value));
    if (const AuxKey* title = last("TITLE")) {
        std::string_view value = trimmed(title->value);
        // The length test keeps a lone quotation mark from being taken as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        result_.title = std::string(trimmed(value));
    }

    // Alpha vectors alone decide this. From here on a missing beta set is an error, and plain
    // EIGENVECTORS are ignored.
    result_.unrestricted = last("ALPHA_EIGENVECTORS") != nullptr;
    if (!result_.unrestricted && !last("EIGENVECTORS")) {
        // A cut file is named first, since the vectors may simply have been lost with its end;
        // advice to rerun with other keywords would mislead there.
        if (!complete)
            fail(cut);
        else if (last("MO_COEFFICIENTS") || last("MO_INDICES"))
            fail("this file was written with AUX(COMP), which keeps only the largest coefficients; "
                 "rerun MOPAC with AUX(MOS=99999) without COMP.");
        else
            fail("no molecular orbitals in this file; rerun MOPAC with AUX(MOS=99999) "
                 "(and without XW).");
        return error_;
    }
    // The order matters: each step checks its input against what the one before stored.
    if (!readAtoms() || !readBasis())
        return error_;
    if (result_.unrestricted) {
        if (!readSet(alphaSet, result_.alpha) || !readSet(betaSet, result_.beta))
            return error_;
        std::optional<int> alphaElectrons, betaElectrons;
        if (!readCount("NUM_ALPHA_ELECTRONS", alphaElectrons) || !readCount("NUM_BETA_ELECTRONS", betaElectrons))
            return error_;
        // Orbitals count from 1 and are filled from the bottom, so the number of electrons is also
        // the number of the highest occupied orbital: 18 electrons give orbital 18. The
        // occupancies decide only where the count is missing.
        result_.alpha.homo = alphaElectrons ? alphaElectrons : highestOccupied(result_.alpha);
        result_.beta.homo = betaElectrons ? betaElectrons : highestOccupied(result_.beta);
    } else {
        // The restricted set is stored in `alpha`; `beta` stays untouched.
        if (!readSet(rhfSet, result_.alpha))
            return error_;
        result_.alpha.homo = highestOccupied(result_.alpha);
    }
    // Tested last, so that a more exact message about a broken array comes first. Even when every
    // array had its full count, a file without its closing line is refused, because its last
    // number may have lost digits.
    if (!complete) {
        fail(cut);
        return error_;
    }
    // The explicit move is needed because result_ is a member, which a plain return would copy.
    return std::move(result_);
}

} // namespace

std::variant<MopacOrbitals, std::string> readMopacAux(std::string_view text, const std::string& fileName)
{
    return AuxReader(text, fileName).read();
}

} // namespace orbiscribe
