#pragma once

// The list and export commands as a script runs them: the program's test copy, which talks to the
// service at 127.0.0.1 on a fixed port, run without a display against the test server there, with
// the test's private settings and keyring.

#include "tests/client/replycases.h"
#include "tests/support/faultservers.h"
#include "tests/support/forgottencredentials.h"
#include "tests/support/testserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

inline constexpr quint16 kServicePort = VELTRANO_TEST_SERVICE_PORT;

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// How a run ended and what it wrote.
struct Finished {
    int status = -1;   // the exit status, when it exited
    int signal = 0;    // the signal that ended it, when one did
    QByteArray output; // standard output
    QByteArray error;  // standard error
};

// A failure as a command prints it on the standard error: after the program's name, once.
// The process's address space now, in bytes.
inline rlim_t addressSpaceOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("no status of the program");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').constFirst().toLongLong()) * 1024;
    }
    throw std::runtime_error("no VmSize in the program's status");
}

inline QByteArray failureLine(const QByteArray& text) {
    return "veltrano-helper: " + text + '\n';
}

// A warning of the window as a command prints it: without the line breaks around it, with LF
// line ends.
inline QByteArray printedMessage(const QString& message) {
    return failureLine(QString(message).replace("\r\n", "\n").trimmed().toUtf8());
}

// A refused command line: the reason, and where to read more.
inline QByteArray usageRefusal(const QByteArray& reason) {
    return failureLine(reason + "\nTry 'veltrano-helper --help' for more information.");
}

// What a command says when it does not know the credentials.
inline QByteArray credentialsMessage(const char* reason) {
    return "veltrano-helper: " + QByteArray(reason) +
           " Give the user name with --user and the password on the standard input with "
           "--password-stdin.\n";
}

class ScriptedTest : public ::testing::Test, public FaultScene {
protected:
    ScriptedTest() {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(variable));
        // Warnings name the real cause on the standard error; the tests compare the rest exactly.
        environment.insert("QT_LOGGING_RULES", "veltrano.*=false");
        // The commands speak the locale's language; these tests read the English texts.
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(variable));
        environment.insert("LANG", "C.UTF-8");
    }

    // The test server on the fixed port, started on first use.
    TestServer& service() {
        if (!server)
            server.emplace(kServicePort);
        return *server;
    }

    QString scriptedService(const std::function<void(TestServer&)>& script) override {
        script(service());
        return baseAddress();
    }
    QString resettingService() override {
        server.reset();
        resetting.emplace(kServicePort);
        return baseAddress();
    }
    std::optional<QString> untrustedTlsService() override { return std::nullopt; }

    static QString baseAddress() {
        return QStringLiteral("http://127.0.0.1:%1/api/").arg(kServicePort);
    }

    // Starts the command with `input` on its standard input, which then ends.
    void start(QProcess& program, const QStringList& arguments, const QByteArray& input = {}) {
        program.setProcessEnvironment(environment);
        program.start(testCopy, arguments);
        if (!program.waitForStarted(60000))
            throw std::runtime_error("the test copy did not start");
        // Written now: a test may wait for the program without running an event loop.
        if (program.write(input) != input.size() ||
            (!input.isEmpty() && !program.waitForBytesWritten(60000)))
            throw std::runtime_error("the test copy did not take its input");
        program.closeWriteChannel();
    }

    static Finished finish(QProcess& program) {
        if (!program.waitForFinished(120000))
            throw std::runtime_error("the test copy did not end");
        Finished finished;
        if (program.exitStatus() == QProcess::NormalExit)
            finished.status = program.exitCode();
        else
            finished.signal = program.exitCode();
        finished.output = program.readAllStandardOutput();
        finished.error = program.readAllStandardError();
        return finished;
    }

    // Runs a bash script in which "$command" is the test copy, with SIGPIPE's default action, as a
    // login shell has it.
    Finished runInShell(const QString& script, const QByteArray& input = {}) {
        QProcess shell;
        shell.setWorkingDirectory(folder.path());
        shell.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_DFL); });
        QProcessEnvironment withCommand = environment;
        withCommand.insert("command", QStringLiteral(VELTRANO_TEST_COPY));
        shell.setProcessEnvironment(withCommand);
        shell.start("bash", {"-c", script});
        if (!shell.waitForStarted(60000) || shell.write(input) != input.size())
            throw std::runtime_error("bash did not start");
        shell.closeWriteChannel();
        return finish(shell);
    }

    Finished run(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess program;
        start(program, arguments, input);
        return finish(program);
    }

    // Signs in as "demo" with the password "veltrano" given on the standard input.
    Finished runSignedIn(QStringList arguments) {
        return run(arguments << "--user"
                             << "demo"
                             << "--password-stdin",
                   "veltrano\n");
    }

    // Runs the signed-in command with its standard output on a pipe whose reader never reads, and
    // sends SIGTERM half a second after the request to `path` has arrived, while the command is
    // blocked writing its output.
    Finished terminatedWhileWritingToAStalledPipe(QStringList arguments, const QByteArray& path) {
        const QString fifo = folder.filePath("stalled");
        if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            throw std::runtime_error("no FIFO could be made");
        const int reader =
            open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0)
            throw std::runtime_error("the FIFO could not be opened for reading");
        QProcess program;
        program.setStandardOutputFile(fifo);
        start(program,
              arguments << "--user"
                        << "demo"
                        << "--password-stdin",
              "veltrano\n");
        while (program.state() == QProcess::Running && requestsTo(path).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid_t(program.processId()), SIGTERM);
        const Finished finished = finish(program);
        close(reader);
        return finished;
    }

    // Runs the signed-in command and, 700 ms after the request to `path` has arrived, while its
    // reply still trickles in, bounds the command's address space to what it holds then + `room`.
    Finished runSignedInWithAddressSpaceBounded(QStringList arguments, const QByteArray& path,
                                                rlim_t room) {
        QProcess program;
        start(program,
              arguments << "--user"
                        << "demo"
                        << "--password-stdin",
              "veltrano\n");
        while (requestsTo(path).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const auto pid = pid_t(program.processId());
        const rlim_t bound = addressSpaceOf(pid) + room;
        const rlimit limit{bound, bound};
        if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0)
            throw std::runtime_error("the command's address space could not be bounded");
        return finish(program);
    }

    QList<TestServer::Request> requestsTo(const QByteArray& path) {
        QList<TestServer::Request> found;
        for (const TestServer::Request& request : service().requests())
            if (request.path == path)
                found << request;
        return found;
    }

    ForgottenCredentials forgottenCredentials;
    // What start() and run() run: the program's test copy, or a copy of one of its parts.
    QString testCopy = QStringLiteral(VELTRANO_TEST_COPY);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QTemporaryDir folder;
    std::optional<TestServer> server;
    std::optional<ResettingServer> resetting;
};
