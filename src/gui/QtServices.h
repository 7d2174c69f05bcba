#pragma once

#include "gui/VclDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

namespace orbiscribe::vcl {

// File names cross between Qt and the core as the bytes the file system uses.
std::string localFileName(const QString& name);
QString qtFileName(const std::string& name);

// The window that dialogs and message boxes belong to: the owner when one is
// set and still there, otherwise the active window.
class DialogOwner {
public:
    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const;

private:
    QPointer<QWidget> owner_;
};

// Places a dialog centred over its owner's frame, kept on the owner's screen;
// without an owner it stays where Qt puts it. Called once the dialog has its
// size, just before it is shown.
void centreOver(QWidget& dialog, const QWidget* owner);

// The width a message box needs so that its title is not cut in a window
// manager's title bar: the title in a title-bar font (the box's font, bold and
// a quarter larger, since the desktop's own is unknown), plus room for the
// bar's icon and buttons; never less than 300 pixels.
int messageBoxWidthForTitle(const QString& title, const QFont& font);

// Qt's own file dialogs (never the desktop's native ones, so that the filter
// behaves the same everywhere), modal and centred over the owner.
class QtFileDialogs : public FileDialogService, public DialogOwner {
public:
    FileDialogAnswer execute(const FileDialogRequest& request) override;
};

// QMessageBox with one OK button; no icon for the program's messages, the
// critical icon for the exception display. Modal and centred over the owner,
// and wide enough for its title.
class QtMessageBoxes : public MessageBoxService, public DialogOwner {
public:
    void show(const std::string& text, const std::string& title, MessageIcon icon) override;
};

} // namespace orbiscribe::vcl
