#include "window/userprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

const QString kApplicationTitle = QStringLiteral("Veltrano Helper");
const QString kTextSuffix = QStringLiteral("txt");

// Adds ".txt" to a bare name only when nothing of that name exists: a chosen /dev/null or an
// existing file without a suffix stays the file it names.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        setDefaultSuffix({});
        const QStringList typed = selectedFiles();
        const bool namesSomething = typed.size() == 1 && QFileInfo(typed.constFirst()).exists();
        setDefaultSuffix(namesSomething ? QString() : kTextSuffix);
        QFileDialog::accept();
    }
};

QMessageBox::Icon messageBoxIcon(UserPrompts::Icon icon) {
    switch (icon) {
    case UserPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case UserPrompts::Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void DialogPrompts::showMessage(const QString& text, Icon icon) {
    QMessageBox box(messageBoxIcon(icon), kApplicationTitle, text, QMessageBox::Ok, m_parentWindow);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> DialogPrompts::askSaveFileName() {
    SaveDialog dialog(m_parentWindow,
                      QCoreApplication::translate("UserPrompts", "Save recipients as text file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    //: The save dialog's filter; a translation may name the files before the pattern, as in
    //: "Text files (*.txt)", but keeps the pattern.
    dialog.setNameFilter(QCoreApplication::translate("UserPrompts", "*.txt"));
    // A name typed without an extension gets ".txt".
    dialog.setDefaultSuffix(kTextSuffix);
    dialog.setDirectory(startFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastSaveFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

// Never the working folder, which for a program started from a menu is wherever it happens to be.
QString DialogPrompts::startFolder() const {
    const QString candidates[] = {
        m_lastSaveFolder,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
