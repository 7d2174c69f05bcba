#pragma once

#include "gui/VclDialogs.h"

#include <QApplication>

namespace orbiscribe {

// The application object: the look every window of the program shares, and
// the last line of the exception display. The form's handlers catch their own
// exceptions (TForm1::guarded); anything else thrown out of an event's
// delivery ends up here and is shown, and the event loop goes on.
class OrbiscribeApplication : public QApplication {
public:
    OrbiscribeApplication(int& argc, char** argv, vcl::MessageBoxService& messageBoxes);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    vcl::MessageBoxService& messageBoxes_;
};

// Qt's Fusion style, so that the fixed pixel layout looks the same on every
// desktop.
void applyApplicationStyle(QApplication& application);

} // namespace orbiscribe
