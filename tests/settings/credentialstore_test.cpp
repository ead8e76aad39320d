/*
 * Exercises the credential store end to end. The user name lives in the "Login" user setting,
 * while the password goes to the system keyring through asynchronous jobs that
 * finishCredentialJobsOrThrow waits out. Each fixture test starts and ends with everything
 * forgotten and settled. Cases cover moving a clear-text "Password" setting, a keyring that is
 * stopped or unreachable, a locked or read-only settings store, oversized stored texts, and a
 * change that a separate sign-in process leaves unfinished. Throughout, the tests check that no
 * file under home and no log line holds a password.
 */
#include "settings/credentialstore.h"
#include "settings/usersettings.h"
#include "tests/support/capturedlog.h"
#include "tests/support/settledcredentials.h"
#include "tests/support/stoppedkeyring.h"
#include "tests/support/storeholder.h"
#include "tests/support/storelogcapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// The app and section under which the program keeps its "Login", "Password" and "ForgetPassword"
// settings.
const std::string kApp = "OstradaInt2";
const std::string kSection = "Veltrano";

// Set once a test of this process has talked to the credential store: from then on the process
// keeps its session-bus connection, so a test without one needs a process of its own (as CTest
// runs every test).
bool credentialStoreContacted = false;

// Files under the test's home whose bytes contain secret, e.g. the registry store or its journal.
QStringList filesHolding(const QByteArray& secret) {
    // Walks every file under home recursively, hidden and system ones included; files that cannot
    // be opened are passed over.
    QStringList holders;
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            holders << file.fileName();
    }
    return holders;
}

// The tests share the one credential-store entry of the program; CTest runs them one at a time.
class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Contact is marked before forgetting, since forgetting already reaches the keyring.
        credentialStoreContacted = true;
        // Forgetting and then waiting for the jobs leaves no entry from an earlier test to be read
        // back.
        forgetCredentials();
        finishCredentialJobsOrThrow();
    }
    void TearDown() override {
        forgetCredentials();
        finishCredentialJobsOrThrow();
    }
};

TEST_F(CredentialStoreTest, remembersReadsBackAndForgets) {
    // The accent and the &, =, + and % characters check that the password comes back byte for
    // byte, with nothing escaped or expanded.
    const QString password = QStringLiteral("s3cr\u00E9t &=+%HOME%");
    rememberCredentials(QStringLiteral("J\u00F6rg"), password);

    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, QStringLiteral("J\u00F6rg"));
    EXPECT_EQ(remembered.password, password);
    EXPECT_EQ(passwordInCredentialStore(), password);
    // The setting holds the user name as UTF-8 bytes, where ö is C3 B6.
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), "J\xC3\xB6rg");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    // Neither the settings store nor any other file under home may hold the password in clear.
    EXPECT_EQ(filesHolding(password.toUtf8()), QStringList());

    forgetCredentials();
    const RememberedCredentials forgotten = settledRememberedCredentials();
    EXPECT_EQ(forgotten.userName, QString());
    EXPECT_EQ(forgotten.password, QString());
    EXPECT_EQ(passwordInCredentialStore(), QString());
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), "");
}

TEST_F(CredentialStoreTest, emptyPasswordRemovesTheRememberedOne) {
    rememberCredentials("alice", "first");
    // An empty password removes the stored one while the user name stays.
    rememberCredentials("alice", "");
    EXPECT_EQ(passwordInCredentialStore(), QString());
    EXPECT_EQ(settledRememberedCredentials().password, QString());
    EXPECT_EQ(settledRememberedCredentials().userName, "alice");
}

TEST_F(CredentialStoreTest, aStoredPasswordCountsOnlyWithARememberedUserName) {
    // As a removal that failed would leave it behind.
    rememberCredentials("", "left-behind");
    ASSERT_EQ(passwordInCredentialStore(), "left-behind");

    // With no user name remembered, the password in the keyring is ignored.
    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, QString());
    EXPECT_EQ(remembered.password, QString());
}

TEST_F(CredentialStoreTest, clearTextPasswordOfOlderVersionIsMovedToTheCredentialStore) {
    const std::string legacy = "legacy-Pa55-%PATH%";
    SaveUserSetting(kApp, kSection, "Login", "bob");
    SaveUserSetting(kApp, kSection, "Password", legacy);

    // The first read moves the clear-text setting into the keyring and empties the setting; the
    // second read finds the password in the keyring alone.
    const RememberedCredentials first = settledRememberedCredentials();
    EXPECT_EQ(first.userName, "bob");
    EXPECT_EQ(first.password.toStdString(), legacy);
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(passwordInCredentialStore().toStdString(), legacy);
    EXPECT_EQ(filesHolding(QByteArray::fromStdString(legacy)), QStringList());

    EXPECT_EQ(settledRememberedCredentials().password.toStdString(), legacy);
}

using CredentialStoreAnsweringLateTest = CredentialStoreTest;

// Each case stops the keyring beyond the program's exit wait, which gives up on the job; the
// keyring then answers into the job that still lives.
TEST_F(CredentialStoreAnsweringLateTest, aReadOutlivesTheWaitAndItsAnswerComesLate) {
    rememberCredentials("alice", "late-Secret");
    // Waiting puts the password in the keyring before the keyring is stopped.
    finishCredentialJobsOrThrow();
    auto receiver = std::make_unique<QObject>();
    QStringList arrived;

    StoppedKeyring keyring;
    // With the keyring stopped, the call returns the user name at once and hands the password
    // later to the callback, which runs in the receiver's context.
    const RememberedCredentials atOnce = readRememberedCredentials(
        receiver.get(), [&arrived](const QString& password) { arrived << password; });
    EXPECT_EQ(atOnce.userName, "alice");
    EXPECT_EQ(atOnce.password, QString()) << "not waited for";
    { const CredentialJobsAtExit exitWait; }
    EXPECT_EQ(arrived, QStringList());
    keyring.resume();
    finishCredentialJobsOrThrow();

    // Once the keyring resumes, the job that outlived the wait delivers the password.
    EXPECT_EQ(arrived, QStringList{"late-Secret"});
}

TEST_F(CredentialStoreAnsweringLateTest, aLateAnswerForAReceiverThatIsGoneReachesNothing) {
    rememberCredentials("alice", "late-Secret");
    finishCredentialJobsOrThrow();
    auto receiver = std::make_unique<QObject>();
    bool arrived = false;

    StoppedKeyring keyring;
    readRememberedCredentials(receiver.get(), [&arrived](const QString&) { arrived = true; });
    { const CredentialJobsAtExit exitWait; }
    // Destroying the receiver before the keyring answers must keep the answer from reaching the
    // lambda.
    receiver.reset();
    keyring.resume();
    finishCredentialJobsOrThrow();

    EXPECT_FALSE(arrived);
}

TEST_F(CredentialStoreAnsweringLateTest,
       aForgetThatTheKeyringHoldsRemovesThePasswordOnceItAnswers) {
    rememberCredentials("alice", "forget-Me");
    finishCredentialJobsOrThrow();

    StoppedKeyring keyring;
    forgetCredentials();
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), "") << "the user name is forgotten at once";
    {
        CapturedLog log;
        { const CredentialJobsAtExit exitWait; }
        // The exit wait logs a warning under veltrano.credentials that the keyring did not answer.
        EXPECT_TRUE(warned(log.lines, "veltrano.credentials", "did not answer"));
    }
    keyring.resume();
    finishCredentialJobsOrThrow();

    // The removal the keyring held back still completes once it resumes.
    EXPECT_EQ(passwordInCredentialStore(), QString());
}

TEST_F(CredentialStoreTest, aHeldSettingsStoreFailsTheStartAndTheSignInQuietlyAndLosesNothing) {
    rememberCredentials("alice", "first");
    finishCredentialJobsOrThrow();
    const auto store = std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) /
                       "veltrano-helper" / "registry.sqlite3";
    // StoreHolder keeps an exclusive transaction open on the SQLite settings store, so the program
    // can neither read nor write it.
    StoreHolder holder(store, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.holding());

    // The read fails quietly with empty credentials, and the sign-in as bob gives up as well.
    const RememberedCredentials atStart = settledRememberedCredentials();
    EXPECT_EQ(atStart.userName, QString());
    EXPECT_EQ(atStart.password, QString());
    rememberCredentials("bob", "second");
    EXPECT_TRUE(holder.letGo()) << "the start and the sign-in gave up while the store was held";

    // After the release the store still names alice and holds no clear-text password, so the
    // failed sign-in changed neither setting.
    EXPECT_EQ(settledRememberedCredentials().userName, "alice");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
}

TEST(CredentialStoreWithoutSessionBus, passwordIsNotRememberedAndNothingIsStoredInTheClear) {
    // Once any test has reached the keyring, the process keeps a session-bus connection that would
    // make this case reach it too.
    if (credentialStoreContacted)
        GTEST_SKIP() << "needs a process of its own; run it through CTest";
    // Without the session-bus address the keyring cannot be reached, so every keyring job fails.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray password = "no-bus-Secret-1";

    CapturedLog log;
    rememberCredentials("carol", password);
    finishCredentialJobsOrThrow();
    EXPECT_TRUE(warned(log.lines, "veltrano.credentials", "DeletePasswordJob failed"))
        << "a new password the keyring did not take is followed by forgetting the old one";
    // The user name is kept even though the password is not remembered.
    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, "carol");
    EXPECT_EQ(remembered.password, QString());

    const std::string legacy = "no-bus-Legacy-2";
    // A clear-text password planted now is returned to this read once and removed from the
    // setting. It cannot be moved to the keyring, so the next read finds none.
    SaveUserSetting(kApp, kSection, "Password", legacy);
    EXPECT_EQ(settledRememberedCredentials().password.toStdString(), legacy)
        << "still serves the session that found it";
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(settledRememberedCredentials().password, QString());

    EXPECT_EQ(filesHolding(password), QStringList());
    EXPECT_EQ(filesHolding(QByteArray::fromStdString(legacy)), QStringList());
    EXPECT_TRUE(warned(log.lines, "veltrano.credentials", "WritePasswordJob failed"))
        << "the keyring's failure is logged";
    // Neither secret may appear in any logged line, warnings included.
    for (const LogLine& line : log.lines) {
        EXPECT_FALSE(line.text.contains(password)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(QByteArray::fromStdString(legacy)))
            << line.text.toStdString();
    }
}

// Path of the program's SQLite settings store under XDG_CONFIG_HOME.
std::filesystem::path settingsStore() {
    return std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / "veltrano-helper" /
           "registry.sqlite3";
}

// Far longer than anyone types, as planted or pasted by mistake.
TEST_F(CredentialStoreTest, aTextBeyondTheRememberedSizeIsNotLoadedAndTheLogSaysSo) {
    // Both limits are counted in UTF-8 bytes of the stored setting, as nameRefused measures them.
    const QString longestName(kLongestRememberedUserName, 'n');
    const QString longestPassword(kLongestRememberedPassword, 'p');
    // One letter under a thousand accents: a few bytes per character.
    const QString accentsOnOneLetter = 'a' + QString(kLongestRememberedUserName / 2, QChar(0x0301));
    struct Case {
        const char* what;
        QString userName;
        QString password;
        RememberedCredentials loaded;
    };
    const Case cases[] = {
        {"the longest user name", longestName, "pw", {longestName, "pw"}},
        {"a user name one byte longer", longestName + 'n', "pw", {"", ""}},
        {"accents on one letter", accentsOnOneLetter, "pw", {"", ""}},
        {"a user name of 10 MB", QString(10 << 20, 'n'), "pw", {"", ""}},
        {"the longest password", "alice", longestPassword, {"alice", longestPassword}},
        {"a password one byte longer", "alice", longestPassword + 'p', {"alice", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Remembering stores the oversized text; the limit is checked only when it is loaded.
        rememberCredentials(c.userName, c.password);
        finishCredentialJobsOrThrow();
        CapturedLog log;
        StoreLogCapture storeLog;

        // A refused user name loads nothing, not even the password, while a refused password loads
        // the name alone.
        const RememberedCredentials loaded = settledRememberedCredentials();
        EXPECT_EQ(loaded.userName, c.loaded.userName);
        EXPECT_EQ(loaded.password, c.loaded.password);
        // A refused user name must be reported exactly once in the settings store's own log. A
        // refused password is warned under veltrano.credentials only when the name passed.
        const bool nameRefused = c.userName.toUtf8().size() > kLongestRememberedUserName;
        EXPECT_EQ(std::count_if(storeLog.messages.begin(), storeLog.messages.end(),
                                [](const std::string& message) {
                                    return message.find("\"Login\" setting holds") !=
                                               std::string::npos &&
                                           message.find("it is not loaded") != std::string::npos;
                                }),
                  nameRefused ? 1 : 0);
        EXPECT_EQ(warned(log.lines, "veltrano.credentials", "it is not loaded"),
                  !nameRefused && c.password.toUtf8().size() > kLongestRememberedPassword);
    }
}

// The store that does not keep the new user name, as another program holding it or a store made
// read-only leave it.
struct UnkeptName {
    const char* what;
    // keep runs before the sign-in that must fail and letGo after it, so the store works again for
    // the read that follows.
    std::function<void()> keep;
    std::function<void()> letGo;
};

TEST_F(CredentialStoreTest, aPasswordIsStoredOnlyWithTheUserNameItBelongsTo) {
    // The holder lives outside the lambdas, so the lock taken in keep lasts until letGo.
    std::unique_ptr<StoreHolder> holder;
    const UnkeptName cases[] = {
        {"held",
         [&] {
             holder = std::make_unique<StoreHolder>(settingsStore(), "BEGIN EXCLUSIVE");
             ASSERT_TRUE(holder->holding());
         },
         [&] {
             EXPECT_TRUE(holder->letGo());
         }},
        {"read-only",
         [] {
             // Removing the owner's write permission from the store file makes the write of the
             // new user name fail.
             std::filesystem::permissions(settingsStore(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         [] {
             std::filesystem::permissions(settingsStore(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
         }},
    };
    for (const UnkeptName& c : cases) {
        SCOPED_TRACE(c.what);
        rememberCredentials("alice", "first");
        finishCredentialJobsOrThrow();

        c.keep();
        // The user name bob cannot be written, so the password "second" must not replace "first"
        // in the keyring either, or alice would be paired with bob's password.
        rememberCredentials("bob", "second");
        finishCredentialJobsOrThrow();
        c.letGo();

        // The read checks that the name and the password still belong together.
        const RememberedCredentials next = settledRememberedCredentials();
        EXPECT_EQ(next.userName, "alice");
        EXPECT_EQ(next.password, "first") << "the old pair, in step";
    }
}

// What the store holds of a change of the password that has not finished.
std::string forgetMark() {
    // Holds "1" while a forget the keyring has not confirmed is pending, and is empty once it is
    // done.
    return GetUserSetting(kApp, kSection, "ForgetPassword");
}

// Runs the program's sign-in in a process of its own, which ends before the stopped keyring
// answers: remembering `arguments` (user name and password), or forgetting without them.
void signInAndEndWhileTheKeyringIsStopped(const QStringList& arguments) {
    // The keyring stays stopped for the whole run of the child process, which exits before the
    // keyring can answer.
    StoppedKeyring keyring;
    QProcess run;
    run.start(QStringLiteral(VELTRANO_SIGNIN_INSTANCE), arguments);
    // Waits at most 60 seconds for the child, which must end with exit code 0.
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(CredentialStoreAnsweringLateTest, aChangeThatARunLeftUnfinishedIsFinishedAtTheNextStart) {
    const struct {
        const char* what;
        QStringList signIn;
        QString userName;
    } cases[] = {
        {"forget", {}, ""},
        // The old password must not come back with the new user name.
        {"new user name and password", {"bob", "new-Secret"}, "bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rememberCredentials("alice", "old-Secret");
        finishCredentialJobsOrThrow();

        // An empty argument list makes the child forget; two arguments make it remember them.
        signInAndEndWhileTheKeyringIsStopped(c.signIn);
        // The child changed Login and set the forget mark before ending, yet the keyring still
        // holds the old password.
        EXPECT_EQ(passwordInCredentialStore(), "old-Secret")
            << "the run ended before the keyring answered";
        EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), c.userName.toStdString());
        EXPECT_EQ(forgetMark(), "1");

        // The next start sees the mark, removes the old password from the keyring and clears the
        // mark, so the old password never pairs with the new user name.
        const RememberedCredentials next = settledRememberedCredentials();
        EXPECT_EQ(next.userName, c.userName);
        EXPECT_EQ(next.password, "");
        EXPECT_EQ(passwordInCredentialStore(), "");
        EXPECT_EQ(forgetMark(), "");
    }
}

} // namespace
