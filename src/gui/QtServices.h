#pragma once

#include "gui/VclDialogs.h"

#include <QString>

#include <string>

namespace orbiscribe::vcl {

// File names cross between Qt and the core as the bytes the file system uses.
std::string localFileName(const QString& name);
QString qtFileName(const std::string& name);

// Qt's own file dialogs (never the desktop's native ones, so that the filter
// behaves the same everywhere), modal over the active window.
class QtFileDialogs : public FileDialogService {
public:
    FileDialogAnswer execute(const FileDialogRequest& request) override;
};

// QMessageBox with one OK button; no icon for the program's messages, the
// critical icon for the exception display.
class QtMessageBoxes : public MessageBoxService {
public:
    void show(const std::string& text, const std::string& title, MessageIcon icon) override;
};

} // namespace orbiscribe::vcl
