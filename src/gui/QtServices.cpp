#include "gui/QtServices.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace orbiscribe::vcl {

std::string localFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString qtFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

FileDialogAnswer QtFileDialogs::execute(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    answer.filterIndex = selected >= 0 ? static_cast<int>(selected) + 1 : request.filterIndex;
    return answer;
}

void QtMessageBoxes::show(const std::string& text, const std::string& title, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace orbiscribe::vcl
