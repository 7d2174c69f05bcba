#pragma once

#include "inputs/InputDocument.h"
#include "inputs/Spin.h"

#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// One orbital of a file, as the viewer lists it.
struct OrbitalEntry {
    int number = 0;                 // absolute, from 1
    Spin spin = Spin::Alpha;
    bool unrestricted = false;      // the spin column says alpha or beta
    std::string label;              // "HOMO", "LUMO+1", ... or empty without a HOMO count
    std::optional<double> energyEv;
    std::optional<double> occupation; // electrons in it, where the file tells or the HOMO count gives it
    std::string symmetry;           // as the file prints it ("B1", "a1g"), or empty
};

// Every orbital the file holds (the ones printed, for a file that prints a
// window of them; the ones sampled, for a cube), alpha before beta, each set
// from the lowest.
struct OrbitalTable {
    std::vector<OrbitalEntry> entries;

    // The row of the HOMO (of the alpha set), or of the first orbital.
    int homoRow() const;
    // The row of an orbital, or -1.
    int rowOf(int number, Spin spin) const;
    // The HOMO-LUMO gap of a set in eV, when both energies are known.
    std::optional<double> gapEv(Spin spin) const;
    // Whether any orbital carries a symmetry label (the list shows the column then).
    bool hasSymmetry() const;
};

OrbitalTable listOrbitals(const InputDocument& document);

// "HOMO  (MO 12)  -9.123 eV" for the view's summary and the status line.
std::string entryTitle(const OrbitalEntry& entry);

} // namespace orbiscribe
