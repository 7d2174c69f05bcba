#pragma once

#include "inputs/GaussianOrbitals.h"
#include "inputs/InputLayout.h"
#include "inputs/MopacOrbitals.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbiscribe {

// One input format, registered once (formats/, listed in InputFormats.cpp).
// The layout is told from the content (detectInputLayout); the endings only
// serve the window's open dialog, the completion and the help.
struct InputFormat {
    // Reads the whole text into the orbitals it holds, or a message that
    // names the file and the line.
    using Reader = std::variant<MopacOrbitals, std::string> (*)(std::string_view text, const std::string& fileName);
    // The same for the Gaussian-type inputs (Molden, formatted checkpoint, cube).
    using GaussianReader = std::variant<GaussianOrbitals, std::string> (*)(std::string_view text,
                                                                           const std::string& fileName);

    std::string_view name;                 // "mopac-out"
    std::vector<std::string_view> endings; // the usual file endings: ".out"
    std::string_view description;          // one line: "MOPAC 2016+ output"
    std::string_view windowFilter;         // the window's open filter; formats that share one are listed together
    InputLayout layout = InputLayout::Classic;
    bool ownExponents = false;             // the file brings its Slater exponents
    bool spinSets = false;                 // reads the alpha and beta sets of a UHF run
    // Reads the file once it is opened; null for the classic layout, which
    // is read orbital by orbital with the parameter file's element table.
    Reader read = nullptr;
    GaussianReader readGaussian = nullptr;
};

// Every input format, in the order they are listed.
const std::vector<InputFormat>& inputFormats();

// The format that reads `layout`, or null.
const InputFormat* inputFormatFor(InputLayout layout);

} // namespace orbiscribe
