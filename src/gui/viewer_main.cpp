// The Orbiscribe viewer: `orbiscribe-view [FILE]` opens the viewer window,
// with FILE open in it; the program ends when its last window is closed.
// --help and --version answer without a display.

#include "gui/OrbiscribeApplication.h"
#include "gui/QtServices.h"
#include "gui/ViewerLaunch.h"
#include "version/OrbiscribeVersion.h"

#include <QStringList>

#include <iostream>
#include <string_view>

namespace {

// Printed unchanged: line breaks and indents in the raw string are what the terminal shows, and
// the last newline is part of it.
constexpr const char* helpText =
    R"(Usage: orbiscribe-view [FILE] [Qt options]

Opens the Orbiscribe viewer on FILE: a MOPAC output (.out, .aux or .mno), a
Molden file (.molden, molden.input), a formatted checkpoint (.fchk) or a cube
file (.cube). It shows the list of its orbitals with their energies and occupations, a level diagram
with the HOMO-LUMO gap, and the chosen orbital in 3D. Left drag turns, the
wheel zooms, right or middle drag pans, Ctrl+R resets the view. The threshold
slider, lattice scale, structure, opacity and colours change the view at once.
Save Picture (Ctrl+S) renders it with POV-Ray from the same camera, Export
(Ctrl+E) writes any format, Save Sheet (Ctrl+Shift+S) composes the orbitals
chosen in the list. Classic Form (Ctrl+K) opens the classic conversion form.

Options:
  -h, --help     Print this help and exit
  --version      Print the version and exit

See also orbiscribe(1), the classic form, and orbiscribe-cli(1).
)";

} // namespace

int main(int argc, char* argv[])
{
    // Runs before the application object is built, since constructing a QApplication needs a
    // working platform plugin.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            std::cout << helpText;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "orbiscribe-view " << orbiscribe::programVersion << '\n';
            return 0;
        }
    }
    // Locals are destroyed in reverse order, so the boxes and dialogs declared first outlive the
    // application, which is handed the message boxes.
    orbiscribe::vcl::QtMessageBoxes messageBoxes;
    orbiscribe::vcl::QtFileDialogs fileDialogs;
    orbiscribe::OrbiscribeApplication application(argc, argv, messageBoxes);
    // Read from Qt after the constructor has taken out its own options: `-platform offscreen
    // a.out` leaves a.out at index 1. Further names are ignored, and an empty string stands for no
    // file.
    const QStringList arguments = QApplication::arguments();
    orbiscribe::openViewerWindow(arguments.size() > 1 ? arguments.at(1) : QString(), fileDialogs, messageBoxes);
    // Blocks until the event loop ends, which keeps the services above alive while windows use
    // them.
    return application.exec();
}
