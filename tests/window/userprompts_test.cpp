/*
 * Tests the message box and save dialog of DialogPrompts by answering each modal dialog from the
 * event loop while the call under test blocks in it. whenDialogOpens polls for the active modal
 * widget of a given type, and the accept and typeFileName helpers act on it as a person would.
 * SaveDialogFolderTest points HOME at a temporary folder and the working folder at another, then
 * restores both, so the folder the dialog opens in can be followed across calls. Where saving asks
 * before replacing a file, a second whenDialogOpens answers the question box and passes the save
 * dialog as `under` so that it is skipped.
 */
#include "window/userprompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs `answer` once a modal dialog of type Dialog other than `under` is open; the dialog under
// test blocks in exec(), so the answer comes from the event loop.
template <typename Dialog>
void whenDialogOpens(std::function<void(Dialog&)> answer, QWidget* under = nullptr) {
    // The timer has no parent; it deletes itself through deleteLater once a matching dialog has
    // been answered.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // `answer` is captured by copy because the timer outlives this call.
    QObject::connect(poll, &QTimer::timeout, [poll, answer, under] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // `under` matters while a question box is being awaited: the save dialog is still the
        // active modal widget until the question opens, and a dialog that is not yet visible is
        // not ready to be answered.
        if (!dialog || dialog == under || !dialog->isVisible())
            return;
        // Stopping before answering keeps a nested event loop inside `answer`, such as the replace
        // question opened by accept(), from running the answer a second time.
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

// Like pressing Save: QFileDialog keeps its accept() protected but overrides QDialog's.
void accept(QFileDialog& dialog) {
    // Through the QDialog reference the call reaches the public base declaration, while virtual
    // dispatch still runs QFileDialog's override, which checks the name and may ask about
    // replacing.
    static_cast<QDialog&>(dialog).accept();
}

// Types into the name box, as a person would; selectFile() leaves a focused name box alone.
void typeFileName(QFileDialog& dialog, const QString& name) {
    // This needs the dialog to have a QLineEdit child named fileNameEdit; if none is found, the
    // ASSERT fails the test and returns from this helper only.
    auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameBox, nullptr);
    nameBox->setText(name);
}

// Pairs the icon passed to showMessage with the QMessageBox icon the box is expected to show.
struct MessageCase {
    UserPrompts::Icon icon;
    QMessageBox::Icon shown;
    QString text;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.text.toStdString();
}

class MessageBoxTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageBoxTest, showsTheTextWithItsIconTitleAndASingleOk) {
    const MessageCase& c = GetParam();
    bool opened = false;
    whenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        opened = true;
        EXPECT_EQ(box.windowTitle(), "Veltrano Helper");
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.icon(), c.shown);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_TRUE(box.isModal());
        box.button(QMessageBox::Ok)->click();
    });
    DialogPrompts().showMessage(c.text, c.icon);
    // showMessage returns only once OK is clicked, so `opened` shows that the answer ran against
    // this box.
    EXPECT_TRUE(opened);
}

// Test names follow the order of the values: index 0 is the warning case, 1 the information case.
INSTANTIATE_TEST_SUITE_P(
    Icons, MessageBoxTest,
    ::testing::Values(MessageCase{UserPrompts::Icon::Warning, QMessageBox::Warning,
                                  "Unknown server error"},
                      MessageCase{UserPrompts::Icon::Information, QMessageBox::Information,
                                  "3 recipients were saved"}),
    [](const auto& info) { return info.index == 0 ? "warning" : "information"; });

// Each test gets its own temporary folder and a fresh DialogPrompts; inFolder gives a path inside
// that folder.
class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString inFolder(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    DialogPrompts prompts;
};

// A home folder of the test's own, and a working folder that is neither it nor its Documents.
class SaveDialogFolderTest : public SaveDialogTest {
protected:
    void SetUp() override {
        SaveDialogTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The Documents folder is looked for under this HOME.
        qputenv("HOME", home.path().toLocal8Bit());
        // The dialog must not open here, as the working folder is neither home nor Documents.
        QDir::setCurrent(folder.path());
    }

    void TearDown() override {
        // TearDown puts back the values captured below, which member initializers read before
        // SetUp changed them.
        QDir::setCurrent(workingFolder);
        qputenv("HOME", realHome);
    }

    // The folder the dialog opens in; `choose` is typed and saved there, or the dialog is
    // cancelled when empty.
    QString openAndAnswer(const QString& choose) {
        QString opened;
        // The lambda runs inside askSaveFileName, so `opened` is set by the time that call
        // returns.
        whenDialogOpens<QFileDialog>([&](QFileDialog& dialog) {
            opened = dialog.directory().absolutePath();
            if (choose.isEmpty()) {
                dialog.reject();
                return;
            }
            typeFileName(dialog, choose);
            accept(dialog);
        });
        const std::optional<QString> chosen = prompts.askSaveFileName();
        // An empty `choose` was cancelled, so nothing is expected back.
        EXPECT_EQ(chosen, choose.isEmpty() ? std::nullopt : std::optional(choose));
        return opened;
    }

    QTemporaryDir home;
    const QString workingFolder = QDir::currentPath();
    const QByteArray realHome = qgetenv("HOME");
};

TEST_F(SaveDialogFolderTest, opensInDocumentsThenWhereTheLastFileWasSavedNeverTheWorkingFolder) {
    const QString documents = QDir(home.path()).filePath("Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString other = inFolder("other");
    ASSERT_TRUE(QDir().mkpath(other));

    // Trace: opened twice in Documents with cancels, then saved in other, so the next open is in
    // other; saving back in Documents makes the last open go there again.
    EXPECT_EQ(openAndAnswer(""), documents) << "first time";
    EXPECT_EQ(openAndAnswer(""), documents) << "a cancel moves nothing";
    EXPECT_EQ(openAndAnswer(QDir(other).filePath("a.txt")), documents);
    EXPECT_EQ(openAndAnswer(QDir(documents).filePath("b.txt")), other);
    EXPECT_EQ(openAndAnswer(""), documents);

    // A new run starts over.
    DialogPrompts nextRun;
    whenDialogOpens<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), documents);
        dialog.reject();
    });
    nextRun.askSaveFileName();
}

TEST_F(SaveDialogFolderTest, fallsBackToHomeWhenAFolderIsGone) {
    // This test never creates Documents, so the dialog opens in home.
    EXPECT_EQ(openAndAnswer(""), home.path()) << "no Documents folder";

    const QString gone = inFolder("gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    openAndAnswer(QDir(gone).filePath("a.txt"));
    // Once the last folder is removed, the dialog goes back to home, as Documents does not exist
    // either.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_EQ(openAndAnswer(""), home.path()) << "last folder removed";
}

TEST_F(SaveDialogTest, isTitledAndPresetForTextFilesAndCancelChoosesNothing) {
    whenDialogOpens<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save recipients as text file");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"*.txt"});
        EXPECT_EQ(dialog.defaultSuffix(), "txt");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.isModal());
        dialog.reject();
    });
    EXPECT_EQ(prompts.askSaveFileName(), std::nullopt);
}

TEST_F(SaveDialogTest, returnsTheChosenFileWithTxtAddedToABareName) {
    const struct {
        QString typed;
        QString chosen;
    } cases[] = {
        {"recipients", "recipients.txt"},
        {"readers.txt", "readers.txt"},
        {"list.csv", "list.csv"},
    };
    for (const auto& c : cases) {
        whenDialogOpens<QFileDialog>([&](QFileDialog& dialog) {
            typeFileName(dialog, inFolder(c.typed));
            accept(dialog);
            // A dialog still visible after accept refused the name; rejecting it lets
            // askSaveFileName return instead of waiting forever.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog did not take " << c.typed.toStdString() << ": "
                              << dialog.selectedFiles().join(',').toStdString();
                dialog.reject();
            }
        });
        EXPECT_EQ(prompts.askSaveFileName(), inFolder(c.chosen)) << c.typed.toStdString();
    }
}

TEST_F(SaveDialogTest, takesAnExistingNameWithoutASuffixAsItIs) {
    const QString notes = inFolder("notes");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Both an existing file without a suffix and /dev/null come back unchanged rather than with
    // .txt added; the replace question is answered Yes.
    for (const QString& existing : {notes, QStringLiteral("/dev/null")}) {
        whenDialogOpens<QFileDialog>([&](QFileDialog& dialog) {
            whenDialogOpens<QMessageBox>(
                [](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); }, &dialog);
            typeFileName(dialog, existing);
            accept(dialog);
        });
        EXPECT_EQ(prompts.askSaveFileName(), existing);
    }
}

TEST_F(SaveDialogTest, asksBeforeReplacingAnExistingFile) {
    const QString existing = inFolder("old.txt");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Declining ends with nothing chosen; replacing returns the existing path.
    for (const bool replace : {false, true}) {
        bool asked = false;
        whenDialogOpens<QFileDialog>([&](QFileDialog& dialog) {
            whenDialogOpens<QMessageBox>(
                [&](QMessageBox& question) {
                    asked = true;
                    EXPECT_TRUE(question.text().contains("old.txt"));
                    question.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                    // Declining leaves the save dialog open for another name; leave it here.
                    if (!replace)
                        QTimer::singleShot(0, &dialog, &QDialog::reject);
                },
                &dialog);
            typeFileName(dialog, existing);
            accept(dialog);
        });
        const std::optional<QString> chosen = prompts.askSaveFileName();
        EXPECT_TRUE(asked);
        EXPECT_EQ(chosen, replace ? std::optional<QString>(existing) : std::nullopt);
    }
}

} // namespace
