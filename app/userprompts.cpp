/*
 * Shows the window's message boxes and its save dialog, each modal over parentWindow and titled
 * with the program's name.
 */
#include "app/userprompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString applicationTitle = QStringLiteral("Veltrano Helper");

QMessageBox::Icon messageBoxIcon(UserPrompts::Icon icon) {
    switch (icon) {
    case UserPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case UserPrompts::Icon::Information:
        return QMessageBox::Information;
    }
    // A value outside the enumeration gets no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void DialogPrompts::showMessage(const QString& text, Icon icon) {
    QMessageBox box(messageBoxIcon(icon), applicationTitle, text, QMessageBox::Ok, parentWindow);
    // Plain text, so any markup characters in a message show literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> DialogPrompts::askSaveFileName() {
    QFileDialog dialog(parentWindow, QStringLiteral("Save recipients as text file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("*.txt"));
    // A name typed without an extension gets ".txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
