#include "settings/credentialstore.h"
#include "settings/usersettings.h"
#include "tests/support/storeholder.h"
#include "tests/support/capturedlog.h"
#include "tests/support/settledcredentials.h"
#include "tests/support/stoppedkeyring.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

const std::string kApp = "OstradaInt2";
const std::string kSection = "Veltrano";

// Set once a test of this process has talked to the credential store: from then on the process
// keeps its session-bus connection, so a test without one needs a process of its own (as CTest
// runs every test).
bool credentialStoreContacted = false;

// Files under the test's home whose bytes contain secret, e.g. the registry store or its journal.
QStringList filesHolding(const QByteArray& secret) {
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
        credentialStoreContacted = true;
        forgetCredentials();
        finishCredentialJobsOrThrow();
    }
    void TearDown() override {
        forgetCredentials();
        finishCredentialJobsOrThrow();
    }
};

TEST_F(CredentialStoreTest, remembersReadsBackAndForgets) {
    const QString password = QStringLiteral("s3cr\u00E9t &=+%HOME%");
    rememberCredentials(QStringLiteral("J\u00F6rg"), password);

    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, QStringLiteral("J\u00F6rg"));
    EXPECT_EQ(remembered.password, password);
    EXPECT_EQ(passwordInCredentialStore(), password);
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), "J\xC3\xB6rg");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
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
    rememberCredentials("alice", "");
    EXPECT_EQ(passwordInCredentialStore(), QString());
    EXPECT_EQ(settledRememberedCredentials().password, QString());
    EXPECT_EQ(settledRememberedCredentials().userName, "alice");
}

TEST_F(CredentialStoreTest, aStoredPasswordCountsOnlyWithARememberedUserName) {
    // As a removal that failed would leave it behind.
    rememberCredentials("", "left-behind");
    ASSERT_EQ(passwordInCredentialStore(), "left-behind");

    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, QString());
    EXPECT_EQ(remembered.password, QString());
}

TEST_F(CredentialStoreTest, clearTextPasswordOfOlderVersionIsMovedToTheCredentialStore) {
    const std::string legacy = "legacy-Pa55-%PATH%";
    SaveUserSetting(kApp, kSection, "Login", "bob");
    SaveUserSetting(kApp, kSection, "Password", legacy);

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
    finishCredentialJobsOrThrow();
    auto receiver = std::make_unique<QObject>();
    QStringList arrived;

    StoppedKeyring keyring;
    const RememberedCredentials atOnce = readRememberedCredentials(
        receiver.get(), [&arrived](const QString& password) { arrived << password; });
    EXPECT_EQ(atOnce.userName, "alice");
    EXPECT_EQ(atOnce.password, QString()) << "not waited for";
    { const CredentialJobsAtExit exitWait; }
    EXPECT_EQ(arrived, QStringList());
    keyring.resume();
    finishCredentialJobsOrThrow();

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
        EXPECT_TRUE(warned(log.lines, "veltrano.credentials", "did not answer"));
    }
    keyring.resume();
    finishCredentialJobsOrThrow();

    EXPECT_EQ(passwordInCredentialStore(), QString());
}

TEST_F(CredentialStoreTest, aHeldSettingsStoreFailsTheStartAndTheSignInQuietlyAndLosesNothing) {
    rememberCredentials("alice", "first");
    finishCredentialJobsOrThrow();
    const auto store = std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) /
                       "veltrano-helper" / "registry.sqlite3";
    StoreHolder holder(store, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.holding());

    const RememberedCredentials atStart = settledRememberedCredentials();
    EXPECT_EQ(atStart.userName, QString());
    EXPECT_EQ(atStart.password, QString());
    rememberCredentials("bob", "second");
    EXPECT_TRUE(holder.letGo()) << "the start and the sign-in gave up while the store was held";

    EXPECT_EQ(settledRememberedCredentials().userName, "alice");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
}

TEST(CredentialStoreWithoutSessionBus, passwordIsNotRememberedAndNothingIsStoredInTheClear) {
    if (credentialStoreContacted)
        GTEST_SKIP() << "needs a process of its own; run it through CTest";
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray password = "no-bus-Secret-1";

    CapturedLog log;
    rememberCredentials("carol", password);
    const RememberedCredentials remembered = settledRememberedCredentials();
    EXPECT_EQ(remembered.userName, "carol");
    EXPECT_EQ(remembered.password, QString());

    const std::string legacy = "no-bus-Legacy-2";
    SaveUserSetting(kApp, kSection, "Password", legacy);
    EXPECT_EQ(settledRememberedCredentials().password.toStdString(), legacy)
        << "still serves the session that found it";
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(settledRememberedCredentials().password, QString());

    EXPECT_EQ(filesHolding(password), QStringList());
    EXPECT_EQ(filesHolding(QByteArray::fromStdString(legacy)), QStringList());
    EXPECT_TRUE(warned(log.lines, "veltrano.credentials", "WritePasswordJob failed"))
        << "the keyring's failure is logged";
    for (const LogLine& line : log.lines) {
        EXPECT_FALSE(line.text.contains(password)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(QByteArray::fromStdString(legacy)))
            << line.text.toStdString();
    }
}

} // namespace
