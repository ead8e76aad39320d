#include "commands/scriptedcommands.h"

#include "client/recipientsfile.h"
#include "client/requestwatch.h"
#include "client/serviceclient.h"
#include "client/standardstreams.h"
#include "commands/commandline.h"
#include "commands/interruption.h"
#include "commands/scriptedcredentials.h"
#include "commands/terminalprogress.h"
#include "service/mailingtable.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VeltranoService;

constexpr int kFailureStatus = 1;
// The list goes out in pieces of about this size.
constexpr qsizetype kOutputChunk = qsizetype(64) * 1024;

int fail(const QByteArray& reason) {
    std::fputs((reason + '\n').constData(), stderr);
    return kFailureStatus;
}

int fail(const QString& reason) {
    return fail(reason.toLocal8Bit());
}

// The file name as the user gave it, bytes that need not be UTF-8, in quotes.
QByteArray quoted(const QByteArray& fileName) {
    return '"' + fileName + '"';
}

int outputFailure(const char* what, int error) {
    return fail(QStringLiteral("%1 could not be written: %2")
                    .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error))));
}

// Whether the standard output leads to the file or pipe at `path`: /dev/stdout, or the very file
// written in place.
bool isStandardOutput(const QByteArray& path) {
    struct stat output {};
    struct stat file {};
    return fstat(STDOUT_FILENO, &output) == 0 && stat(path.constData(), &file) == 0 &&
           output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

// The window's message for a failure of the service, its line breaks as a terminal wants them;
// nothing for an interrupted one.
int fail(const Failure& failure) {
    if (failure.isCancelled())
        return kFailureStatus;
    return fail(QString(failure.userText())
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .trimmed());
}

// A code or name on one line of the list: a tab would end its field, a line feed its line.
QByteArray oneLineField(QByteArrayView field) {
    return field.toByteArray().replace('\t', ' ').replace('\n', ' ');
}

bool somethingAt(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0 && ownDescriptorNamed(path) < 0;
}

class Command : private RequestWatch {
public:
    Command(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
            const Interruption& interruption)
        : m_commandLine(commandLine)
        , m_command(commandLine.command())
        , m_client(serviceBaseAddress, *this)
        , m_interruption(interruption) {}

    int run();

private:
    int list(const SignIn& signIn);
    int exportRecipients(const SignIn& signIn);

    bool cancelled() const override { return m_interruption.signal() != 0; }
    void requestStarts() override { m_progress.emplace(); }
    void requestProgress(qint64 received, qint64 total) override {
        m_progress->setProgress(received, total);
    }
    void requestEnds() override {
        m_progress.reset();
        // The network is done with; what follows is output.
        restoreBrokenPipeAction();
    }
    int writeOut(QByteArrayView bytes) const {
        return writeToStandardOutput(bytes, [this] { return cancelled(); });
    }

    const CommandLine& m_commandLine;
    const ScriptedCommand& m_command;
    ServiceClient m_client;
    const Interruption& m_interruption;
    std::optional<TerminalProgress> m_progress;
};

int Command::run() {
    const bool exporting = m_commandLine.request() == CommandLine::Request::Export;
    // Checked before anything is asked of the keyring or the service.
    if (exporting && !m_command.force && somethingAt(m_command.output))
        return fail(quoted(m_command.output) + " already exists; --force replaces it.");
    CredentialsReader reader(m_command);
    const std::optional<ScriptedCredentials> credentials = reader.read();
    if (cancelled())
        return fail(Failure::cancelled());
    if (!credentials)
        return reader.refusal().usageError ? m_commandLine.refuse(reader.refusal().reason)
                                           : fail(reader.refusal().reason);
    const SignIn signIn{credentials->user, credentials->password};
    return exporting ? exportRecipients(signIn) : list(signIn);
}

int Command::list(const SignIn& signIn) {
    const Outcome<MailingTable> table = m_client.loadMailings(signIn);
    if (!table.succeeded())
        return fail(table.failure());
    const qsizetype count = table.value().mailingCount();
    QByteArray lines;
    for (qsizetype slot = 1; slot <= count; ++slot) {
        lines += oneLineField(table.value().code(slot).toByteArray().replace('\n', "")) + '\t' +
                 oneLineField(table.value().name(slot)) + '\n';
        if (lines.size() < kOutputChunk && slot < count)
            continue;
        if (const int error = writeOut(lines); error != 0)
            return cancelled() ? fail(Failure::cancelled()) : outputFailure("The list", error);
        lines.clear();
    }
    return 0;
}

int Command::exportRecipients(const SignIn& signIn) {
    const Outcome<QByteArray> exportText =
        m_client.fetchRecipients(signIn, m_command.mailingCode, m_command.list);
    if (!exportText.succeeded())
        return fail(exportText.failure());
    const Outcome<qint64> saved =
        saveRecipients(m_command.output, exportText.value(),
                       m_command.force ? ExistingFile::Replace : ExistingFile::Keep,
                       [this] { return cancelled(); });
    // Ctrl+C or SIGTERM while the text was made or written: the old file stays, the signal ends it.
    if (cancelled())
        return fail(Failure::cancelled());
    if (!saved.succeeded())
        return fail(saved.failure().userText());
    const QByteArray savedLine = savedRecipientsText(saved.value()).toLocal8Bit() + '\n';
    // Not among the recipients when they went to the standard output.
    if (isStandardOutput(m_command.output)) {
        std::fputs(savedLine.constData(), stderr);
        return 0;
    }
    if (const int error = writeOut(savedLine); error != 0)
        return cancelled() ? fail(Failure::cancelled())
                           : outputFailure("The count of saved recipients", error);
    return 0;
}

} // namespace

int runScriptedCommand(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
                       const Interruption& interruption) {
    return Command(commandLine, serviceBaseAddress, interruption).run();
}
