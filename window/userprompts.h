#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// The window's message boxes and its save dialog, behind one interface so that tests can answer
// them without a person.
class UserPrompts {
public:
    enum class Icon { Warning, Information };

    virtual ~UserPrompts() = default;

    // A modal message with a single OK button, titled "Veltrano Helper". The text is shown as it
    // is, never read as markup: it may hold what the service sent.
    virtual void showMessage(const QString& text, Icon icon) = 0;

    // Asks where to save the recipients as a text file. Returns the chosen path, or nothing when
    // the user cancels. Asking before an existing file is replaced is part of the dialog.
    virtual std::optional<QString> askSaveFileName() = 0;
};

// The real prompts: QMessageBox and QFileDialog over the program's window. The save dialog opens
// in the folder of the last file chosen in this run, or else in the user's documents.
class DialogPrompts : public UserPrompts {
public:
    // The window the dialogs belong to; it is created after the prompts it is given.
    void setWindow(QWidget* window) { m_parentWindow = window; }

    void showMessage(const QString& text, Icon icon) override;
    std::optional<QString> askSaveFileName() override;

private:
    QString startFolder() const;

    QPointer<QWidget> m_parentWindow;
    QString m_lastSaveFolder;
};
