// What a command maps into its process, read from /proc/PID/maps while its request waits and once
// it waits at its end: none of the window's libraries and no Qt plugin, and the credential store
// only when something remembered is needed, so a script pays only for what it uses. The credential
// store's module comes from beside the commands' executable alone.
#include "settings/credentialstore.h"
#include "tests/commands/pseudoterminal.h"
#include "tests/commands/scriptedfixture.h"
#include "tests/support/settledcredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <functional>
#include <span>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// The window's libraries, and Qt's plugins (platforms, styles, image formats, ...).
constexpr const char* kWindowLibraries[] = {"libQt6Gui", "libQt6Widgets", "libQt6Svg",
                                            "libOpenGL", "libGLX",        "libEGL",
                                            "libxcb",    "libX11",        "/qt6/plugins/"};

// The credential store's libraries and the module that holds them.
constexpr const char* kCredentialStoreLibraries[] = {"libsqlite3", "libqt6keychain", "libQt6DBus",
                                                     "/credentials.so"};

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("a file of the process cannot be read");
    return file.readAll();
}

// The mapped files of the process that are one of `libraries`.
QStringList mappedBy(qint64 pid, std::span<const char* const> libraries) {
    QStringList found;
    for (const QByteArray& line : procFile(pid, "maps").split('\n')) {
        for (const char* library : libraries) {
            if (line.contains(library))
                found << QString::fromUtf8(line.mid(line.indexOf('/')));
        }
    }
    found.removeDuplicates();
    return found;
}

// The process waits in write() on its standard output, which nobody reads yet.
bool waitsWritingItsOutput(qint64 pid) {
    return procFile(pid, "syscall").startsWith("1 0x1 ");
}

bool waitFor(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return false;
}

using CommandLibrariesTest = ScriptedTest;

TEST_F(CommandLibrariesTest, aListMapsNoneOfTheWindowsLibrariesWhileItsRequestWaitsNorAtItsEnd) {
    // More lines than a pipe holds, so that the command stays at its end until they are read.
    constexpr int kMailings = 20000;
    QByteArray reply = "00\r\n" + QByteArray::number(kMailings) + "\r\n";
    for (int mailing = 0; mailing < kMailings; ++mailing)
        reply +=
            "M" + QByteArray::number(mailing) + "|Mailing " + QByteArray::number(mailing) + "\r\n";
    service().answer(kListMailingsPath, reply, 200, 3s);

    QProcess program;
    start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
    const qint64 pid = program.processId();
    ASSERT_TRUE(waitFor([this] { return !requestsTo(kListMailingsPath).isEmpty(); }));
    EXPECT_EQ(mappedBy(pid, kWindowLibraries), QStringList()) << "while the request waits";
    ASSERT_TRUE(waitFor([pid] { return waitsWritingItsOutput(pid); }));
    EXPECT_EQ(mappedBy(pid, kWindowLibraries), QStringList()) << "at its end";

    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output.count('\n'), kMailings);
}

TEST_F(CommandLibrariesTest,
       anExportGivenItsCredentialsMapsNoCredentialStoreWhileItWaitsNorAtItsEnd) {
    // More lines than a pipe holds, so that the command stays at its end until they are read.
    constexpr int kRecipients = 20000;
    QByteArray reply = "00\r\n" + QByteArray::number(kRecipients) + "\r\n";
    for (int recipient = 0; recipient < kRecipients; ++recipient)
        reply += "r" + QByteArray::number(recipient) + "@example.com\r\n";
    service().answer(kRecipientsPath, reply, 200, 3s);
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();

    QProcess program;
    start(program,
          {"export", "--mailing", "A1", "--who-read", "--output", "-", "--user", "demo",
           "--password-stdin"},
          "veltrano\n");
    const qint64 pid = program.processId();
    ASSERT_TRUE(waitFor([this] { return !requestsTo(kRecipientsPath).isEmpty(); }));
    EXPECT_EQ(mappedBy(pid, kCredentialStoreLibraries), QStringList()) << "while the request waits";
    ASSERT_TRUE(waitFor([pid] { return waitsWritingItsOutput(pid); }));
    EXPECT_EQ(mappedBy(pid, kCredentialStoreLibraries), QStringList()) << "at its end";

    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output.count("@example.com"), kRecipients);
}

TEST_F(CommandLibrariesTest, aCommandThatNeedsTheRememberedPasswordLoadsTheCredentialStore) {
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n", 200, 3s);
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();

    QProcess program;
    start(program, {"list"});
    const qint64 pid = program.processId();
    ASSERT_TRUE(waitFor([this] { return !requestsTo(kListMailingsPath).isEmpty(); }));
    const QStringList mapped = mappedBy(pid, kCredentialStoreLibraries);
    for (const char* library : kCredentialStoreLibraries)
        EXPECT_EQ(mapped.filter(QLatin1String(library)).size(), 1) << library;

    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    EXPECT_EQ(finished.output, "A1\tFirst\n");
    ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
    EXPECT_EQ(requestsTo(kListMailingsPath).front().body, "l=alice&p=s3cret");
}

// A copy of the commands' executable in a folder of its own, beside whatever the case puts where
// its credential module belongs, while the current folder and LD_LIBRARY_PATH offer the real one.
class CredentialModuleTest : public ScriptedTest {
protected:
    CredentialModuleTest() {
        const QString faces = folder.filePath("faces");
        QDir().mkpath(faces);
        QDir().mkpath(decoys);
        testCopy = faces + "/commands";
        module = faces + "/credentials.so";
        if (!QFile::copy(QStringLiteral(VELTRANO_TEST_COMMANDS), testCopy) ||
            !QFile::copy(QStringLiteral(VELTRANO_CREDENTIAL_MODULE), decoys + "/credentials.so"))
            throw std::runtime_error("the commands could not be copied");
        environment.insert("LD_LIBRARY_PATH", decoys);
    }

    Finished runInDecoys(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess program;
        program.setWorkingDirectory(decoys);
        start(program, arguments, input);
        return finish(program);
    }

    const QString decoys = folder.filePath("decoys");
    QString module;
};

TEST_F(CredentialModuleTest, aMissingOrBrokenModuleIsSaidAndOnlyWhatIsRememberedIsLost) {
    const auto copied = [](const char* from) {
        return [from](const QString& to) {
            if (!QFile::copy(QLatin1String(from), to))
                throw std::runtime_error("no copy");
        };
    };
    const auto written = [](const QByteArray& bytes) {
        return [bytes](const QString& to) {
            QFile file(to);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("not written");
        };
    };
    const QString faces = QFileInfo(module).path();
    const struct {
        const char* name;
        std::function<void(const QString&)> place; // puts it where the module belongs
        QByteArray said;                           // after the module's path
    } cases[] = {
        {"missing", [](const QString&) {}, ": No such file or directory"},
        {"text", written(QByteArray(100, 'x')), ": damaged or cut short"},
        // The loader would map the segments past the end, and the first touch would kill it.
        {"cutShort",
         [&](const QString& to) {
             copied(VELTRANO_CREDENTIAL_MODULE)(to);
             QFile(to).resize(4096);
         },
         ": damaged or cut short"},
        // Opening it would wait for a writer.
        {"fifo", [](const QString& to) { mkfifo(QFile::encodeName(to).constData(), 0600); },
         ": not a regular file"},
        {"writableByOthers",
         [&](const QString& to) {
             copied(VELTRANO_CREDENTIAL_MODULE)(to);
             chmod(QFile::encodeName(to).constData(), 0666);
         },
         ": it or its folder may be changed by another user"},
        {"inAFolderWritableByOthers",
         [&](const QString& to) {
             copied(VELTRANO_CREDENTIAL_MODULE)(to);
             chmod(QFile::encodeName(faces).constData(), 01777);
         },
         ": it or its folder may be changed by another user"},
        {"noEntry", copied(VELTRANO_MODULE_WITHOUT_ENTRY),
         ": undefined symbol: veltranoCredentialModule"},
        {"anotherVersion", copied(VELTRANO_MODULE_OF_ANOTHER_VERSION), " is of another version"},
    };
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(QFile::encodeName(faces).constData(), 0700);
        QFile::remove(module);
        c.place(module);

        const qsizetype before = requestsTo(kListMailingsPath).size();
        const Finished remembered = runInDecoys({"list"});
        EXPECT_EQ(remembered.status, 1);
        EXPECT_EQ(remembered.error, credentialsMessage(("What is remembered could not be read: " +
                                                        module.toUtf8() + c.said + ".")
                                                           .constData()));
        EXPECT_EQ(requestsTo(kListMailingsPath).size(), before) << "nothing sent";

        const Finished given =
            runInDecoys({"list", "--user", "alice", "--password-stdin"}, "typed\n");
        EXPECT_EQ(given.status, 0) << given.error.toStdString();
        EXPECT_EQ(given.output, "A1\tFirst\n");
    }
}

TEST_F(CredentialModuleTest, withoutItACommandAtATerminalAsksForWhatIsRemembered) {
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();
    service().answer(kListMailingsPath, "00\r\n1\r\nA1|First\r\n");
    Terminal terminal;
    QProcess program;
    program.setWorkingDirectory(decoys);
    terminal.becomeStandardInputOf(program);
    start(program, {"list"});
    ASSERT_TRUE(terminal.waitUntilShown("User name: ", program)) << terminal.read().toStdString();
    terminal.type("bob\n");
    ASSERT_TRUE(terminal.waitUntilShown("Password for bob: ", program))
        << terminal.read().toStdString();
    terminal.type("typed\n");

    const Finished finished = finish(program);
    EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
    ASSERT_EQ(requestsTo(kListMailingsPath).size(), 1);
    EXPECT_EQ(requestsTo(kListMailingsPath).front().body, "l=bob&p=typed");
}

// The dynamic loader of this test, which the commands are run through as on a noexec mount.
QString dynamicLoader() {
    for (const QByteArray& line : procFile(getpid(), "maps").split('\n')) {
        if (line.contains("/ld-linux"))
            return QString::fromUtf8(line.mid(line.indexOf('/')));
    }
    throw std::runtime_error("no dynamic loader is mapped");
}

TEST_F(CredentialModuleTest, startedThroughTheDynamicLoaderItIsLookedForNowhere) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_CREDENTIAL_MODULE), module));
    rememberCredentials("alice", "s3cret");
    finishCredentialJobsOrThrow();
    const QString commands = testCopy;
    testCopy = dynamicLoader();

    const Finished finished = runInDecoys({commands, "list"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error, credentialsMessage("What is remembered could not be read: the "
                                                 "program's own folder is unknown."));
    EXPECT_TRUE(service().requests().isEmpty());
}

} // namespace
