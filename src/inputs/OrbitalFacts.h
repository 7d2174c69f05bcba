#pragma once

#include "inputs/InputDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// What an input file tells about one orbital besides its coefficients, as far
// as it tells it.
struct OrbitalFacts {
    std::string label;              // "HOMO", "HOMO-2", "LUMO+1", or empty without a HOMO count
    std::optional<double> energyEv; // its eigenvalue
    std::string method;             // "PM3", "AM1", ... or empty
    std::optional<double> occupation; // electrons in the orbital, as the file gives it
    std::string symmetry; // as the file prints it ("B1", "a1g"), or empty
};

// For a classic file: the HOMO from the filled levels, the eigenvalue from the
// line under the "ROOT NO." line that numbers the orbital (after the second
// word EIGENVECTORS), the method from the line "... CALCULATION RESULTS".
// For a MOPAC 2016+ file: what its reader gathered for the chosen spin.
OrbitalFacts orbitalFacts(const InputDocument& document, int moNumber, Spin spin);

// One orbital the classic layout prints after its second word EIGENVECTORS:
// its number from a "ROOT NO." line and the eigenvalue under it, when the
// next line that is not blank holds one number per orbital.
struct ClassicLevel {
    int number = 0;
    std::optional<double> energyEv;
};

// Every such orbital, in the order first printed, each once (its first printing).
std::vector<ClassicLevel> classicLevels(const std::string& text);

// "HOMO", "HOMO-1", "LUMO", "LUMO+2", ... for orbital `moNumber` of a set whose HOMO is `homo`.
std::string frontierLabel(int moNumber, int homo);

} // namespace orbiscribe
