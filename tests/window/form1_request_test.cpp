// The window while a request waits, and the password box and Enter key around the sign-in.
#include "tests/window/form1fixture.h"

#include <QCursor>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

using namespace std::chrono_literals;

using Form1PasswordTest = Form1Fixture;

TEST_F(Form1PasswordTest, doubleClickRevealsAndMasksAndLeavingTheBoxMasks) {
    txtPassword().setText("se cret");
    // shown() compares what the box paints with the typed text. While the box is masked,
    // displayText() differs from "se cret", so shown() is false.
    const auto shown = [&] {
        return txtPassword().displayText() == "se cret";
    };
    // The box must start masked; otherwise the toggles below would show nothing.
    ASSERT_FALSE(shown());

    QTest::mouseDClick(&txtPassword(), Qt::LeftButton);
    EXPECT_TRUE(shown());
    QTest::mouseDClick(&txtPassword(), Qt::LeftButton);
    EXPECT_FALSE(shown());
    // A double click changes only what the box displays. text() keeps the typed value through a
    // reveal and a mask.
    EXPECT_EQ(txtPassword().text(), "se cret");

    // The box is revealed again so that the Tab step below starts from the shown state. The ASSERT
    // stops the test if this reveal failed.
    QTest::mouseDClick(&txtPassword(), Qt::LeftButton);
    ASSERT_TRUE(shown());
    // The box takes focus first, so that Tab moves focus away from it rather than between other
    // widgets.
    txtPassword().setFocus();
    QTest::keyClick(&txtPassword(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &txtPassword());
    // Leaving the box masks the password without any double click.
    EXPECT_FALSE(shown());
}

using Form1KeyboardTest = Form1Fixture;

TEST_F(Form1KeyboardTest, enterInATextBoxDoesNotSignIn) {
    // The answer is ready, so any sign-in set off by Enter would reach the server and show up in
    // requests().
    server.answer(kListMailingsPath, "00\r\n0\r\n");
    typeCredentials("demo", "veltrano");
    // Each box gets both Return and Enter. That is four key presses, and none of them may start a
    // request.
    for (QLineEdit* box : {&txtUsername(), &txtPassword()}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(control("picLogin").isVisible());
}

TEST_F(Form1KeyboardTest, arrowKeysSelectAMailingForDownload) {
    // The list reply has two rows, so the two Down presses below are expected to land on the
    // second one, B2.
    signIn("00\r\n2\r\nA1|First\r\nB2|Second\r\n");
    lstMailingCodes().setFocus();
    QTest::keyClick(&lstMailingCodes(), Qt::Key_Down);
    QTest::keyClick(&lstMailingCodes(), Qt::Key_Down);
    // "ON" is the tag value these tests read as "usable".
    EXPECT_EQ(cmdDownload().tag(), "ON");

    server.answer(kRecipientsPath, "00\r\n0\r\n");
    cmdDownload().setFocus();
    // Space on the focused button acts as a click.
    QTest::keyClick(&cmdDownload(), Qt::Key_Space);
    ASSERT_EQ(requestsTo(kRecipientsPath).size(), 1);
    // Matching "&m=B2&" with its separators checks the whole m field. A code that merely contained
    // B2 would not match.
    EXPECT_TRUE(requestsTo(kRecipientsPath).front().body.contains("&m=B2&"));
}

// One request at a time ---------------------------------------------------------------------------

using Form1BusyTest = Form1Fixture;

bool busyPointerShows() {
    // The null check comes first: overrideCursor() is null when no override cursor is set, and
    // shape() must not be called on it.
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

TEST_F(Form1BusyTest, loginClicksDuringTheSignInAreIgnored) {
    // The 300 ms delay keeps the sign-in check waiting long enough for the callback below to run
    // inside that wait.
    server.answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n", 200, 300ms);
    typeCredentials("demo", "veltrano");
    bool busyWhileWaiting = false;
    // The callback runs while the request started by the click further down is still waiting. Its
    // two Login clicks must add no request.
    whileRequestWaits([&] {
        busyWhileWaiting = busyPointerShows();
        click(cmdLogin());
        click(cmdLogin());
    });

    // This click starts the sign-in. The callback above runs during its wait.
    click(cmdLogin());
    EXPECT_TRUE(busyWhileWaiting);
    // Two requests to the list path make up a single sign-in. Any extra sign-in from the ignored
    // clicks would push the count to at least four.
    EXPECT_EQ(requestsTo(kListMailingsPath).size(), 2) << "one sign-in: the check and the load";
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_TRUE(showsMailingsPanel());
    EXPECT_EQ(rowCount(), 1);
    // After the sign-in the override cursor is removed entirely, so nothing is left stacked.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Form1BusyTest, downloadClicksDuringTheDownloadAreIgnored) {
    signIn("00\r\n1\r\nA1|First\r\n");
    clickRow(0);
    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
    // The recipients reply is delayed so that the click in the callback lands while the download
    // waits.
    server.answer(kRecipientsPath, "00\r\n1\r\nr1\r\n", 200, 300ms);
    prompts.answerSaveWith(target);
    // A second save answer is queued, so a second download would not stall on the save prompt.
    // This lets the counts below catch it.
    prompts.answerSaveWith(target);
    bool busyWhileWaiting = false;
    whileRequestWaits([&] {
        busyWhileWaiting = busyPointerShows();
        click(cmdDownload());
    });

    // This click starts the download; the callback above clicks Download again during its wait.
    click(cmdDownload());
    EXPECT_TRUE(busyWhileWaiting);
    EXPECT_EQ(requestsTo(kRecipientsPath).size(), 1);
    // Exactly one save prompt means the ignored click never got past its start.
    EXPECT_EQ(prompts.saveRequests(), 1u);
    EXPECT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Form1BusyTest, pointerIsRestoredAfterAFailedRequest) {
    // The reply starts with 1, not 00, so the sign-in is refused and a warning is shown.
    server.answer(kListMailingsPath, "1\r\nWrong password\r\n");
    typeCredentials("demo", "wrong");
    click(cmdLogin());
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The pointer is restored on the failure path too, after the warning.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Closing the window while a request waits
// ---------------------------------------------------------

class Form1CloseTest : public Form1Fixture {
protected:
    // Clicks the button from the program's event loop, closes the window while the click's
    // request waits and returns the event loop's exit code: it ends only if the program ends.
    int clickThenCloseWhileWaiting(PictureButton& button) {
        // A zero-delay timer queues the click, so it runs only once QApplication::exec below has
        // started. The request then waits under the program's own event loop rather than the
        // test's.
        QTimer::singleShot(0, window.get(), [&button] { click(button); });
        whileRequestWaits([this] { window->close(); });
        // If closing the window does not end the event loop, the guard ends it with 99 after 60 s.
        // The test then fails on the exit code instead of hanging.
        QTimer hangGuard;
        hangGuard.setSingleShot(true);
        QObject::connect(&hangGuard, &QTimer::timeout, [] { QApplication::exit(99); });
        hangGuard.start(60s);
        return QApplication::exec();
    }
};

TEST_F(Form1CloseTest, duringTheSignInEndsTheProgramQuietly) {
    // stayQuiet is used so that the sign-in request is still waiting when the window closes.
    server.stayQuiet(kListMailingsPath);
    typeCredentials("demo", "veltrano");

    EXPECT_EQ(clickThenCloseWhileWaiting(cmdLogin()), 0);
    // Only the sign-in check went out; the list load never started.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(prompts.messages().empty());
    // Once the loop has ended, no request is left pending.
    EXPECT_FALSE(requestPending());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Form1CloseTest, duringTheDownloadEndsTheProgramWithoutDialogOrFile) {
    signIn("00\r\n1\r\nA1|First\r\n");
    clickRow(0);
    // The recipients request is kept waiting, so the close lands before any reply.
    server.stayQuiet(kRecipientsPath);
    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
    prompts.answerSaveWith(target);

    EXPECT_EQ(clickThenCloseWhileWaiting(cmdDownload()), 0);
    EXPECT_EQ(requestsTo(kRecipientsPath).size(), 1);
    EXPECT_TRUE(prompts.messages().empty());
    // The queued save answer is never asked for, so no save prompt opened. The file check below
    // confirms that nothing was written.
    EXPECT_EQ(prompts.saveRequests(), 0u);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
