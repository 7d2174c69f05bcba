/*
 * Shows exceptions that escape event handling in a message box, and sets the style and names the
 * windows share. The message box service is held by reference, so it must outlive the application.
 */
#include "gui/OrbiscribeApplication.h"

#include <QStyleFactory>

#include <exception>
#include <string>

namespace orbiscribe {

OrbiscribeApplication::OrbiscribeApplication(int& argc, char** argv,
                                             vcl::MessageBoxService& messageBoxes)
    : QApplication(argc, argv), messageBoxes_(messageBoxes)
{
    applyApplicationStyle(*this);
}

bool OrbiscribeApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        vcl::showException(messageBoxes_, error.what());
    } catch (...) {
        // What was thrown has no text to offer, so an empty message is passed on.
        vcl::showException(messageBoxes_, std::string());
    }
    return false;
}

void applyApplicationStyle(QApplication& application)
{
    // create returns null for an unknown style; the current one then stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(fusion); // the application takes ownership
    application.setApplicationName(QString::fromLatin1(vcl::applicationTitle));
    // The viewer's remembered settings live under this name (~/.config/Orbiscribe).
    application.setOrganizationName(QStringLiteral("Orbiscribe"));
}

} // namespace orbiscribe
