// A command while its request waits: Ctrl+C, the progress line on a terminal, and where the
// password is (and is not) meanwhile and afterwards.
#include "tests/commands/pseudoterminal.h"
#include "tests/commands/scriptedfixture.h"
#include "tests/support/filesholding.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

using SessionTest = ScriptedTest;

// Waits until the service holds a request of the running program.
void waitForRequest(TestServer& server, QProcess& program) {
    // Polls every 5 ms with no time limit. It ends only when a request arrives or the program
    // exits; an exit throws, so a command that fails early does not leave the test waiting
    // forever.
    while (server.requests().isEmpty()) {
        if (program.state() != QProcess::Running)
            throw std::runtime_error("the program ended before its request");
        QThread::msleep(5);
    }
}

// Each command is held at its pending request and hit by SIGINT or SIGALRM. The process must die
// by that very signal, print nothing, and leave no export file behind.
TEST_F(SessionTest, ctrlCEndsTheWaitingRequestByTheSignalAndWritesNothing) {
    const QString target = folder.filePath("recipients.txt");
    service().stayQuiet(kListMailingsPath);
    service().stayQuiet(kRecipientsPath);
    const QStringList commands[] = {
        {"list"},
        {"export", "--mailing", "A1", "--who-read", "--output", target},
    };
    // A stray alarm, without --max-time, ends the command as its default action would.
    for (const int signal : {SIGINT, SIGALRM})
        for (const QStringList& command : commands) {
            SCOPED_TRACE(command.first().toStdString() + " " + std::to_string(signal));
            // The service keeps the requests of earlier rounds, so a change in this count is what
            // marks this round's request.
            const qsizetype before = service().requests().size();
            QProcess program;
            start(program,
                  QStringList(command) << "--user"
                                       << "demo"
                                       << "--password-stdin",
                  "veltrano\n");
            // The signal is sent only once the request is at the service. A command that exits
            // first fails the loop with its standard error.
            while (service().requests().size() == before) {
                ASSERT_EQ(program.state(), QProcess::Running)
                    << program.readAllStandardError().toStdString();
                QThread::msleep(5);
            }
            ::kill(pid_t(program.processId()), signal);
            const Finished finished = finish(program);

            // finished.signal must equal the signal sent; the status is printed only to explain a
            // mismatch.
            EXPECT_EQ(finished.signal, signal) << "status " << finished.status;
            EXPECT_EQ(finished.output, "");
            EXPECT_EQ(finished.error, "");
        }
    // After all four runs the folder is still empty, so the export neither created nor left its
    // target.
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "no file, whole or partial";
}

// Reads a /proc file of the process. When it cannot be opened, the result is "<unreadable>", so a
// prefix test fails instead of matching an empty value.
QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Whether the program's main thread waits in a read of its standard input.
bool readsStandardInput(QProcess& program) {
    // /proc/<pid>/syscall begins with the syscall number and its first argument. On x86-64 Linux,
    // "0 0x0 " is read() on file descriptor 0.
    return procFile(program.processId(), "syscall").startsWith("0 0x0 ");
}

TEST_F(SessionTest, ctrlCOrSigtermWhileThePasswordIsAwaitedEndsTheCommand) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess program;
        // The ScriptedTest start helper is bypassed so no input line is ever written; only the
        // environment is copied from the fixture.
        program.setProcessEnvironment(environment);
        // The standard input stays open, with no line on it, as a terminal nobody types into.
        program.start(QStringLiteral(VELTRANO_TEST_COPY),
                      {"list", "--user", "demo", "--password-stdin"});
        ASSERT_TRUE(program.waitForStarted(60000));
        // The signal waits until the main thread is blocked reading the password, so it hits that
        // wait and not the startup.
        while (!readsStandardInput(program)) {
            ASSERT_EQ(program.state(), QProcess::Running);
            QThread::msleep(5);
        }
        ::kill(pid_t(program.processId()), signal);
        // If the signal fails to end the process within 30 s, it is killed so no process outlives
        // the test, and the case fails.
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the signal did not end the command";
        }
        // QProcess reports death by a signal as CrashExit, with exitCode set to the signal's
        // number.
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(program.exitCode(), signal);
        EXPECT_EQ(program.readAllStandardError(), "");
    }
    // No signal lets a request through, since no password was ever read.
    EXPECT_TRUE(service().requests().isEmpty());
}

// The progress line goes to standard error only when that is a terminal. With a length announced
// it shows a percentage; chunked, it shows bytes alone. A run with standard error piped must write
// nothing there.
TEST_F(SessionTest, aSlowReplyShowsItsProgressOnATerminalOnly) {
    const struct {
        const char* name;
        bool announceLength;
        QByteArray shown;
    } cases[] = {
        {"announced", true, "Receiving 500 bytes of 1.0 kB (50 %) \xE2\x80\x94 Ctrl+C cancels"},
        {"chunked", false, "Receiving 500 bytes \xE2\x80\x94 Ctrl+C cancels"},
    };
    QByteArray reply = "00\r\n0\r\n";
    // Pads the 7-byte reply to exactly 1000 bytes, so the first half is 500 bytes and the whole is
    // shown as "1.0 kB (50 %)".
    reply += QByteArray(1000 - reply.size(), 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first half at once, the second after a second.
        service().trickle(kListMailingsPath,
                          {reply, 2, std::chrono::milliseconds(1500), c.announceLength});
        Terminal terminal;
        QProcess program;
        // Only standard error is the terminal; standard output stays a pipe, so the mailing list
        // does not mix into the progress text.
        terminal.becomeStandardErrorOf(program);
        start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
        const Finished finished = finish(program);
        EXPECT_EQ(finished.status, 0);
        const QByteArray shown = terminal.read();
        // The progress line starts with a carriage return and ends with ESC [K, which erases the
        // rest of the line, so each update overwrites the last.
        EXPECT_TRUE(shown.contains("\r" + c.shown + "\x1b[K")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("\r\x1b[K")) << "the line is cleared at the end";

        // runSignedIn leaves standard error piped; the same slow reply must then produce no
        // progress at all.
        const Finished piped = runSignedIn({"list"});
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.error, "") << "no progress where the standard error is no terminal";
    }
}

// SIGINT ignored before exec stays ignored in the new program. The command must not install its
// own Ctrl+C handling over that.
TEST_F(SessionTest, aCtrlCIgnoredAtStartStaysIgnored) {
    service().stayQuiet(kListMailingsPath);
    QProcess program;
    // As a shell starts a script's background job.
    program.setChildProcessModifier([] { std::signal(SIGINT, SIG_IGN); });
    start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
    waitForRequest(service(), program);
    // Taken now: an ended process has none, and kill(0) would reach the test's own group.
    const auto pid = pid_t(program.processId());
    ::kill(pid, SIGINT);
    // Still running after 500 ms counts as having ignored the signal.
    ASSERT_FALSE(program.waitForFinished(500)) << "Ctrl+C ended a command that ignores it";
    ::kill(pid, SIGTERM);
    // SIGTERM still ends it; this also keeps the stalled command from outliving the test.
    EXPECT_EQ(finish(program).signal, SIGTERM);
}

// TERM=dumb, -q and --quiet must each suppress the progress line, even though the reply takes time
// and standard error is a terminal.
TEST_F(SessionTest, noProgressOnADumbTerminalOrWhenQuiet) {
    const struct {
        const char* name;
        const char* term;
        QStringList options;
    } cases[] = {
        {"dumb", "dumb", {}},
        {"quiet", "xterm", {"-q"}},
        {"longQuiet", "xterm", {"--quiet"}},
    };
    QByteArray reply = "00\r\n0\r\n";
    reply += QByteArray(1000 - reply.size(), 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service().trickle(kListMailingsPath, {reply, 2, std::chrono::milliseconds(1500)});
        // The fixture's environment keeps this across cases; each case overwrites TERM before its
        // start.
        environment.insert("TERM", c.term);
        Terminal terminal;
        QProcess program;
        terminal.becomeStandardErrorOf(program);
        start(program, QStringList{"list", "--user", "demo", "--password-stdin"} << c.options,
              "veltrano\n");
        EXPECT_EQ(finish(program).status, 0);
        EXPECT_EQ(terminal.read(), "");
    }
}

// Service text written to a terminal on standard output has its control bytes and backslashes
// escaped. This holds for a listed name and for an export sent to "-". The exact bytes written are
// compared.
TEST_F(SessionTest, serviceTextOnATerminalIsShownEscaped) {
    const QByteArray name = "Sale\x1b]8;;http://x\x07link\x1b]8;;\x07 \xe2\x80\xae"
                            "fdp.exe";
    const QByteArray shownName = "Sale\\x1B]8;;http://x\\x07link\\x1B]8;;\\x07 \\xE2\\x80\\xAE"
                                 "fdp.exe";
    // A lone high byte in the code and escape sequences in the name must all reach the terminal as
    // visible \xHH text.
    service().answer(kListMailingsPath, "00\r\n1\r\nA\x9b|" + name + "\r\n");
    service().answer(kRecipientsPath, "00\r\n1\r\nr\x1b[2J\\\r\n");
    const struct {
        const char* name;
        QStringList command;
        QByteArray shown;
    } cases[] = {
        {"list", {"list"}, "A\\x9B\t" + shownName + "\n"},
        {"exportIntoIt",
         {"export", "--mailing", "A1", "--who-read", "--output", "-"},
         "r\\x1B[2J\\\\\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal;
        QProcess program;
        terminal.becomeRawStandardOutputOf(program);
        start(program,
              QStringList(c.command) << "--user"
                                     << "demo"
                                     << "--password-stdin",
              "veltrano\n");
        const Finished finished = finish(program);
        EXPECT_EQ(finished.status, 0) << finished.error.toStdString();
        EXPECT_EQ(terminal.read(), c.shown);
    }
}

// A reply that arrives whole draws no progress line, even with standard error on a terminal.
TEST_F(SessionTest, aQuickReplyShowsNoProgressEvenOnATerminal) {
    service().answer(kListMailingsPath, "00\r\n1\r\nA|First\r\n");
    Terminal terminal;
    QProcess program;
    terminal.becomeStandardErrorOf(program);
    start(program, {"list", "--user", "demo", "--password-stdin"}, "veltrano\n");
    EXPECT_EQ(finish(program).status, 0);
    EXPECT_EQ(terminal.read(), "");
}

// Distinct enough that no other text holds it by chance.
const QByteArray kPassword = "Pw&=+%PATH%\xC3\xA7-5e1c2";

// Counts a copy in the raw, percent-encoded or base64 form, so an encoded leak is caught as well.
bool holdsPassword(const QByteArray& bytes) {
    return bytes.contains(kPassword) || bytes.contains(kPassword.toPercentEncoding()) ||
           bytes.contains(kPassword.toBase64());
}

// Lists the files that filesHolding finds under the folder for which holdsPassword is true.
QStringList filesHoldingPassword(const QString& folder) {
    return filesHolding(folder, holdsPassword);
}

// Runs an export with debug logging on and looks for the password in the process's arguments and
// environment, its output and logs, the home folder and the export folder.
TEST_F(SessionTest, thePasswordIsInNoArgumentEnvironmentOutputOrFile) {
    environment.insert("QT_LOGGING_RULES", "veltrano.*.debug=true");
    const QString target = folder.filePath("recipients.txt");
    // The slowed reply keeps the process alive long enough to read its /proc files below.
    service().trickle(kRecipientsPath, {"00\r\n1\r\nr1\r\n", 2, std::chrono::milliseconds(700)});
    QProcess program;
    start(program,
          {"export", "--mailing", "A1", "--who-read", "--output", target, "--user", "demo",
           "--password-stdin"},
          kPassword + "\n");
    waitForRequest(service(), program);
    // Read while the process still runs, since its /proc entries vanish once it ends.
    const QByteArray arguments = procFile(program.processId(), "cmdline");
    const QByteArray variables = procFile(program.processId(), "environ");
    const Finished finished = finish(program);

    ASSERT_EQ(finished.status, 0) << finished.error.toStdString();
    // Confirms the password really reached the service, so its absence everywhere else means
    // something.
    ASSERT_TRUE(service().requests().front().body.contains(kPassword.toPercentEncoding()))
        << "the password was sent";
    // The option must be seen in the arguments, which shows the command line was really read.
    EXPECT_TRUE(arguments.contains("--password-stdin"));
    EXPECT_FALSE(holdsPassword(arguments));
    EXPECT_FALSE(holdsPassword(variables));
    EXPECT_FALSE(holdsPassword(finished.output + finished.error)) << finished.error.toStdString();
    EXPECT_EQ(filesHoldingPassword(QDir::homePath()), QStringList());
    EXPECT_EQ(filesHoldingPassword(folder.path()), QStringList());
}

} // namespace
