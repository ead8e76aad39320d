// Where a command's user name and password come from: the options, the standard input or what the
// window remembered; and that reading them changes nothing.
#include "settings/usersettings.h"
#include "tests/commands/scriptedfixture.h"
#include "tests/support/plantedstore.h"
#include "tests/support/stoppedkeyring.h"
#include "tests/support/storeholder.h"

#include <functional>
#include <sys/resource.h>

namespace {

using CredentialsTest = ScriptedTest;

// The command's refusal when no user name can be found, compared byte for byte with its standard
// error in cases that end with status 1.
const QByteArray kNoUserName = credentialsMessage("No user name is remembered.");
const QByteArray kNoPassword = credentialsMessage("No password is remembered for this user name.");
// The longest password accepted from standard input or a file; the cases build inputs one byte
// over it. The refusal texts spell out 65536, so they must change together with this constant.
constexpr qsizetype kLongestPassword = 65536;
const QByteArray kTooLong = "The password on the standard input is longer than 65536 bytes.";

// Reads a key the window keeps in the user settings. The tests expect an empty string where they
// check that a key is gone.
std::string setting(const char* key) {
    return GetUserSetting("OstradaInt2", "Veltrano", key);
}

// Built from this process's XDG_CONFIG_HOME. The tests that plant SQL in the store or hold it
// locked rely on this naming the same file the command opens.
std::filesystem::path settingsStore() {
    return std::filesystem::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / "veltrano-helper" /
           "registry.sqlite3";
}

// One run of "list". The remembered pair is stored before the run, the options follow "list", and
// input is the standard input. The error must equal standard error exactly, and status is the exit
// status.
struct CredentialsCase {
    const char* name;
    QString rememberedUser;
    QString rememberedPassword;
    QStringList options;
    QByteArray input;
    QByteArray body; // of the request; empty when none is to be sent
    QByteArray error;
    int status;
};

// Lets the test runner print a case by its name instead of dumping the struct's bytes when an
// expectation fails.
void PrintTo(const CredentialsCase& c, std::ostream* out) {
    *out << c.name;
}

class CredentialsSourceTest : public ScriptedTest,
                              public ::testing::WithParamInterface<CredentialsCase> {};

TEST_P(CredentialsSourceTest, takesTheOptionsOrElseWhatIsRemembered) {
    const CredentialsCase& c = GetParam();
    // Finishing the credential jobs first means the remembered password is settled before the
    // command starts, not still being written when it reads.
    rememberCredentials(c.rememberedUser, c.rememberedPassword);
    finishCredentialJobsOrThrow();
    // One mailing in the answer. On success the command must print it as "A1\tFirst\n", so this
    // also checks that the reply was used.
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n");

    // The case's options are appended after "list", and its input is given to the command as
    // standard input.
    const Finished finished = run(QStringList("list") << c.options, c.input);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.error, c.error);
    const QList<TestServer::Request> sent = requestsTo(kListMailingsPath);
    // An empty body marks a refused case: no request may reach the server and nothing may be
    // printed.
    if (c.body.isEmpty()) {
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(finished.output, "");
    } else {
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().body, c.body);
        EXPECT_EQ(finished.output, "A1\tFirst\n");
    }
    // This holds for every case, refused or not. In rememberedTrimmed the stored " s3cret " must
    // still carry its blanks even though the trimmed form was sent.
    EXPECT_EQ(settledRememberedCredentials().password, c.rememberedPassword)
        << "a command never remembers or forgets";
}

// Values are trimmed before use: " alice " is sent as alice, and "  typed  \n" as typed. Only the
// first line of standard input counts, with "\r\n" ending it as well as "\n". A --user other than
// the remembered one gets no password, because the remembered password is tied to the remembered
// name.
INSTANTIATE_TEST_SUITE_P(
    Sources, CredentialsSourceTest,
    ::testing::Values(
        CredentialsCase{"remembered", "alice", "s3cret", {}, {}, "l=alice&p=s3cret", "", 0},
        CredentialsCase{
            "rememberedTrimmed", " alice ", " s3cret ", {}, {}, "l=alice&p=s3cret", "", 0},
        CredentialsCase{"userOptionMatchingTheRemembered",
                        "alice",
                        "s3cret",
                        {"--user", "alice"},
                        {},
                        "l=alice&p=s3cret",
                        "",
                        0},
        CredentialsCase{"passwordOnStandardInput",
                        "alice",
                        "s3cret",
                        {"--password-stdin"},
                        "typed\n",
                        "l=alice&p=typed",
                        "",
                        0},
        CredentialsCase{"bothGiven",
                        "alice",
                        "s3cret",
                        {"--user", "bob", "--password-stdin"},
                        "  typed  \n",
                        "l=bob&p=typed",
                        "",
                        0},
        CredentialsCase{"lastLineWithoutLineEnd",
                        "",
                        "",
                        {"--user", "bob", "--password-stdin"},
                        "typed",
                        "l=bob&p=typed",
                        "",
                        0},
        CredentialsCase{"onlyTheFirstLine",
                        "",
                        "",
                        {"--user", "bob", "--password-stdin"},
                        "typed\r\nmore\n",
                        "l=bob&p=typed",
                        "",
                        0},
        CredentialsCase{"nothingRemembered", "", "", {}, {}, {}, kNoUserName, 1},
        CredentialsCase{"userNameOfBlanks", "   ", "s3cret", {}, {}, {}, kNoUserName, 1},
        CredentialsCase{"noPasswordRemembered", "alice", "", {}, {}, {}, kNoPassword, 1},
        // The remembered password belongs to the remembered user name alone.
        CredentialsCase{
            "anotherUser", "alice", "s3cret", {"--user", "bob"}, {}, {}, kNoPassword, 1},
        CredentialsCase{
            "userOptionAndNothingRemembered", "", "", {"--user", "bob"}, {}, {}, kNoPassword, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each bad input must end with status 2 and the usage refusal for its reason. In
// tooLongBeforeItsLineEnd, 65536 x's are followed by a lone \r and another x before the \n, and
// the command must still refuse them as too long.
TEST_F(CredentialsTest, anUnusablePasswordInputIsAUsageErrorAndSendsNothing) {
    const struct {
        const char* name;
        QByteArray input;
        QByteArray reason;
    } cases[] = {
        {"noInput", "", "No password could be read from the standard input."},
        {"emptyLine", "\n", "The password on the standard input is empty."},
        {"blanks", "   \r\n", "The password on the standard input is empty."},
        {"tooLong", QByteArray(kLongestPassword + 1, 'x'), kTooLong},
        {"tooLongBeforeItsLineEnd", QByteArray(kLongestPassword, 'x') + "\rx\n", kTooLong},
    };
    // The answer is in place so that a request that slipped through would succeed. The check after
    // the loop then catches it for every case together.
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = run({"list", "--user", "bob", "--password-stdin"}, c.input);
        EXPECT_EQ(finished.status, 2);
        EXPECT_EQ(finished.error, usageRefusal(c.reason));
    }
    EXPECT_TRUE(service().requests().isEmpty());
}

// Reading a directory fails, and the command must report this as no password read, with usage
// status 2, instead of going on.
TEST_F(CredentialsTest, aFolderAsPasswordInputIsUnreadable) {
    QProcess program;
    program.setStandardInputFile(folder.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELTRANO_TEST_COPY),
                  {"list", "--user", "bob", "--password-stdin"});
    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 2);
    EXPECT_TRUE(finished.error.contains("No password could be read from the standard input."));
    EXPECT_TRUE(service().requests().isEmpty());
}

// /dev/zero never ends and never gives a line end. The command must stop at the length limit and
// refuse, not read until memory runs out.
TEST_F(CredentialsTest, anEndlessPasswordInputIsRefusedWithoutReadingItAll) {
    QProcess program;
    program.setStandardInputFile(QStringLiteral("/dev/zero"));
#ifndef __SANITIZE_ADDRESS__
    // Reading it all would end in a failed allocation rather than in the machine's memory.
    // AddressSanitizer's shadow memory cannot be mapped under such a limit.
    program.setChildProcessModifier([] {
        // Both the soft and the hard limit on address space are 1 << 30 bytes, that is 1 GiB. This
        // applies only to the child process, set just before the command starts.
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    // Passing the fixture's environment keeps the command's settings and service the same as in
    // the runs started through run.
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELTRANO_TEST_COPY),
                  {"list", "--user", "bob", "--password-stdin"});
    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 2);
    EXPECT_TRUE(finished.error.contains(kTooLong)) << finished.error.toStdString();
    EXPECT_TRUE(service().requests().isEmpty());
}

// Writes a file of the test's folder with `mode`; returns its path.
QString written(const QTemporaryDir& folder, const QByteArray& content, mode_t mode) {
    // The name is fixed, so a second call on the same folder writes over the first file.
    const QString path = folder.filePath("password");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("the password file could not be written");
    file.close();
    // Setting the mode after writing makes it exactly the one asked for, whatever mask file
    // creation applied. The result of chmod is not checked.
    chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// No writer ever opens this FIFO, and opening it for reading would wait for one. Its case
// therefore expects a refusal as not regular, made without reading.
QString madeFifo(const QTemporaryDir& folder) {
    const QString path = folder.filePath("fifo");
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("no FIFO could be made");
    return path;
}

// On Unix QFile::link makes a symbolic link. The cases use it to check that the target's type is
// what is judged.
QString linkTo(const QTemporaryDir& folder, const QString& target) {
    const QString path = folder.filePath("link");
    if (!QFile::link(target, path))
        throw std::runtime_error("no link could be made");
    return path;
}

// One --password-file run. make builds the file in the test's folder, and reason names the
// expected refusal. An empty reason means the file must be accepted and its password sent.
struct PasswordFileCase {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make; // the file's path
    QByteArray password;                               // sent; empty when the file is refused
    QString reason;                                    // with %1 for the path
};

void PrintTo(const PasswordFileCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordFileTest : public ScriptedTest,
                         public ::testing::WithParamInterface<PasswordFileCase> {};

TEST_P(PasswordFileTest, takesTheFirstLineOfAFileOfTheUsersOwnAndNothingElse) {
    const PasswordFileCase& c = GetParam();
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    const QString path = c.make(folder);

    // Standard input is left empty here, so the password can come only from the file.
    const Finished finished = run({"list", "--user", "bob", "--password-file", path});
    if (c.reason.isEmpty()) {
        EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
        ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
        EXPECT_EQ(requestsTo(kListMailingsPath).front().body, "l=bob&p=" + c.password);
    } else {
        EXPECT_EQ(finished.status, 2);
        // Only a part of standard error is checked: the reason with the file's path put in for %1.
        EXPECT_TRUE(finished.error.contains(c.reason.arg(path).toUtf8()))
            << finished.error.toStdString();
        EXPECT_TRUE(service().requests().isEmpty());
    }
}

// %1 is the path and %2 the mode. The cases call arg("%1", "0640"), which fills both in one pass,
// so %1 stays for the path. The test fills it in later with c.reason.arg(path).
const QString kOpenToOthers =
    QStringLiteral("The password file \"%1\" is open to other users (mode %2); chmod 600 makes "
                   "it yours alone.");
const QString kNotRegular = QStringLiteral("The password file \"%1\" is not a regular file.");

// Modes 0600 and 0400 are accepted. Any read or write bit for the group or for others is refused,
// and the refusal shows the mode in four octal digits.
INSTANTIATE_TEST_SUITE_P(
    Files, PasswordFileTest,
    ::testing::Values(
        PasswordFileCase{"firstLine",
                         [](const auto& f) { return written(f, "s3cret\nmore\n", 0600); },
                         "s3cret",
                         {}},
        PasswordFileCase{"withoutLineEnd",
                         [](const auto& f) { return written(f, "s3cret", 0400); },
                         "s3cret",
                         {}},
        PasswordFileCase{"trimmedWithCrLf",
                         [](const auto& f) { return written(f, "  s3cret \r\n", 0600); },
                         "s3cret",
                         {}},
        PasswordFileCase{"linkToAFileOfOwn",
                         [](const auto& f) { return linkTo(f, written(f, "s3cret\n", 0600)); },
                         "s3cret",
                         {}},
        PasswordFileCase{"readableByTheGroup",
                         [](const auto& f) { return written(f, "s3cret\n", 0640); },
                         {},
                         kOpenToOthers.arg("%1", "0640")},
        PasswordFileCase{"readableByOthers",
                         [](const auto& f) { return written(f, "s3cret\n", 0604); },
                         {},
                         kOpenToOthers.arg("%1", "0604")},
        PasswordFileCase{"writableByTheGroup",
                         [](const auto& f) { return written(f, "s3cret\n", 0620); },
                         {},
                         kOpenToOthers.arg("%1", "0620")},
        PasswordFileCase{"empty",
                         [](const auto& f) { return written(f, "", 0600); },
                         {},
                         "No password could be read from \"%1\"."},
        PasswordFileCase{"emptyFirstLine",
                         [](const auto& f) { return written(f, " \ns3cret\n", 0600); },
                         {},
                         "The password in \"%1\" is empty."},
        PasswordFileCase{
            "tooLong",
            [](const auto& f) { return written(f, QByteArray(kLongestPassword + 1, 'x'), 0600); },
            {},
            "The password in \"%1\" is longer than 65536 bytes."},
        PasswordFileCase{"hugeWithoutLineEnd",
                         [](const auto& f) {
                             // Starts as an empty file with mode 0600, so that only its length can
                             // cause a refusal.
                             const QString path = written(f, "", 0600);
                             // Sparse: 4 GiB of zeros without a line end.
                             if (!QFile(path).resize(qint64(1) << 32))
                                 throw std::runtime_error("the file could not be grown");
                             // Growing it to 1 << 32 bytes leaves zeros with no line end. The
                             // command must refuse once it passes the limit, without reading all 4
                             // GiB.
                             return path;
                         },
                         {},
                         "The password in \"%1\" is longer than 65536 bytes."},
        PasswordFileCase{"missing",
                         [](const auto& f) { return f.filePath("missing"); },
                         {},
                         "The password file \"%1\" could not be read: No such file or directory."},
        PasswordFileCase{"fifoWithoutWriter", madeFifo, {}, kNotRegular},
        PasswordFileCase{
            "linkToAFifo", [](const auto& f) { return linkTo(f, madeFifo(f)); }, {}, kNotRegular},
        PasswordFileCase{"endlessDevice", [](const auto&) { return "/dev/zero"; }, {}, kNotRegular},
        PasswordFileCase{"linkToADevice",
                         [](const auto& f) { return linkTo(f, "/dev/urandom"); },
                         {},
                         kNotRegular},
        PasswordFileCase{"folder", [](const auto& f) { return f.path(); }, {}, kNotRegular}),
    [](const auto& info) { return std::string(info.param.name); });

// Only root can give a file away, so this runs where the tests run as root.
TEST_F(CredentialsTest, aPasswordFileOfAnotherUserIsRefused) {
    // The mode 0600 would be accepted, so only the owner can cause the refusal. chown succeeds
    // only with enough privilege, and otherwise the test is skipped.
    const QString path = written(folder, "s3cret\n", 0600);
    if (chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "a file cannot be given to another user here";
    const Finished finished = run({"list", "--user", "bob", "--password-file", path});
    EXPECT_EQ(finished.status, 2);
    EXPECT_TRUE(finished.error.contains(
        QStringLiteral("The password file \"%1\" belongs to another user.").arg(path).toUtf8()))
        << finished.error.toStdString();
    EXPECT_TRUE(service().requests().isEmpty());
}

// Both names are remembered, so the keyring must be asked for the password while it is stopped.
// The command must give up with status 1 and send nothing.
TEST_F(CredentialsTest, aKeyringThatDoesNotAnswerEndsTheCommandWithOne) {
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    {
        // The keyring stays stopped only within this block, so the later tests see it answering
        // again.
        const StoppedKeyring keyring;
        const Finished finished = run({"list"});
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.error, credentialsMessage("The keyring did not answer within 5 s."));
        EXPECT_TRUE(service().requests().isEmpty());

        // With both given the keyring is not asked at all.
        const Finished given = run({"list", "--user", "alice", "--password-stdin"}, "typed\n");
        EXPECT_EQ(given.status, 0) << given.error.toStdString();
    }
}

// Settings holding a clear-text Password are used as they are for the request. They stay in the
// settings, and nothing is written to the credential store.
TEST_F(CredentialsTest, anOldClearTextPasswordIsUsedAndLeftForTheWindowToMove) {
    SaveUserSetting("OstradaInt2", "Veltrano", "Login", "alice");
    SaveUserSetting("OstradaInt2", "Veltrano", "Password", "clear");
    service().answer(kListMailingsPath, "00\r\n0\r\n");

    const Finished finished = run({"list"});
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
    EXPECT_EQ(requestsTo(kListMailingsPath).front().body, "l=alice&p=clear");
    EXPECT_EQ(setting("Login"), "alice");
    EXPECT_EQ(setting("Password"), "clear");
    EXPECT_EQ(passwordInCredentialStore(), "");
}

// A store is ours alone: one that carries SQL of someone else's, or a value of another kind than
// bytes, is damaged, and a damaged store reads as one where nothing is remembered.
TEST_F(CredentialsTest, aStoreThatIsNotOursReadsAsNothingRemembered) {
    // Each SQL is planted into a freshly remembered store. The store is deleted after each run, so
    // every iteration begins from a new one.
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    // Replaces Login's value with text rather than bytes. The store must then read as holding no
    // user name.
    const std::string textName = "UPDATE registry_values SET data = 'alice' || char(0) || "
                                 "hex(zeroblob(5000)) WHERE name = 'Login'";
    for (const std::string* sql : {&kEndlessKeysView, &kEndlessWriteTriggers, &textName}) {
        SCOPED_TRACE(*sql);
        rememberCredentials("alice", "s3cret");
        finishCredentialJobsOrThrow();
        plantInStore(settingsStore(), *sql);

        const Finished finished = run({"list"});
        EXPECT_EQ(finished.status, 1);
        // A damaged store gives the same error and status as an empty one.
        EXPECT_EQ(finished.error, kNoUserName);
        std::filesystem::remove(settingsStore());
    }
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(CredentialsTest, aStoreHeldByAnotherProgramIsSaidToBeHeld) {
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();
    service().answer(kListMailingsPath, "00\r\n0\r\n");
    // An exclusive transaction held for the whole test keeps the command from reading what is
    // remembered.
    StoreHolder holder(settingsStore(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.holding());

    const QByteArray held = credentialsMessage(
        "Another program is holding the settings store, so what is remembered could not be read.");
    // With --password-stdin and no --user, the name must still come from the store, so both runs
    // meet the lock and fail with status 1.
    for (const QStringList& options : {QStringList(), QStringList{"--password-stdin"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const Finished finished = run(QStringList("list") << options, "typed\n");
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.error, held);
    }
    EXPECT_TRUE(holder.letGo()) << "the commands gave up while the store was held";
    EXPECT_TRUE(service().requests().isEmpty());
}

// As a window leaves it that remembered alice with a new password and ended before the keyring
// answered: the old password must not be sent as hers.
TEST_F(CredentialsTest, aChangeOfThePasswordThatTheWindowLeftUnfinishedIsFinishedFirst) {
    rememberCredentials("alice", "old-Secret");
    finishCredentialJobsOrThrow();
    SaveUserSetting("OstradaInt2", "Veltrano", "ForgetPassword", "1");
    service().answer(kListMailingsPath, "00\r\n0\r\n");

    const Finished finished = run({"list"});
    EXPECT_EQ(finished.status, 1);
    // With the old password gone, nothing is left to send, so the run ends as one with no password
    // remembered.
    EXPECT_EQ(finished.error, kNoPassword);
    EXPECT_TRUE(service().requests().isEmpty());
    EXPECT_EQ(passwordInCredentialStore(), "");
    EXPECT_EQ(setting("ForgetPassword"), "");
    // Only the password is dropped; the remembered user name stays.
    EXPECT_EQ(setting("Login"), "alice");
}

} // namespace
