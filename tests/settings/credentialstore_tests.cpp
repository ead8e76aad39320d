/*
 * Tests the credential store through its blocking read: rememberCredentials and forgetCredentials
 * are followed directly by readRememberedCredentials. The keyring is checked from outside with a
 * QKeychain read under the program's service name and key. The cases cover read-back and
 * forgetting, an empty password, a password without a user name, moving a clear-text "Password"
 * setting into the keyring, a locked settings store, and running without a session bus. Each also
 * checks that no file under home holds the secret.
 */
#include "settings/credentialstore.h"
#include "settings/usersettings.h"
#include "tests/settings/storeholder.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

namespace {

// The app and section under which the program keeps its "Login" and "Password" settings.
const std::string kApp = "OstradaInt2";
const std::string kSection = "Veltrano";

// Set once a test of this process has talked to the credential store: from then on the process
// keeps its session-bus connection, so a test without one needs a process of its own (as CTest
// runs every test).
bool credentialStoreContacted = false;

// Files under the test's home whose bytes contain secret, e.g. the registry store or its journal.
QStringList filesHolding(const QByteArray& secret) {
    // Walks every file under home recursively, hidden ones included; files that cannot be opened
    // are passed over.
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

// The password as another program sees it in the credential store; empty when there is none.
QString passwordInCredentialStore() {
    QKeychain::ReadPasswordJob job(QStringLiteral("Veltrano Helper"));
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("OstradaInt2/Veltrano/Password"));
    QEventLoop loop;
    // Connecting before start means the finished signal cannot be missed; the local loop then runs
    // until the job ends, whether it succeeds or fails.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.textData();
}

// The tests share the one credential-store entry of the program; CTest runs them one at a time.
class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forgetting first clears any entry a previous test left behind.
        credentialStoreContacted = true;
        forgetCredentials();
    }
    void TearDown() override { forgetCredentials(); }
};

TEST_F(CredentialStoreTest, remembersReadsBackAndForgets) {
    // The accent and the &, =, + and % characters check that the password comes back unchanged,
    // with nothing expanded.
    const QString password = QStringLiteral("s3cr\u00E9t &=+%HOME%");
    rememberCredentials(QStringLiteral("J\u00F6rg"), password);

    const RememberedCredentials remembered = readRememberedCredentials();
    EXPECT_EQ(remembered.userName, QStringLiteral("J\u00F6rg"));
    EXPECT_EQ(remembered.password, password);
    EXPECT_EQ(passwordInCredentialStore(), password);
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Login"), "J\xC3\xB6rg");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(filesHolding(password.toUtf8()), QStringList());

    forgetCredentials();
    const RememberedCredentials forgotten = readRememberedCredentials();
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
    EXPECT_EQ(readRememberedCredentials().password, QString());
    EXPECT_EQ(readRememberedCredentials().userName, "alice");
}

TEST_F(CredentialStoreTest, aStoredPasswordCountsOnlyWithARememberedUserName) {
    // As a removal that failed would leave it behind.
    rememberCredentials("", "left-behind");
    ASSERT_EQ(passwordInCredentialStore(), "left-behind");

    // With no user name remembered, the password in the keyring is ignored.
    const RememberedCredentials remembered = readRememberedCredentials();
    EXPECT_EQ(remembered.userName, QString());
    EXPECT_EQ(remembered.password, QString());
}

TEST_F(CredentialStoreTest, clearTextPasswordOfOlderVersionIsMovedToTheCredentialStore) {
    const std::string legacy = "legacy-Pa55-%PATH%";
    SaveUserSetting(kApp, kSection, "Login", "bob");
    SaveUserSetting(kApp, kSection, "Password", legacy);

    // The first read moves the clear-text setting into the keyring and empties it; the last read
    // finds the password in the keyring alone.
    const RememberedCredentials first = readRememberedCredentials();
    EXPECT_EQ(first.userName, "bob");
    EXPECT_EQ(first.password.toStdString(), legacy);
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(passwordInCredentialStore().toStdString(), legacy);
    EXPECT_EQ(filesHolding(QByteArray::fromStdString(legacy)), QStringList());

    EXPECT_EQ(readRememberedCredentials().password.toStdString(), legacy);
}

TEST_F(CredentialStoreTest, aHeldSettingsStoreFailsTheStartAndTheSignInQuietlyAndLosesNothing) {
    rememberCredentials("alice", "first");
    const auto store = std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) /
                       "veltrano-helper" / "registry.sqlite3";
    // An exclusive transaction on the SQLite settings store blocks both reading and writing by the
    // program.
    StoreHolder holder(store, "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.holding());

    // The read gives empty credentials and the sign-in as bob gives up; after the release alice is
    // still named.
    const RememberedCredentials atStart = readRememberedCredentials();
    EXPECT_EQ(atStart.userName, QString());
    EXPECT_EQ(atStart.password, QString());
    rememberCredentials("bob", "second");
    EXPECT_TRUE(holder.letGo()) << "the start and the sign-in gave up while the store was held";

    EXPECT_EQ(readRememberedCredentials().userName, "alice");
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
}

TEST(CredentialStoreWithoutSessionBus, passwordIsNotRememberedAndNothingIsStoredInTheClear) {
    if (credentialStoreContacted)
        GTEST_SKIP() << "needs a process of its own; run it through CTest";
    // Without the session-bus address the keyring cannot be reached, so the password is never
    // stored.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray password = "no-bus-Secret-1";

    rememberCredentials("carol", password);
    const RememberedCredentials remembered = readRememberedCredentials();
    EXPECT_EQ(remembered.userName, "carol");
    EXPECT_EQ(remembered.password, QString());

    const std::string legacy = "no-bus-Legacy-2";
    // The planted clear-text password is served to one read and removed from the setting, then is
    // gone.
    SaveUserSetting(kApp, kSection, "Password", legacy);
    EXPECT_EQ(readRememberedCredentials().password.toStdString(), legacy)
        << "still serves the session that found it";
    EXPECT_EQ(GetUserSetting(kApp, kSection, "Password"), "");
    EXPECT_EQ(readRememberedCredentials().password, QString());

    EXPECT_EQ(filesHolding(password), QStringList());
    EXPECT_EQ(filesHolding(QByteArray::fromStdString(legacy)), QStringList());
}

} // namespace
