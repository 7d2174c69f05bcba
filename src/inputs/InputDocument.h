#pragma once

#include "inputs/InputFile.h"
#include "inputs/InputLayout.h"
#include "inputs/MopacOrbitals.h"
#include "inputs/FrontierOrbitals.h"
#include "inputs/GaussianOrbitals.h"
#include "molecule/WarningSink.h"
#include "orbital/OrbitalModel.h"

#include <optional>
#include <string>
#include <variant>

namespace orbiscribe {

// An input file read once: its text, its layout (chosen by content), and for
// a MOPAC 2016+ layout the orbitals it holds. Everything after opening works
// on this, so a pipe is read only once.
struct InputDocument {
    std::string path;
    std::string readError;  // the file could not be read at all
    InputFileProblem readProblem = InputFileProblem::None; // why, when it could not
    std::string parseError; // a MOPAC 2016+ file that does not fit its layout
    std::string text;
    InputLayout layout = InputLayout::Classic;
    std::optional<MopacOrbitals> modern;
    std::optional<GaussianOrbitals> gaussian; // a Molden file, a formatted checkpoint or a cube

    // Whether the file brings separate alpha and beta sets.
    bool unrestricted() const { return (modern && modern->unrestricted) || (gaussian && gaussian->unrestricted); }
    // The file's own title, or empty.
    std::string title() const { return modern ? modern->title : gaussian ? gaussian->title : std::string(); }
    // The highest orbital number of the spin set, where the file says; 0 otherwise.
    int orbitalCount(Spin spin) const
    {
        return modern ? modern->orbitalCount : gaussian ? gaussian->lastOrbital(spin) : 0;
    }

    // The name to show in messages: the path as given.
    const std::string& displayName() const { return path; }
};

InputDocument openInputDocument(const std::string& path);

// The HOMO or LUMO of the document: for a classic file the integer after the
// first word LEVELS, for a MOPAC 2016+ file its own counts of the chosen spin.
FrontierLookup lookUpFrontierOrbital(const InputDocument& document, FrontierOrbital which, Spin spin);

// Where the exponents of a modern file come from besides the built-in tables.
struct ParameterChoice {
    std::string path;      // the parameter file to load (classic files always load it)
    bool chosen = false;   // chosen by the user: then it also overrides for modern files
};

// The model of orbital `moNumber` of the document, in Angstrom. For a classic
// file the parameter file (or the built-in PM3 table, with its warning) gives
// the element table, and any reading failure is the classic "Input file
// error.". The error is the message to show.
std::variant<OrbitalModel, std::string> loadOrbitalModel(const InputDocument& document, int moNumber, Spin spin,
                                                         const ParameterChoice& parameters, WarningSink& warnings);

} // namespace orbiscribe
