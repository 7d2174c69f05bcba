/*
 * Looks up the printed energy of one orbital. A document of the classic layout is scanned as text,
 * heading by heading, and a later match replaces an earlier one; any other needs the gathered
 * MOPAC orbitals, whose energies are indexed from the first orbital held. A read error, an orbital
 * not found or lists that disagree in length give nothing.
 */
#include "inputs/OrbitalEnergies.h"

#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {

namespace {

// The numbers of a line, if the whole line is numbers.
std::vector<double> numbersOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> numbers;
    for (std::string word; in >> word;) {
        std::size_t used = 0;
        try {
            numbers.push_back(std::stod(word, &used));
        } catch (const std::exception&) {
            return {};
        }
        // stod stops at the first character it cannot use, so "1.5x" leaves used at 3 of 4 and the
        // whole line is refused.
        if (used != word.size())
            return {};
    }
    return numbers;
}

std::optional<double> classicEnergy(const std::string& text, int mo)
{
    std::istringstream in(text);
    std::optional<double> found;
    for (std::string line; std::getline(in, line);) {
        const std::size_t heading = line.find("ROOT NO.");
        if (heading == std::string::npos)
            continue;
        const std::vector<double> roots = numbersOf(line.substr(heading + 8));
        std::string next;
        while (std::getline(in, next) && next.find_first_not_of(" \t\r") == std::string::npos) {
        }
        const std::vector<double> energies = numbersOf(next);
        if (roots.empty() || energies.size() != roots.size())
            continue;
        for (std::size_t k = 0; k < roots.size(); ++k)
            if (roots[k] == mo)
                found = energies[k];
    }
    return found;
}

} // namespace

std::optional<double> orbitalEnergy(const InputDocument& document, int mo, Spin spin)
{
    if (!document.readError.empty())
        return std::nullopt;
    if (document.layout == InputLayout::Classic)
        return classicEnergy(document.text, mo);
    if (!document.modern)
        return std::nullopt;
    const MopacOrbitals::OrbitalSet& set =
        spin == Spin::Beta && document.modern->unrestricted ? document.modern->beta : document.modern->alpha;
    // For orbitals 5 to 12 there must be 12 - 5 + 1 = 8 energies; orbital 7 is then entry 2.
    if (!set.holds(mo) || set.energies.size() != static_cast<std::size_t>(set.lastOrbital - set.firstOrbital + 1))
        return std::nullopt;
    return set.energies[static_cast<std::size_t>(mo - set.firstOrbital)];
}

} // namespace orbiscribe
