/*
 * Builds the list of orbitals the viewer shows, whichever kind of input was read, and answers
 * questions about that list. listOrbitals() picks one source: a Gaussian-type file first, then a
 * modern MOPAC result, then the classic printed text. Each source fills the same entries and
 * leaves out what it cannot tell, so energy, occupation and label may be missing. The lookups that
 * follow find the frontier orbitals by their label alone, which makes the labels set here the link
 * between the two halves.
 */
#include "viewer/OrbitalTable.h"

#include "inputs/OrbitalFacts.h"
#include "orbital/GaussianShells.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace orbiscribe {
namespace {

// Energies are stored from the set's first orbital on: with firstOrbital 5, orbital 7 reads
// energies[2]. A list shorter than the range leaves the remaining entries without an energy. Call
// it for alpha before beta, since entries are appended.
void addSet(OrbitalTable& table, const MopacOrbitals::OrbitalSet& set, Spin spin, bool unrestricted)
{
    for (int mo = set.firstOrbital; mo <= set.lastOrbital; ++mo) {
        const auto index = static_cast<std::size_t>(mo - set.firstOrbital);
        OrbitalEntry entry;
        entry.number = mo;
        entry.spin = spin;
        entry.unrestricted = unrestricted;
        if (index < set.energies.size())
            entry.energyEv = set.energies[index];
        entry.occupation = mopacOccupation(set, mo, unrestricted);
        if (set.homo)
            entry.label = occupiedLabel(mo, *set.homo, entry.occupation, !unrestricted);
        table.entries.push_back(std::move(entry));
    }
}

// The classic layout: the orbitals printed under "ROOT NO." lines, with the
// HOMO from the filled levels.
void addClassic(OrbitalTable& table, const InputDocument& document)
{
    // The text is scanned twice, once through this stream for the filled levels and once for the
    // printed orbitals.
    std::istringstream filled(document.text);
    const std::optional<int> levels = findFilledLevels(filled);
    for (const ClassicLevel& level : classicLevels(document.text)) {
        OrbitalEntry entry;
        entry.number = level.number;
        entry.energyEv = level.energyEv;
        if (levels) {
            // A count below 1 is taken as 1, here and for the occupation, so the label and the
            // electrons agree. With 6 filled levels, orbital 6 holds 2 electrons and orbital 7
            // none; without a count both fields stay empty.
            entry.label = frontierLabel(entry.number, std::max(*levels, 1));
            entry.occupation = entry.number <= std::max(*levels, 1) ? 2.0 : 0.0;
        }
        table.entries.push_back(std::move(entry));
    }
    // Sorting by number lets the rows ascend whatever order the text printed them in.
    std::sort(table.entries.begin(), table.entries.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
}

// A Molden file or formatted checkpoint: every orbital of each set, from 1;
// a cube: the orbitals it samples (or its one field, as orbital 1).
void addGaussian(OrbitalTable& table, const GaussianOrbitals& file)
{
    // Sampled values come with no set to look up, so these entries carry a number and nothing
    // else.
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
    // Inside this function the lambda hides the free function of the same name, which serves MOPAC
    // sets.
    const auto addSet = [&table, &file](Spin spin) {
        const GaussianOrbitals::OrbitalSet& set = file.set(spin);
        for (std::size_t index = 0; index < set.orbitals.size(); ++index) {
            const GaussianOrbitals::Orbital& orbital = set.orbitals[index];
            OrbitalEntry entry;
            entry.number = static_cast<int>(index) + 1;
            entry.spin = spin;
            entry.unrestricted = file.unrestricted;
            if (orbital.energyHartree)
                entry.energyEv = *orbital.energyHartree * hartreeEv;
            entry.symmetry = orbital.symmetry;
            // An occupation from the file wins. Otherwise the HOMO count decides: up to it an
            // orbital holds 2 electrons, or 1 in an unrestricted file, and above it 0.
            if (orbital.occupation)
                entry.occupation = orbital.occupation;
            else if (set.homo)
                entry.occupation = entry.number <= *set.homo ? (file.unrestricted ? 1.0 : 2.0) : 0.0;
            if (set.homo)
                entry.label = occupiedLabel(entry.number, *set.homo, entry.occupation, !file.unrestricted);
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
        // The labels as the captions give them ("2b2"; none for a run of one irrep).
        for (OrbitalEntry& entry : table.entries)
            entry.symmetry = orbitalFacts(document, entry.number, entry.spin).symmetry;
        return table;
    }
    // A document that failed to read or parse gives an empty table, for which homoRow() returns
    // -1.
    if (document.readError.empty() && document.parseError.empty())
        addClassic(table, document);
    return table;
}

int OrbitalTable::homoRow() const
{
    // The first match is the alpha HOMO, because alpha entries come first. Without one the first
    // row is used, so a table with entries gives a valid row.
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (isHighestOccupied(entries[row].label))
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

// A HOMO or LUMO listed without an energy leaves its side empty, and then there is no gap.
std::optional<double> OrbitalTable::gapEv(Spin spin) const
{
    std::optional<double> homo;
    std::optional<double> lumo;
    for (const OrbitalEntry& entry : entries) {
        if (entry.spin != spin)
            continue;
        if (isHighestOccupied(entry.label))
            homo = entry.energyEv;
        else if (entry.label == "LUMO")
            lumo = entry.energyEv;
    }
    if (homo && lumo)
        return *lumo - *homo;
    return std::nullopt;
}

bool OrbitalTable::hasSymmetry() const
{
    return std::any_of(entries.begin(), entries.end(), [](const OrbitalEntry& e) { return !e.symmetry.empty(); });
}

// Parts that are unknown are left out: an orbital with no label and no energy in a restricted run
// is just "MO 12".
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
