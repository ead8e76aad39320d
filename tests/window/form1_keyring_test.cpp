// The window with a keyring that answers late, as behind an unlock prompt: the daemon of the test's
// Secret Service is stopped past the program's exit wait and then continued.
#include "settings/usersettings.h"
#include "tests/support/stoppedkeyring.h"
#include "tests/window/form1fixture.h"

namespace {

// The password stored before each opening; the cases expect it to reach the password box only
// where the user left that box alone while the keyring was silent.
const QString kLatePassword = QStringLiteral("late-Secret");

// Adds two helpers over the window fixture that deal with the credential store's background jobs:
// one waits as the program's end does, the other only looks.
class Form1KeyringFixture : public Form1Fixture {
protected:
    // What the program's end does: waits its while for the keyring, then gives up on it.
    static void waitAsAtExit() { const CredentialJobsAtExit exitWait; }

    // True while a job of the credential store is still waiting for the keyring.
    static bool keyringJobOutstanding() { return !finishCredentialJobs(std::chrono::seconds(0)); }
};

// What the user does while the keyring has not answered.
enum class Meanwhile { nothing, typePassword, typeUserName, untickBox };

// One late-keyring scenario: the user name remembered beforehand, what the user does before the
// keyring answers, and the boxes, tick and Login tag expected once it has answered.
struct LateCase {
    const char* name;
    QString rememberedUser;
    Meanwhile meanwhile;
    QString user;
    QString password;
    bool ticked;
    // The Login button's tag afterwards; in the cases it is "OFF" exactly where the password box
    // ends empty or the user name is only blanks.
    QString loginTag;
};

// Lets googletest print a case by its name alone instead of dumping its bytes.
void PrintTo(const LateCase& c, std::ostream* out) {
    *out << c.name;
}

class Form1LatePasswordTest : public Form1KeyringFixture,
                              public ::testing::WithParamInterface<LateCase> {
protected:
    // Performs the gesture with real focus, key and mouse events, so the window takes it as the
    // user's own edit.
    void act(Meanwhile meanwhile) {
        switch (meanwhile) {
        case Meanwhile::nothing:
            break;
        case Meanwhile::typePassword:
            txtPassword().setFocus();
            // The password box is still empty here, so it ends holding exactly "typed", as the
            // passwordTyped case expects.
            QTest::keyClicks(&txtPassword(), "typed");
            break;
        case Meanwhile::typeUserName:
            txtUsername().setFocus();
            // Appends to the remembered name, so "alice" becomes "alicex" in the userNameEdited
            // case.
            QTest::keyClicks(&txtUsername(), "x");
            break;
        case Meanwhile::untickBox:
            // A click rather than setChecked, so the untick goes the way a user's does.
            click(chkSaveSettings());
            break;
        }
    }
};

TEST_P(Form1LatePasswordTest, theWindowAppearsAtOnceAndALatePasswordFillsOnlyAnUntouchedPanel) {
    const LateCase& c = GetParam();
    // The credentials are stored and their job finished while the keyring still answers, so only
    // the reading job at opening meets the stopped keyring.
    rememberCredentials(c.rememberedUser, kLatePassword);
    finishCredentialJobsOrThrow();

    {
        // The keyring stays stopped for this block and is continued when the object goes out of
        // scope, after the exit wait has given up.
        StoppedKeyring keyring;
        open();
        EXPECT_TRUE(window->isActiveWindow());
        // Opening did not block: the window is already active while the reading job still waits.
        EXPECT_TRUE(keyringJobOutstanding()) << "the window waited for the keyring";
        EXPECT_EQ(txtUsername().text(), c.rememberedUser);
        EXPECT_EQ(txtPassword().text(), QString());
        act(c.meanwhile);
        // Run while the keyring is still stopped, so this wait gives up, and the late answer
        // arrives only after it.
        waitAsAtExit();
    }
    // Once the keyring runs again, this lets the waiting job finish and hand its password to the
    // window.
    finishCredentialJobsOrThrow();

    EXPECT_EQ(txtUsername().text(), c.user);
    EXPECT_EQ(txtPassword().text(), c.password);
    EXPECT_EQ(chkSaveSettings().isChecked(), c.ticked);
    EXPECT_EQ(cmdLogin().tag(), c.loginTag) << "the Login button follows the boxes";
}

INSTANTIATE_TEST_SUITE_P(
    Keyring, Form1LatePasswordTest,
    ::testing::Values(
        LateCase{"untouched", "alice", Meanwhile::nothing, "alice", kLatePassword, true, "ON"},
        LateCase{"passwordTyped", "alice", Meanwhile::typePassword, "alice", "typed", true, "ON"},
        LateCase{"userNameEdited", "alice", Meanwhile::typeUserName, "alicex", "", true, "OFF"},
        // The box is ticked once something is remembered, even when that comes late...
        LateCase{"userNameOfBlanks", "   ", Meanwhile::nothing, "   ", kLatePassword, true, "OFF"},
        // ...but never against the user's own choice.
        LateCase{"boxUnticked", "alice", Meanwhile::untickBox, "alice", kLatePassword, false,
                 "ON"}),
    [](const auto& info) { return std::string(info.param.name); });

using Form1KeyringTest = Form1KeyringFixture;

// Destroys the window while its reading job waits; the late answer must then find no window, and
// the job must still end.
TEST_F(Form1KeyringTest, aWindowClosedBeforeTheLateAnswerIsNotReached) {
    rememberCredentials("alice", kLatePassword);
    finishCredentialJobsOrThrow();

    {
        StoppedKeyring keyring;
        open();
        window.reset();
        waitAsAtExit();
    }
    finishCredentialJobsOrThrow();

    // Nothing is left waiting once the keyring has answered, even though its window is gone.
    EXPECT_FALSE(keyringJobOutstanding());
}

// A sign-in case: whether the box is ticked at the click, and the password the store must hold
// afterwards, empty when nothing is to be remembered.
struct SignInCase {
    const char* name;
    bool ticked;
    QString storedAfterwards;
};

void PrintTo(const SignInCase& c, std::ostream* out) {
    *out << c.name;
}

class Form1SignInWithLateKeyringTest : public Form1KeyringFixture,
                                       public ::testing::WithParamInterface<SignInCase> {};

TEST_P(Form1SignInWithLateKeyringTest, theClickGoesOnAndTheKeyringIsUpdatedOnceItAnswers) {
    const SignInCase& c = GetParam();
    rememberCredentials("alice", "old-Secret");
    // Reopens the window so that it starts from the stored "old-Secret".
    restart();
    // The sign-in gets a reply that is expected to end in exactly one prompt, as checked below.
    server.answer(kListMailingsPath, "1\r\nrejected\r\n");
    typeCredentials("alice", "new-Secret");
    chkSaveSettings().setChecked(c.ticked);

    {
        StoppedKeyring keyring;
        click(cmdLogin());
        // The request already went out while the keyring was stopped, so the click did not wait
        // for the store.
        EXPECT_EQ(server.requests().size(), 1u) << "the click waited for the keyring";
        EXPECT_EQ(prompts.messages().size(), 1u);
        EXPECT_TRUE(keyringJobOutstanding());
        waitAsAtExit();
    }
    finishCredentialJobsOrThrow();

    EXPECT_EQ(passwordInCredentialStore(), c.storedAfterwards);
    // The user name is kept in the settings only when the box was ticked.
    EXPECT_EQ(GetUserSetting("OstradaInt2", "Veltrano", "Login"), c.ticked ? "alice" : "");
}

INSTANTIATE_TEST_SUITE_P(Keyring, Form1SignInWithLateKeyringTest,
                         ::testing::Values(SignInCase{"remember", true, "new-Secret"},
                                           SignInCase{"forget", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
