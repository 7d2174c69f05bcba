#pragma once

#include <QString>

class QWidget;

namespace orbiscribe {

class TForm1;
namespace vcl {
class FileDialogService;
class MessageBoxService;
} // namespace vcl

// How the two windows reach each other in one program. The classic form
// gets one more way in, beside its controls (none moves): F3, or "Open in
// Viewer" from the form's context menu, opens a viewer window on the form's
// input file. A viewer's "Classic Form..." opens a classic form on its file.
void attachViewerToForm(TForm1& form, vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes);

// A new viewer window (deleted when closed) on `file` (none when empty).
QWidget* openViewerWindow(const QString& file, vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes);

} // namespace orbiscribe
