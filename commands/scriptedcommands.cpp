#include "commands/scriptedcommands.h"

#include "client/recipientsfile.h"
#include "client/requestwatch.h"
#include "client/serviceclient.h"
#include "client/standardstreams.h"
#include "commands/commandline.h"
#include "commands/failuremessage.h"
#include "commands/interruption.h"
#include "commands/scriptedcredentials.h"
#include "commands/terminalprogress.h"
#include "commands/terminaltext.h"
#include "service/mailingtable.h"
#include "service/recipientexport.h"
#include "translations/language.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VeltranoService;

constexpr int kFailureStatus = 1;
// The list goes out in pieces of about this size.
constexpr qsizetype kOutputChunk = qsizetype(64) * 1024;

int fail(const QByteArray& reason) {
    printFailure(reason);
    return kFailureStatus;
}

int fail(const QString& reason) {
    return fail(reason.toUtf8());
}

// The file name as the user gave it, bytes that need not be UTF-8, in quotes.
QByteArray quoted(const QByteArray& fileName) {
    return '"' + fileName + '"';
}

// `failure` says what could not be written, with the reason as %1.
int outputFailure(const QString& failure, int error) {
    return fail(failure.arg(QString::fromLocal8Bit(std::strerror(error))));
}

int listNotWritten(int error) {
    return outputFailure(
        QCoreApplication::translate("Commands", "The list could not be written: %1"), error);
}

// Whether the standard error leads to the file or pipe at `path`: /dev/stderr, or the very file
// written in place.
bool isStandardError(const QByteArray& path) {
    struct stat messages {};
    struct stat file {};
    return fstat(STDERR_FILENO, &messages) == 0 && stat(path.constData(), &file) == 0 &&
           messages.st_dev == file.st_dev && messages.st_ino == file.st_ino;
}

// The window's message for a failure of the service, its line breaks as a terminal wants them.
int failOfService(const Failure& failure) {
    return fail(QString(failure.userText())
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .trimmed());
}

bool outputIsStandardOutput(const QByteArray& output) {
    return output == "-";
}

// One mailing of list --json: an object with the service's texts, which are UTF-8 but for bytes
// that are not, which stand as U+FFFD.
QByteArray jsonMailing(QByteArrayView code, QByteArrayView name) {
    const QJsonObject mailing{{QStringLiteral("code"), QString::fromUtf8(code)},
                              {QStringLiteral("name"), QString::fromUtf8(name)}};
    return QJsonDocument(mailing).toJson(QJsonDocument::Compact);
}

enum class LineFeeds { Dropped, AsSpaces };

// Appends a code or name on one line of the list: a tab would end its field, a line feed its line.
// Written in place, as a list of a million mailings would otherwise make millions of copies.
void appendOneLineField(QByteArray& lines, QByteArrayView field, LineFeeds lineFeeds) {
    const qsizetype start = lines.size();
    lines.resize(start + field.size());
    char* out = lines.data() + start;
    for (const char c : field) {
        if (c != '\n' || lineFeeds == LineFeeds::AsSpaces)
            *out++ = c == '\t' || c == '\n' ? ' ' : c;
    }
    lines.truncate(out - lines.constData());
}

bool somethingAt(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0 && ownDescriptorNamed(path) < 0;
}

class Command : private RequestWatch {
public:
    Command(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
            Interruption& interruption)
        : m_commandLine(commandLine)
        , m_command(commandLine.command())
        , m_client(serviceBaseAddress, *this)
        , m_interruption(interruption) {}

    int run();

private:
    int list(const SignIn& signIn);
    // Returns the exit status: 0 when all of `lines` went out.
    int writeMailings(const MailingTable& table) const;
    int writeList(QByteArrayView lines) const;
    int exportRecipients(const SignIn& signIn);

    // A failure of the service; an interrupt ends without a word, a deadline with its own.
    int report(const Failure& failure) const {
        if (!failure.isCancelled())
            return failOfService(failure);
        if (m_interruption.deadlinePassed())
            return fail(
                QCoreApplication::translate("Commands", "The service did not finish within %1 s.")
                    .arg(textLocale().toString(m_command.maxTimeSeconds)));
        return kFailureStatus;
    }
    int writeRecipientsOut(const QByteArray& exportText);
    void tellSaved(qint64 count) const;

    bool cancelled() const override { return m_interruption.signal() != 0; }
    void requestStarts() override {
        if (m_command.maxTime && !m_deadlineStarted) {
            m_interruption.startDeadline(*m_command.maxTime);
            m_deadlineStarted = true;
        }
        if (!m_command.quiet)
            m_progress.emplace();
    }
    void requestProgress(qint64 received, qint64 total) override {
        if (m_progress)
            m_progress->setProgress(received, total);
    }
    void requestEnds() override {
        m_progress.reset();
        // The network is done with; what follows is output.
        restoreBrokenPipeAction();
    }
    // Text from the service on the standard output: at a terminal with nothing in it that could
    // drive it, elsewhere the exact bytes.
    int writeOut(QByteArrayView bytes) const {
        return writeToStandardOutput(m_outputOnTerminal ? escapedForTerminal(bytes) : bytes,
                                     [this] { return cancelled(); });
    }

    const CommandLine& m_commandLine;
    const ScriptedCommand& m_command;
    ServiceClient m_client;
    Interruption& m_interruption;
    const bool m_outputOnTerminal = isatty(STDOUT_FILENO) == 1;
    bool m_deadlineStarted = false;
    std::optional<TerminalProgress> m_progress;
};

int Command::run() {
    const bool exporting = m_commandLine.request() == CommandLine::Request::Export;
    // Checked before anything is asked of the keyring or the service.
    if (exporting && !m_command.force && !outputIsStandardOutput(m_command.output) &&
        somethingAt(m_command.output))
        return fail(
            QCoreApplication::translate("Commands", "%1 already exists; --force replaces it.")
                .toUtf8()
                .replace("%1", quoted(m_command.output)));
    const CredentialsReading reading = CredentialsReader(m_command).read();
    if (cancelled())
        return report(Failure::cancelled());
    if (const auto* refusal = std::get_if<CredentialsRefusal>(&reading))
        return refusal->usageError ? m_commandLine.refuse(refusal->reason) : fail(refusal->reason);
    const auto& credentials = std::get<ScriptedCredentials>(reading);
    const SignIn signIn{credentials.user, credentials.password};
    return exporting ? exportRecipients(signIn) : list(signIn);
}

int Command::list(const SignIn& signIn) {
    const Outcome<MailingTable> table = m_client.loadMailings(signIn);
    if (!table.succeeded())
        return report(table.failure());
    try {
        return writeMailings(table.value());
    } catch (const std::bad_alloc&) {
        // A field too long to hold once more: a message and status 1, never an abort.
        return listNotWritten(ENOMEM);
    }
}

int Command::writeMailings(const MailingTable& table) const {
    const qsizetype count = table.mailingCount();
    QByteArray lines;
    lines.reserve(2 * kOutputChunk);
    for (qsizetype slot = 1; slot <= count; ++slot) {
        const QByteArrayView name = table.name(slot);
        if (m_command.json) {
            // The code as the window sends it, without the LF of the reply's line break.
            const QByteArray code = table.code(slot).toByteArray().replace('\n', "");
            lines += (slot == 1 ? "[\n" : ",\n") + jsonMailing(code, name);
        } else {
            // The code as the window sends it, as above.
            appendOneLineField(lines, table.code(slot), LineFeeds::Dropped);
            lines += '\t';
            appendOneLineField(lines, name, LineFeeds::AsSpaces);
            lines += '\n';
        }
        if (lines.size() < kOutputChunk)
            continue;
        if (const int error = writeList(lines); error != 0)
            return error;
        lines.truncate(0);
    }
    if (m_command.json)
        lines += count == 0 ? "[]\n" : "\n]\n";
    return writeList(lines);
}

int Command::writeList(QByteArrayView lines) const {
    if (const int error = writeOut(lines); error != 0)
        return cancelled() ? report(Failure::cancelled()) : listNotWritten(error);
    return 0;
}

int Command::exportRecipients(const SignIn& signIn) {
    const Outcome<QByteArray> exportText =
        m_client.fetchRecipients(signIn, m_command.mailingCode, m_command.list);
    if (!exportText.succeeded())
        return report(exportText.failure());
    if (outputIsStandardOutput(m_command.output))
        return writeRecipientsOut(exportText.value());
    const Outcome<qint64> saved =
        saveRecipients(m_command.output, exportText.value(),
                       m_command.force ? ExistingFile::Replace : ExistingFile::Keep,
                       [this] { return cancelled(); });
    // Ctrl+C or SIGTERM while the text was made or written: the old file stays, the signal ends
    // it. A deadline that passes once the file is saved comes too late to matter.
    if (cancelled() && !(saved.succeeded() && m_interruption.deadlinePassed()))
        return report(Failure::cancelled());
    if (!saved.succeeded())
        return fail(saved.failure().userText());
    // Not among the recipients when they went to the standard error.
    if (!isStandardError(m_command.output))
        tellSaved(saved.value());
    return 0;
}

int Command::writeRecipientsOut(const QByteArray& exportText) {
    int error = writeOut(exportFileBody(exportText));
    if (error == 0)
        error = writeOut("\r\n");
    if (error != 0)
        return cancelled()
                   ? report(Failure::cancelled())
                   : outputFailure(QCoreApplication::translate(
                                       "Commands", "The recipients could not be written: %1"),
                                   error);
    tellSaved(savedRecipientCount(exportText));
    return 0;
}

void Command::tellSaved(qint64 count) const {
    if (!m_command.quiet)
        std::fputs((savedRecipientsText(count).toUtf8() + '\n').constData(), stderr);
}

} // namespace

int runScriptedCommand(const CommandLine& commandLine, const QByteArray& serviceBaseAddress,
                       Interruption& interruption) {
    return Command(commandLine, serviceBaseAddress, interruption).run();
}
