/*
 * Gathers label, energy, occupation, method and symmetry of one orbital from whichever form the
 * document holds: Gaussian orbitals first, then MOPAC orbitals, else the classic text. The first
 * two index lists already read, while the classic path walks the text again on each call. A label
 * needs a known HOMO, and for the first two forms the occupation is set before it, since it can
 * turn the label into SOMO. What a source does not tell stays empty.
 */
#include "inputs/OrbitalFacts.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

namespace orbiscribe {

namespace {

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The word must be used up to its end: "12" gives 12, while "12a" and an empty word give nothing.
template <class Number>
std::optional<Number> numberOf(const std::string& word)
{
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

} // namespace

std::vector<ClassicLevel> classicLevels(const std::string& text)
{
    std::vector<ClassicLevel> levels;
    std::size_t start = text.find("EIGENVECTORS");
    if (start != std::string::npos)
        start = text.find("EIGENVECTORS", start + 1);
    // With fewer than two EIGENVECTORS in the text the search ends at npos, and the list stays
    // empty.
    if (start == std::string::npos)
        return levels;
    std::istringstream in(text.substr(start));
    for (std::string line; std::getline(in, line);) {
        const std::size_t root = line.find("ROOT NO.");
        if (root == std::string::npos)
            continue;
        const std::vector<std::string> numbers = wordsOf(line.substr(root + 8));
        std::vector<std::string> energies;
        // Blank lines give no words, so the loop runs on to the first line with words or to the
        // end of the text.
        for (std::string next; energies.empty() && std::getline(in, next);)
            energies = wordsOf(next);
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::optional<int> number = numberOf<int>(numbers[k]);
            if (!number || *number < 1)
                continue;
            const bool seen = std::any_of(levels.begin(), levels.end(),
                                          [&](const ClassicLevel& level) { return level.number == *number; });
            if (seen)
                continue; // the first printing counts
            ClassicLevel level{*number, std::nullopt};
            // Energies pair with orbitals by position, so a line with another count of words gives
            // none: seven words under eight numbers do not tell which is absent. The orbital is
            // listed all the same.
            if (energies.size() == numbers.size())
                level.energyEv = numberOf<double>(energies[k]);
            levels.push_back(level);
        }
    }
    return levels;
}

namespace {

// The eigenvalue of orbital `moNumber` in the classic layout, if printed.
std::optional<double> classicEnergy(const std::string& text, int moNumber)
{
    // classicLevels lists a number once, so the first match decides, even when it has no energy.
    for (const ClassicLevel& level : classicLevels(text)) {
        if (level.number == moNumber)
            return level.energyEv;
    }
    return std::nullopt;
}

// Only the first line with CALCULATION RESULTS counts: "PM3 CALCULATION RESULTS" has three words
// and gives "PM3"; any other word count gives an empty name.
std::string classicMethod(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("CALCULATION RESULTS") == std::string::npos)
            continue;
        const std::vector<std::string> words = wordsOf(line);
        return words.size() == 3 ? words.front() : std::string();
    }
    return {};
}

// The irrep of a MOPAC label: "b1" of "2b1".
std::string_view irrepOf(std::string_view label)
{
    // For an empty label or one of digits alone the search gives npos, on which substr would
    // throw; min turns it into the length, which yields an empty irrep.
    return label.substr(std::min(label.find_first_not_of("0123456789"), label.size()));
}

// Orbital `index`'s label, unless it tells nothing: MOPAC could assign none
// ("????"), or the whole set is of one irrep (C1, every orbital "A"), as for
// the files that print bare irreps.
std::string mopacSymmetry(const std::vector<std::string>& labels, std::size_t index)
{
    const std::string_view irrep = irrepOf(labels[index]);
    if (irrep.empty() || irrep.find('?') != std::string_view::npos)
        return {};
    // Irreps are compared without their numbers: "1a" and "2a" count as one and give nothing,
    // while "1a1" beside "2b1" keeps the full label.
    const bool oneIrrep = std::all_of(labels.begin(), labels.end(),
                                      [&](const std::string& other) { return irrepOf(other) == irrep; });
    return oneIrrep ? std::string() : labels[index];
}

} // namespace

// With homo 10, orbital 8 is HOMO-2, 11 is LUMO and 13 is LUMO+2.
std::string frontierLabel(int moNumber, int homo)
{
    if (moNumber <= homo)
        return moNumber == homo ? "HOMO" : "HOMO-" + std::to_string(homo - moNumber);
    return moNumber == homo + 1 ? "LUMO" : "LUMO+" + std::to_string(moNumber - homo - 1);
}

// In a restricted set an occupation from 0.5 to 1.5 marks a singly occupied level, wherever it
// stands relative to homo. Unrestricted sets skip this, as one electron is a full orbital there.
std::string occupiedLabel(int moNumber, int homo, std::optional<double> occupation, bool restricted)
{
    if (restricted && occupation && *occupation >= 0.5 && *occupation <= 1.5)
        return "SOMO";
    return frontierLabel(moNumber, homo);
}

bool isHighestOccupied(const std::string& label) { return label == "HOMO" || label == "SOMO"; }

// Prefers the occupancy read for the orbital and otherwise derives one from the HOMO. With homo 10
// and openLevels 2 in a restricted run, orbital 11 gets 0, orbitals 10 and 9 get 1 and orbital 8
// gets 2; in an unrestricted run the filled ones get 1.
std::optional<double> mopacOccupation(const MopacOrbitals::OrbitalSet& set, int moNumber, bool unrestricted)
{
    if (set.holds(moNumber) && static_cast<std::size_t>(moNumber - set.firstOrbital) < set.occupancies.size())
        return set.occupancies[static_cast<std::size_t>(moNumber - set.firstOrbital)];
    if (!set.homo)
        return std::nullopt;
    if (moNumber > *set.homo)
        return 0.0;
    if (unrestricted || moNumber > *set.homo - set.openLevels)
        return 1.0;
    return 2.0;
}

OrbitalFacts orbitalFacts(const InputDocument& document, int moNumber, Spin spin)
{
    OrbitalFacts facts;
    if (document.gaussian) {
        const GaussianOrbitals& file = *document.gaussian;
        if (file.volume)
            return facts;
        const GaussianOrbitals::OrbitalSet& set = file.set(spin);
        if (moNumber >= 1 && moNumber <= static_cast<int>(set.orbitals.size())) {
            const GaussianOrbitals::Orbital& orbital = set.orbitals[static_cast<std::size_t>(moNumber - 1)];
            if (orbital.energyHartree)
                facts.energyEv = *orbital.energyHartree * hartreeEv;
            facts.occupation = orbital.occupation;
        }
        if (set.homo)
            facts.label = occupiedLabel(moNumber, *set.homo, facts.occupation, !file.unrestricted);
        if (moNumber >= 1 && moNumber <= static_cast<int>(set.orbitals.size())) {
            const GaussianOrbitals::Orbital& orbital = set.orbitals[static_cast<std::size_t>(moNumber - 1)];
            // A set whose orbitals all carry one label (a run without symmetry,
            // C1: every orbital "A") tells nothing by it.
            const bool oneLabel = std::all_of(set.orbitals.begin(), set.orbitals.end(),
                                              [&](const auto& other) { return other.symmetry == orbital.symmetry; });
            if (!oneLabel)
                facts.symmetry = orbital.symmetry;
        }
        return facts;
    }
    if (document.modern) {
        const MopacOrbitals& orbitals = *document.modern;
        const MopacOrbitals::OrbitalSet& set =
            orbitals.unrestricted && spin == Spin::Beta ? orbitals.beta : orbitals.alpha;
        facts.method = orbitals.method;
        facts.occupation = mopacOccupation(set, moNumber, orbitals.unrestricted);
        if (set.homo)
            facts.label = occupiedLabel(moNumber, *set.homo, facts.occupation, !orbitals.unrestricted);
        if (set.holds(moNumber) && static_cast<std::size_t>(moNumber - set.firstOrbital) < set.energies.size())
            facts.energyEv = set.energies[static_cast<std::size_t>(moNumber - set.firstOrbital)];
        if (set.holds(moNumber) && static_cast<std::size_t>(moNumber - set.firstOrbital) < set.symmetries.size())
            facts.symmetry = mopacSymmetry(set.symmetries, static_cast<std::size_t>(moNumber - set.firstOrbital));
        return facts;
    }
    std::istringstream text(document.text);
    if (const std::optional<int> filled = findFilledLevels(text)) {
        // A count below 1 is raised to 1, so orbital 1 is then the HOMO with two electrons. Label
        // and occupation share this bound and so agree.
        facts.label = frontierLabel(moNumber, std::max(*filled, 1));
        facts.occupation = moNumber <= std::max(*filled, 1) ? 2.0 : 0.0;
    }
    facts.energyEv = classicEnergy(document.text, moNumber);
    facts.method = classicMethod(document.text);
    return facts;
}

} // namespace orbiscribe
