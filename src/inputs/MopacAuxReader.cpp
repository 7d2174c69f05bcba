#include "inputs/MopacAuxReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace orbiscribe {

namespace {

bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// One key line: " ATOM_X_OPT:ANGSTROMS[036]=", " SET_OF_MOS=       6      25".
struct AuxKey {
    std::string_view name;
    std::string_view head;             // as written before '=': "EIGENVECTORS[0900]"
    std::optional<std::int64_t> count; // arrays only
    std::string_view value;            // the text after '='
    std::size_t line = 0;
};

std::optional<AuxKey> parseKeyLine(std::string_view line, std::size_t index)
{
    if (line.size() < 3 || line[0] != ' ' || !(line[1] >= 'A' && line[1] <= 'Z'))
        return std::nullopt;
    std::size_t i = 1;
    while (i < line.size() && isKeyCharacter(line[i]))
        ++i;
    AuxKey key;
    key.name = line.substr(1, i - 1);
    key.line = index;
    if (i < line.size() && line[i] == ':') { // units, which may hold blanks
        while (i < line.size() && line[i] != '[' && line[i] != '=')
            ++i;
    }
    if (i < line.size() && line[i] == '[') {
        std::size_t close = line.find(']', i);
        if (close == std::string_view::npos)
            return std::nullopt;
        key.count = parseFortranInteger(line.substr(i + 1, close - i - 1));
        if (!key.count)
            key.count = -1; // checked where the array is read
        i = close + 1;
    }
    if (i >= line.size() || line[i] != '=')
        return std::nullopt;
    key.head = line.substr(1, i - 1);
    key.value = line.substr(i + 1);
    return key;
}

constexpr std::array<std::string_view, 9> symTypes = {"S", "PX", "PY", "PZ", "X2", "XZ", "Z2", "YZ", "XY"};

struct Word {
    std::string_view text;
    std::size_t line = 0;
};

class AuxReader {
public:
    AuxReader(std::string_view text, const std::string& fileName)
        : text_(text), lines_(splitLines(text)), fileName_(fileName)
    {
    }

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

    const AuxKey* last(std::string_view name, std::size_t before = static_cast<std::size_t>(-1)) const;
    bool readWords(const AuxKey& key, std::vector<Word>& words);
    bool readReals(const AuxKey& key, std::vector<double>& values);
    bool readIntegers(const AuxKey& key, std::vector<std::int64_t>& values);
    bool readCount(std::string_view name, std::optional<int>& count);

    bool readAtoms();
    bool readBasis();
    bool readSet(std::string_view prefix, MopacOrbitals::OrbitalSet& set);

    std::string_view text_;
    std::vector<std::string_view> lines_;
    const std::string& fileName_;
    std::string error_;
    std::vector<AuxKey> keys_;
    MopacOrbitals result_;
};

const AuxKey* AuxReader::last(std::string_view name, std::size_t before) const
{
    const AuxKey* found = nullptr;
    for (const AuxKey& key : keys_)
        if (key.name == name && key.line < before)
            found = &key;
    return found;
}

// The words of an array: after '=' on the key line, then on the lines that
// follow, leaving out comment lines, up to the count in brackets.
bool AuxReader::readWords(const AuxKey& key, std::vector<Word>& words)
{
    const std::string label(key.head);
    // Every word takes at least two characters of the text; a count beyond
    // that is a claim the file cannot keep.
    if (!key.count || *key.count < 0 || static_cast<std::uint64_t>(*key.count) > text_.size() / 2 + 1)
        return failAt(key.line, label + " claims more values than this file can hold.");
    const std::size_t count = static_cast<std::size_t>(*key.count);
    words.clear();
    for (std::string_view word : splitWords(key.value))
        words.push_back({word, key.line});
    for (std::size_t i = key.line + 1; i < lines_.size() && words.size() < count; ++i) {
        std::string_view content = trimmed(lines_[i]);
        if (content.substr(0, 1) == "#")
            continue;
        if (parseKeyLine(lines_[i], i) || content == "END OF MOPAC FILE" || content == "END OF MOPAC PROGRAM")
            break;
        for (std::string_view word : splitWords(content))
            words.push_back({word, i});
    }
    if (words.size() < count)
        return failAt(key.line, label + " holds " + std::to_string(words.size()) + " of its " +
                                    std::to_string(count) + " values.");
    if (words.size() > count)
        return failAt(words[count].line, label + " holds more values than its count.");
    return true;
}

bool AuxReader::readReals(const AuxKey& key, std::vector<double>& values)
{
    std::vector<Word> words;
    if (!readWords(key, words))
        return false;
    values.clear();
    for (const Word& word : words) {
        std::optional<double> value = parseFortranReal(word.text);
        if (!value)
            return failAt(word.line, "'" + std::string(word.text) + "' in " + std::string(key.name) +
                                         " is not a number.");
        values.push_back(*value);
    }
    return true;
}

bool AuxReader::readIntegers(const AuxKey& key, std::vector<std::int64_t>& values)
{
    std::vector<Word> words;
    if (!readWords(key, words))
        return false;
    values.clear();
    for (const Word& word : words) {
        std::optional<std::int64_t> value = parseFortranInteger(word.text);
        if (!value)
            return failAt(word.line, "'" + std::string(word.text) + "' in " + std::string(key.name) +
                                         " is not a whole number.");
        values.push_back(*value);
    }
    return true;
}

// A scalar count such as " NUM_ALPHA_ELECTRONS=18"; absent leaves it empty.
bool AuxReader::readCount(std::string_view name, std::optional<int>& count)
{
    const AuxKey* key = last(name);
    if (!key)
        return true;
    std::vector<std::string_view> words = splitWords(key->value);
    std::optional<std::int64_t> value = words.size() == 1 ? parseFortranInteger(words[0]) : std::nullopt;
    if (!value || *value < 0 || *value > 10000000)
        return failAt(key->line, std::string(name) + " is not a count.");
    count = static_cast<int>(*value);
    return true;
}

bool AuxReader::readAtoms()
{
    const AuxKey* elements = last("ATOM_EL");
    if (!elements)
        return fail("no ATOM_EL (the atoms) in this file.");
    std::vector<Word> symbols;
    if (!readWords(*elements, symbols))
        return false;
    if (symbols.empty())
        return failAt(elements->line, "ATOM_EL lists no atoms.");
    for (const Word& symbol : symbols) {
        std::string_view s = symbol.text;
        if (s.size() > 2 || !(s[0] >= 'A' && s[0] <= 'Z') || (s.size() == 2 && !(s[1] >= 'a' && s[1] <= 'z')))
            return failAt(symbol.line, "'" + std::string(s) + "' in ATOM_EL is not an element symbol.");
        result_.atoms.push_back({std::string(s), 0.0, 0.0, 0.0});
    }
    const AuxKey* geometry = last("ATOM_X_OPT");
    if (!geometry)
        return fail("no final geometry (ATOM_X_OPT) in this file; is it complete?");
    std::vector<double> xyz;
    if (!readReals(*geometry, xyz))
        return false;
    if (xyz.size() != 3 * result_.atoms.size())
        return failAt(geometry->line, "ATOM_X_OPT holds " + std::to_string(xyz.size()) + " coordinates for " +
                                          std::to_string(result_.atoms.size()) + " atoms.");
    for (std::size_t a = 0; a < result_.atoms.size(); ++a) {
        result_.atoms[a].x = xyz[3 * a];
        result_.atoms[a].y = xyz[3 * a + 1];
        result_.atoms[a].z = xyz[3 * a + 2];
    }
    return true;
}

bool AuxReader::readBasis()
{
    const AuxKey* atomIndex = last("AO_ATOMINDEX");
    const AuxKey* symType = last("ATOM_SYMTYPE");
    if (!atomIndex || !symType)
        return fail("no AO_ATOMINDEX and ATOM_SYMTYPE (the atomic orbitals) in this file.");
    std::vector<std::int64_t> atoms;
    if (!readIntegers(*atomIndex, atoms))
        return false;
    std::vector<Word> types;
    if (!readWords(*symType, types))
        return false;
    if (atoms.empty() || types.size() != atoms.size())
        return failAt(symType->line, "ATOM_SYMTYPE and AO_ATOMINDEX differ in length.");
    const std::size_t basisSize = atoms.size();

    std::vector<double> zetas;
    if (const AuxKey* key = last("AO_ZETA")) {
        if (!readReals(*key, zetas))
            return false;
        if (zetas.size() != basisSize)
            return failAt(key->line, "AO_ZETA does not hold one exponent per atomic orbital.");
    }
    std::vector<std::int64_t> pqns;
    if (const AuxKey* key = last("ATOM_PQN")) {
        if (!readIntegers(*key, pqns))
            return false;
        if (pqns.size() != basisSize)
            return failAt(key->line, "ATOM_PQN does not hold one number per atomic orbital.");
    }

    std::int64_t previousAtom = 1;
    for (std::size_t ao = 0; ao < basisSize; ++ao) {
        MopacOrbitals::BasisFunction function;
        if (atoms[ao] < previousAtom || atoms[ao] > static_cast<std::int64_t>(result_.atoms.size()))
            return failAt(atomIndex->line, "AO_ATOMINDEX names atom " + std::to_string(atoms[ao]) + " out of order.");
        previousAtom = atoms[ao];
        function.atom = static_cast<int>(atoms[ao] - 1);
        std::size_t type = 0;
        while (type < symTypes.size() && symTypes[type] != types[ao].text)
            ++type;
        if (type == symTypes.size())
            return failAt(types[ao].line, "'" + std::string(types[ao].text) +
                                              "' in ATOM_SYMTYPE is not an atomic orbital MOPAC uses.");
        function.type = static_cast<AngularType>(type);
        if (!pqns.empty()) {
            if (pqns[ao] < 1 || pqns[ao] > 7)
                return failAt(last("ATOM_PQN")->line, "ATOM_PQN holds " + std::to_string(pqns[ao]) +
                                                          ", not a principal quantum number.");
            function.principalQuantumNumber = static_cast<int>(pqns[ao]);
        }
        if (!zetas.empty())
            function.zetaPerBohr = zetas[ao];
        result_.basis.push_back(function);
    }
    result_.orbitalCount = static_cast<int>(basisSize);
    return true;
}

// The orbitals of one set; prefix "" (RHF), "ALPHA_" or "BETA_".
bool AuxReader::readSet(std::string_view prefix, MopacOrbitals::OrbitalSet& set)
{
    const std::string p(prefix);
    const std::string vectorsName = p + "EIGENVECTORS";
    const AuxKey* vectors = last(vectorsName);
    if (!vectors)
        return fail("no " + vectorsName + " in this file; is it complete?");
    const std::int64_t basisSize = result_.orbitalCount;

    std::int64_t lo = 1;
    std::int64_t hi = 0;
    const std::string windowName = p.empty() ? "SET_OF_MOS" : "SET_OF_" + p + "MOS";
    if (const AuxKey* window = last(windowName, vectors->line)) {
        std::vector<std::string_view> words = splitWords(window->value);
        std::optional<std::int64_t> first = words.size() == 2 ? parseFortranInteger(words[0]) : std::nullopt;
        std::optional<std::int64_t> lastOne = words.size() == 2 ? parseFortranInteger(words[1]) : std::nullopt;
        if (!first || !lastOne || *first < 1 || *first > *lastOne || *lastOne > basisSize)
            return failAt(window->line, windowName + " must name two orbitals from 1 to " +
                                            std::to_string(basisSize) + ".");
        lo = *first;
        hi = *lastOne;
    } else {
        hi = basisSize; // written without a window: every orbital
    }
    const std::int64_t orbitals = hi - lo + 1;
    if (!vectors->count || *vectors->count != orbitals * basisSize)
        return failAt(vectors->line, vectorsName + " should hold " + std::to_string(orbitals * basisSize) +
                                         " coefficients: " + std::to_string(orbitals) + " orbitals of " +
                                         std::to_string(basisSize) + " atomic orbitals.");
    if (!readReals(*vectors, set.coefficients))
        return false;
    set.firstOrbital = static_cast<int>(lo);
    set.lastOrbital = static_cast<int>(hi);

    for (auto [name, target] : {std::pair{p + "EIGENVALUES", &set.energies},
                                std::pair{p + "MOLECULAR_ORBITAL_OCCUPANCIES", &set.occupancies}}) {
        const AuxKey* key = last(name);
        if (!key)
            continue;
        if (!readReals(*key, *target))
            return false;
        if (static_cast<std::int64_t>(target->size()) != orbitals)
            return failAt(key->line, name + " does not hold one value per orbital of " + windowName + ".");
    }
    return true;
}

// The highest orbital that holds at least one electron.
std::optional<int> highestOccupied(const MopacOrbitals::OrbitalSet& set)
{
    std::optional<int> homo;
    for (std::size_t i = 0; i < set.occupancies.size(); ++i)
        if (set.occupancies[i] >= 1.0 - 1e-6)
            homo = set.firstOrbital + static_cast<int>(i);
    return homo;
}

std::variant<MopacOrbitals, std::string> AuxReader::read()
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (std::optional<AuxKey> key = parseKeyLine(lines_[i], i))
            keys_.push_back(*key);

    // MOPAC writes the .aux at the end of the run and closes it with this
    // line. A file cut short may still hold every key this reader needs, the
    // last number of an array cut in two.
    bool complete = false;
    for (std::string_view line : lines_)
        complete = complete || trimmed(line) == "END OF MOPAC FILE";
    const std::string cut = "the file ends before END OF MOPAC FILE; is it complete?";

    result_.layout = MopacOrbitals::Layout::Aux;
    if (const AuxKey* method = last("METHOD"))
        result_.method = std::string(trimmed(method->value));
    if (const AuxKey* title = last("TITLE")) {
        std::string_view value = trimmed(title->value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        result_.title = std::string(trimmed(value));
    }

    result_.unrestricted = last("ALPHA_EIGENVECTORS") != nullptr;
    if (!result_.unrestricted && !last("EIGENVECTORS")) {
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
    if (!readAtoms() || !readBasis())
        return error_;
    if (result_.unrestricted) {
        if (!readSet("ALPHA_", result_.alpha) || !readSet("BETA_", result_.beta))
            return error_;
        std::optional<int> alphaElectrons, betaElectrons;
        if (!readCount("NUM_ALPHA_ELECTRONS", alphaElectrons) || !readCount("NUM_BETA_ELECTRONS", betaElectrons))
            return error_;
        result_.alpha.homo = alphaElectrons ? alphaElectrons : highestOccupied(result_.alpha);
        result_.beta.homo = betaElectrons ? betaElectrons : highestOccupied(result_.beta);
    } else {
        if (!readSet("", result_.alpha))
            return error_;
        result_.alpha.homo = highestOccupied(result_.alpha);
    }
    if (!complete) {
        fail(cut);
        return error_;
    }
    return std::move(result_);
}

} // namespace

std::variant<MopacOrbitals, std::string> readMopacAux(std::string_view text, const std::string& fileName)
{
    return AuxReader(text, fileName).read();
}

} // namespace orbiscribe
