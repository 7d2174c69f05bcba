#pragma once

#include "inputs/DensityKind.h"
#include "inputs/Spin.h"
#include "outputs/OutputFormat.h"
#include "outputs/OutputSettings.h"

#include <cstdint>
#include <string>

namespace orbiscribe {

// The settings of the window and of one conversion: the surface's and the
// writers' (the layers below), and what the job itself chooses. The window
// owns one for its whole life; the command line fills one from its arguments.
struct ConversionSettings : OutputSettings {
    std::int32_t moNumber = 1;       // orbital to draw, from 1
    Spin spin = Spin::Alpha;         // the set of a UHF run
    DensityKind density = DensityKind::None; // a density instead of orbital moNumber
    // Above 0: the threshold is chosen so that the surface encloses this
    // fraction of |psi|^2 (of the electrons for a density), EnclosedFraction.h.
    double enclose = 0.0;
    const OutputFormat* outputFormat = outputFormatNamed("ls"); // a registered format; the window starts with LScript
    // The title the outputs show (a sheet's heading, a page's, a picture's
    // caption); empty: the file's own title line, then its name.
    std::string title;
    bool inputChosen = false;
    bool outputChosen = false;
};

} // namespace orbiscribe
