/*
 * Connects the two kinds of window: a viewer gets a callback that opens a classic form, and a form
 * gets an action that opens a viewer. Both pass the same two services on by reference, so these
 * must outlive every window opened here. The windows delete themselves when closed.
 */
#include "gui/ViewerLaunch.h"

#include "gui/QtServices.h"
#include "gui/TForm1.h"
#include "gui/ViewerWindow.h"

#include <QAction>

namespace orbiscribe {
namespace {

// A classic form of its own, as `orbiscribe FILE` opens it.
void openClassicForm(const QString& file, int moNumber, vcl::FileDialogService& dialogs,
                     vcl::MessageBoxService& messageBoxes)
{
    auto* form = new TForm1(dialogs, messageBoxes);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!file.isEmpty())
        form->takeInputFile(vcl::localFileName(file));
    // On the orbital the viewer shows, as a user going from one to the other expects.
    if (moNumber > 0)
        form->MoEdit.setTextString(std::to_string(moNumber));
    attachViewerToForm(*form, dialogs, messageBoxes);
    form->show();
}

} // namespace

QWidget* openViewerWindow(const QString& file, vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes)
{
    auto* viewer = new ViewerWindow;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The viewer knows nothing of the services; the callback carries them, so that a form opened
    // from it can open viewers in turn.
    viewer->openClassicForm = [&dialogs, &messageBoxes](const QString& input, int moNumber) {
        openClassicForm(input, moNumber, dialogs, messageBoxes);
    };
    // Shown before the file is read, because a problem with the file gets a message box only on a
    // visible window.
    viewer->show();
    if (!file.isEmpty())
        viewer->openFile(file);
    return viewer;
}

void attachViewerToForm(TForm1& form, vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes)
{
    auto* action = new QAction(QStringLiteral("Open in Viewer"), &form);
    action->setShortcut(QKeySequence(Qt::Key_F3));
    action->setToolTip(QStringLiteral("See the input file's orbitals in 3D (F3)"));
    form.addAction(action);
    form.setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(action, &QAction::triggered, &form, [&form, &dialogs, &messageBoxes] {
        // Nothing opens while the form is converting; the key is ignored then.
        if (form.conversionRunning())
            return;
        openViewerWindow(vcl::qtFileName(form.inputFileName()), dialogs, messageBoxes);
    });
}

} // namespace orbiscribe
