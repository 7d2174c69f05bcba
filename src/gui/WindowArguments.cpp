/*
 * Answers the two information options from the raw argument vector, so no Qt object has to exist
 * yet. The first one met decides: `--version --help` prints only the version.
 */
#include "gui/WindowArguments.h"

#include "version/OrbiscribeVersion.h"

#include <string_view>

namespace orbiscribe {
namespace {

constexpr const char* helpText =
    R"(Usage: orbiscribe [FILE] [Qt options]

Opens the Orbiscribe window, which draws one molecular orbital from a MOPAC
output as a POV-Ray scene (.pov) or a LightWave Modeler script (.ls).
Pick the MOPAC output with "In File..." (or name it as FILE), the scene with
"Out File..." (its ending, .pov or .ls, picks the format; without one, the
filter adds it), set the orbital (or press HOMO or LUMO), the threshold,
cutoff, accuracy, scale and bond length, and press "Calculate". The parameter
file of Slater exponents defaults to pm3r.txt in the folder the window is
started from.

Options:
  -h, --help     Print this help and exit
  --version      Print the version and exit

Qt's own options, such as -platform offscreen, are passed on to Qt.

See also orbiscribe-cli(1), which runs the same conversion from the command
line.
)";

} // namespace

std::optional<int> answerInformationRequest(int argc, const char* const* argv, std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A word after "--" is no longer an option, so `-- --help` prints nothing here and the
        // window opens.
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            out << helpText;
            // An optional holding 0 still counts as holding a value, so the caller must test for
            // presence, not for a nonzero code.
            return 0;
        }
        if (argument == "--version") {
            out << "orbiscribe " << programVersion << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace orbiscribe
