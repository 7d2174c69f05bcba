#include "viewer/OrbitalTable.h"

#include "inputs/OrbitalFacts.h"
#include "orbital/GaussianShells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace orbiscribe {
namespace {

std::vector<std::string> wordsOf(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

template <class Number>
std::optional<Number> numberOf(const std::string& word)
{
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

void addSet(OrbitalTable& table, const MopacOrbitals::OrbitalSet& set, Spin spin, bool unrestricted)
{
    for (int mo = set.firstOrbital; mo <= set.lastOrbital; ++mo) {
        const auto index = static_cast<std::size_t>(mo - set.firstOrbital);
        OrbitalEntry entry;
        entry.number = mo;
        entry.spin = spin;
        entry.unrestricted = unrestricted;
        if (set.homo)
            entry.label = frontierLabel(mo, *set.homo);
        if (index < set.energies.size())
            entry.energyEv = set.energies[index];
        if (index < set.occupancies.size())
            entry.occupation = set.occupancies[index];
        else if (set.homo)
            entry.occupation = mo <= *set.homo ? (unrestricted ? 1.0 : 2.0) : 0.0;
        table.entries.push_back(std::move(entry));
    }
}

// The classic layout: every "ROOT NO." line after the second EIGENVECTORS
// numbers up to six orbitals, and the next line that is not blank gives
// their eigenvalues.
void addClassic(OrbitalTable& table, const InputDocument& document)
{
    const std::string& text = document.text;
    std::size_t start = text.find("EIGENVECTORS");
    if (start != std::string::npos)
        start = text.find("EIGENVECTORS", start + 1);
    if (start == std::string::npos)
        return;
    std::istringstream filled(text);
    const std::optional<int> levels = findFilledLevels(filled);
    std::vector<OrbitalEntry> found;
    std::size_t at = start;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t root = line.find("ROOT NO.");
        if (root == std::string_view::npos)
            continue;
        std::vector<int> numbers;
        for (const std::string& word : wordsOf(line.substr(root + 8))) {
            if (const auto n = numberOf<int>(word); n && *n >= 1)
                numbers.push_back(*n);
        }
        std::vector<std::string> energies;
        while (at < text.size() && energies.empty()) {
            std::size_t next = text.find('\n', at);
            if (next == std::string::npos)
                next = text.size();
            energies = wordsOf(std::string_view(text.data() + at, next - at));
            at = next + 1;
        }
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            OrbitalEntry entry;
            entry.number = numbers[k];
            if (levels)
                entry.label = frontierLabel(entry.number, std::max(*levels, 1));
            if (energies.size() == numbers.size())
                entry.energyEv = numberOf<double>(energies[k]);
            if (levels)
                entry.occupation = entry.number <= std::max(*levels, 1) ? 2.0 : 0.0;
            found.push_back(std::move(entry));
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.number == b.number; }),
                found.end());
    table.entries = std::move(found);
}

// A Molden file or formatted checkpoint: every orbital of each set, from 1;
// a cube: the orbitals it samples (or its one field, as orbital 1).
void addGaussian(OrbitalTable& table, const GaussianOrbitals& file)
{
    if (file.volume) {
        std::vector<int> numbers = file.volume->orbitalNumbers;
        if (numbers.empty())
            numbers.push_back(1);
        for (int number : numbers) {
            OrbitalEntry entry;
            entry.number = number;
            table.entries.push_back(std::move(entry));
        }
        return;
    }
    const auto addSet = [&table, &file](Spin spin) {
        const GaussianOrbitals::OrbitalSet& set = file.set(spin);
        for (std::size_t index = 0; index < set.orbitals.size(); ++index) {
            const GaussianOrbitals::Orbital& orbital = set.orbitals[index];
            OrbitalEntry entry;
            entry.number = static_cast<int>(index) + 1;
            entry.spin = spin;
            entry.unrestricted = file.unrestricted;
            if (set.homo)
                entry.label = frontierLabel(entry.number, *set.homo);
            if (orbital.energyHartree)
                entry.energyEv = *orbital.energyHartree * hartreeEv;
            if (orbital.occupation)
                entry.occupation = orbital.occupation;
            else if (set.homo)
                entry.occupation = entry.number <= *set.homo ? (file.unrestricted ? 1.0 : 2.0) : 0.0;
            table.entries.push_back(std::move(entry));
        }
    };
    addSet(Spin::Alpha);
    if (file.unrestricted)
        addSet(Spin::Beta);
}

} // namespace

OrbitalTable listOrbitals(const InputDocument& document)
{
    OrbitalTable table;
    if (document.gaussian) {
        addGaussian(table, *document.gaussian);
        return table;
    }
    if (document.modern) {
        const MopacOrbitals& orbitals = *document.modern;
        addSet(table, orbitals.alpha, Spin::Alpha, orbitals.unrestricted);
        if (orbitals.unrestricted)
            addSet(table, orbitals.beta, Spin::Beta, true);
        return table;
    }
    if (document.readError.empty() && document.parseError.empty())
        addClassic(table, document);
    return table;
}

int OrbitalTable::homoRow() const
{
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].label == "HOMO")
            return static_cast<int>(row);
    }
    return entries.empty() ? -1 : 0;
}

int OrbitalTable::rowOf(int number, Spin spin) const
{
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].number == number && entries[row].spin == spin)
            return static_cast<int>(row);
    }
    return -1;
}

std::optional<double> OrbitalTable::gapEv(Spin spin) const
{
    std::optional<double> homo;
    std::optional<double> lumo;
    for (const OrbitalEntry& entry : entries) {
        if (entry.spin != spin)
            continue;
        if (entry.label == "HOMO")
            homo = entry.energyEv;
        else if (entry.label == "LUMO")
            lumo = entry.energyEv;
    }
    if (homo && lumo)
        return *lumo - *homo;
    return std::nullopt;
}

std::string entryTitle(const OrbitalEntry& entry)
{
    std::string title = entry.label.empty() ? "MO " + std::to_string(entry.number)
                                            : entry.label + "  (MO " + std::to_string(entry.number) + ")";
    if (entry.energyEv) {
        char energy[48];
        std::snprintf(energy, sizeof energy, "  %.3f eV", *entry.energyEv);
        title += energy;
    }
    if (entry.unrestricted)
        title += entry.spin == Spin::Beta ? "  beta" : "  alpha";
    return title;
}

} // namespace orbiscribe
