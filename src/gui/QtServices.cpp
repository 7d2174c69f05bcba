/*
 * Shows the program's file dialogs and message boxes with Qt and carries names and texts between
 * std::string and QString. Both services ask owner() for a window, build a CentredDialog on it and
 * block in exec until the user closes it. The dialog places itself through centreOver while it is
 * being shown, when its size is known.
 */
#include "gui/QtServices.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStringList>

#include <algorithm>

namespace orbiscribe::vcl {

// File names use QFile's encoding in both directions, so a name survives the trip through
// qtFileName and back. Titles, messages and filters are read as UTF-8 by fromStdString instead.
std::string localFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString qtFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The QPointer turns null when its widget is deleted, so a destroyed owner and a hidden one both
// fall back to the active window. That can be null too, and the dialog then has no parent.
QWidget* DialogOwner::owner() const
{
    if (owner_ && owner_->isVisible())
        return owner_;
    return QApplication::activeWindow();
}

void centreOver(QWidget& dialog, const QWidget* owner)
{
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    // Before the window manager has added a frame, the frame geometry may tell no more than the
    // plain size, so the larger of the two is used.
    const QSize size = dialog.frameGeometry().size().expandedTo(dialog.size());
    QPoint topLeft = frame.center() - QPoint(size.width() / 2, size.height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // The right edge of a QRect is left plus width minus 1, hence the + 1: on a 1920-pixel
        // screen starting at 0, a 300-pixel dialog can go no further than 1620. The inner max
        // keeps the upper limit from falling below the lower one, which std::clamp requires; a
        // dialog wider than the screen starts at its left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    dialog.move(topLeft);
}

int messageBoxWidthForTitle(const QString& title, const QFont& font)
{
    QFont titleFont = font;
    titleFont.setBold(true);
    // A font set in points reports a pixel size of -1, so each kind is enlarged in its own unit.
    // Pixels are whole numbers: 11 becomes 13, while 10 points become 12.5.
    if (titleFont.pixelSize() > 0)
        titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
    else
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    constexpr int titleBarExtras = 160; // icon, minimise/close buttons, margins
    constexpr int minimumWidth = 300;
    // A title 100 pixels wide would need 260 and gets the minimum of 300; one of 200 gets 360.
    return std::max(minimumWidth,
                    QFontMetrics(titleFont).horizontalAdvance(title) + titleBarExtras);
}

namespace {

// A dialog that centres itself over its owner once it knows its final size.
template <typename Dialog>
class CentredDialog : public Dialog {
public:
    // The owner comes first, for centring only; the rest goes to the dialog's own constructor,
    // where callers pass the same window again as the Qt parent.
    template <typename... Arguments>
    explicit CentredDialog(const QWidget* owner, Arguments&&... arguments)
        : Dialog(std::forward<Arguments>(arguments)...), owner_(owner)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        Dialog::showEvent(event); // a message box takes its final size here
        // Spontaneous show events come from the window system, for example on restoring a
        // minimised window; centring then would undo a move by the user.
        if (!event->spontaneous())
            centreOver(*this, owner_);
    }

private:
    const QWidget* owner_;
};

} // namespace

FileDialogAnswer QtFileDialogs::execute(const FileDialogRequest& request)
{
    QWidget* const parent = owner();
    CentredDialog<QFileDialog> dialog(parent, parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Names of files that do not exist are accepted, also when opening, so the caller has to cope
    // with a missing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }

    QStringList nameFilters;
    for (const FileFilter& filter : parseFilter(request.filter))
        nameFilters << QString::fromStdString(qtNameFilter(filter));
    dialog.setNameFilters(nameFilters);
    // Filter indices count from 1; an index outside the list leaves the dialog's own first choice.
    if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[request.filterIndex - 1]);
    if (!request.fileName.empty())
        dialog.selectFile(qtFileName(request.fileName));

    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = localFileName(dialog.selectedFiles().constFirst());
    const qsizetype selected = nameFilters.indexOf(dialog.selectedNameFilter());
    // The list position is turned back into an index from 1, so the first filter gives 1. If the
    // selected filter is not in the list, the requested index is returned.
    answer.filterIndex = selected >= 0 ? static_cast<int>(selected) + 1 : request.filterIndex;
    return answer;
}

// The spacer goes into a new last row with no height, so it affects only the width, and the grid
// takes ownership of it. It must be added before exec, so that the box is centred with its final
// width.
void QtMessageBoxes::show(const std::string& text, const std::string& title, MessageIcon icon)
{
    QWidget* const parent = owner();
    CentredDialog<QMessageBox> box(parent,
                                   icon == MessageIcon::Error ? QMessageBox::Critical
                                                              : QMessageBox::NoIcon,
                                   QString::fromStdString(title), QString::fromStdString(text),
                                   QMessageBox::Ok, parent);
    // A message box sizes itself to its text; a spacer across its grid
    // holds it wide enough for the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxWidthForTitle(box.windowTitle(), box.font()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

} // namespace orbiscribe::vcl
