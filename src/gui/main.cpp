// The Orbiscribe window: `orbiscribe [FILE]` opens the main window, with FILE
// taken as the chosen MOPAC output; the program ends, with exit code 0, when
// the window is closed. --help and --version answer without a display.

#include "gui/OrbiscribeApplication.h"
#include "gui/QtServices.h"
#include "gui/TForm1.h"
#include "gui/ViewerLaunch.h"
#include "gui/WindowArguments.h"

#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (const auto exitCode = orbiscribe::answerInformationRequest(argc, argv, std::cout))
        return *exitCode;

    orbiscribe::vcl::QtMessageBoxes messageBoxes;
    orbiscribe::vcl::QtFileDialogs fileDialogs;
    orbiscribe::OrbiscribeApplication application(argc, argv, messageBoxes);
    try {
        orbiscribe::TForm1 form(fileDialogs, messageBoxes);
        messageBoxes.setOwner(&form);
        fileDialogs.setOwner(&form);
        orbiscribe::attachViewerToForm(form, fileDialogs, messageBoxes);
        // What Qt left of the arguments: the first file named, if any.
        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1)
            form.takeInputFile(orbiscribe::vcl::localFileName(
                QFileInfo(arguments.at(1)).absoluteFilePath()));
        form.show();
        application.exec();
    } catch (const std::exception& error) {
        orbiscribe::vcl::showException(messageBoxes, error.what());
    } catch (...) {
        orbiscribe::vcl::showException(messageBoxes, std::string());
    }
    return 0;
}
