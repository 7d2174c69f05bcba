// The Orbiscribe window: `orbiscribe` opens the main window; the program ends,
// with exit code 0, when the window is closed.

#include "gui/OrbiscribeApplication.h"
#include "gui/QtServices.h"
#include "gui/TForm1.h"

#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    orbiscribe::vcl::QtMessageBoxes messageBoxes;
    orbiscribe::vcl::QtFileDialogs fileDialogs;
    orbiscribe::OrbiscribeApplication application(argc, argv, messageBoxes);
    try {
        orbiscribe::TForm1 form(fileDialogs, messageBoxes);
        form.show();
        application.exec();
    } catch (const std::exception& error) {
        orbiscribe::vcl::showException(messageBoxes, error.what());
    } catch (...) {
        orbiscribe::vcl::showException(messageBoxes, std::string());
    }
    return 0;
}
